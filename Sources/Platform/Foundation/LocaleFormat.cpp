#include "Platform/Foundation/LocaleFormat.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <memory>

namespace platform::localeformat {

std::string shortTime(double date, std::string_view locale, std::string_view timeZone) {
  const std::string localeId(locale);
  const icu::Locale loc = icu::Locale::createCanonical(localeId.c_str());
  std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, loc));
  if (!format) return {};
  const icu::UnicodeString zoneId =
      icu::UnicodeString::fromUTF8(icu::StringPiece(timeZone.data(), static_cast<int32_t>(timeZone.size())));
  // createTimeZone answers "Etc/Unknown" (which behaves as UTC) for names it lacks.
  format->adoptTimeZone(icu::TimeZone::createTimeZone(zoneId));
  icu::UnicodeString text;
  format->format(date * 1000.0, text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace platform::localeformat
