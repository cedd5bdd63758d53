#include "Platform/Foundation/LocaleFormat.h"

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

namespace platform::localeformat {

namespace {

icu::UnicodeString unicode(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

}  // namespace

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

std::string shortMonthDay(double date, std::string_view locale, std::string_view calendar, std::string_view timeZone) {
  return shortMonthDays({date}, locale, calendar, timeZone).front();
}

std::vector<std::string> shortMonthDays(const std::vector<double>& dates, std::string_view locale,
                                        std::string_view calendar, std::string_view timeZone) {
  std::vector<std::string> texts(dates.size());
  icu::Locale loc = icu::Locale::createCanonical(std::string(locale).c_str());
  if (!calendar.empty() && calendar.find_first_of("@;=") == std::string_view::npos) {
    UErrorCode status = U_ZERO_ERROR;
    loc.setKeywordValue("calendar", std::string(calendar).c_str(), status);
  }
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(loc, status));
  if (U_FAILURE(status) || !generator) return texts;
  const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString("MMMd"), status);
  if (U_FAILURE(status)) return texts;
  icu::SimpleDateFormat format(pattern, loc, status);
  if (U_FAILURE(status)) return texts;
  format.adoptTimeZone(icu::TimeZone::createTimeZone(unicode(timeZone)));
  for (std::size_t i = 0; i < dates.size(); ++i) {
    icu::UnicodeString text;
    format.format(dates[i] * 1000.0, text);
    text.toUTF8String(texts[i]);
  }
  return texts;
}

}  // namespace platform::localeformat
