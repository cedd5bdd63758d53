/*
 * Writes times, grouped numbers, relative offsets and dates as a locale writes them, using ICU.
 * Each function makes a canonical ICU locale from the identifier it is given and builds a
 * formatter for it. Where a time zone is used, it is set on that formatter, and seconds since 1970
 * are turned into ICU's milliseconds. The results are turned back into UTF-8. A failure gives an
 * empty string, except in groupedDecimal, which falls back to plain digits. relativeDateTime keeps
 * one formatter per thread and reuses it while the locale stays the same.
 */
#include "Platform/Foundation/LocaleFormat.h"

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace platform::localeformat {

namespace {

// ICU's StringPiece takes an int32_t length, so the view's size is narrowed to that type.
icu::UnicodeString unicode(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

}  // namespace

std::string shortTime(double date, std::string_view locale, std::string_view timeZone) {
  const std::string localeId(locale);
  const icu::Locale loc = icu::Locale::createCanonical(localeId.c_str());
  // If ICU cannot make a short time formatter for the locale, the result is an empty string.
  std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, loc));
  if (!format) return {};
  const icu::UnicodeString zoneId =
      icu::UnicodeString::fromUTF8(icu::StringPiece(timeZone.data(), static_cast<int32_t>(timeZone.size())));
  // createTimeZone answers "Etc/Unknown" (which behaves as UTC) for names it lacks.
  format->adoptTimeZone(icu::TimeZone::createTimeZone(zoneId));
  icu::UnicodeString text;
  // ICU counts dates in milliseconds since 1970, hence the factor of 1000: 1.5 seconds becomes
  // 1500.
  format->format(date * 1000.0, text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

namespace {

icu::Locale localeNamed(std::string_view locale) {
  const std::string id(locale);
  return icu::Locale::createCanonical(id.c_str());
}

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

std::string groupedDecimal(long long value, std::string_view locale) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(localeNamed(locale), status));
  // On failure the value falls back to std::to_string, so a caller always gets digits: -1234
  // becomes "-1234".
  if (U_FAILURE(status) || !format) return std::to_string(value);
  format->setGroupingUsed(true);
  icu::UnicodeString text;
  format->format(static_cast<int64_t>(value), text);
  const std::string out = utf8(text);
  return out.empty() ? std::to_string(value) : out;
}

std::string relativeDateTime(double date, double now, std::string_view locale) {
  struct Unit {
    double seconds;
    URelativeDateTimeUnit unit;
  };
  // The thresholds run from largest to smallest, and the first one that the absolute offset
  // reaches wins. A month is 30.4375 days, which is 365.25 / 12.
  static constexpr Unit units[] = {
      {365.25 * 86400, UDAT_REL_UNIT_YEAR}, {30.4375 * 86400, UDAT_REL_UNIT_MONTH},
      {7 * 86400, UDAT_REL_UNIT_WEEK},      {86400, UDAT_REL_UNIT_DAY},
      {3600, UDAT_REL_UNIT_HOUR},           {60, UDAT_REL_UNIT_MINUTE},
  };
  // A NaN or infinite difference counts as zero, which then falls through to seconds.
  const double offset = std::isfinite(date - now) ? date - now : 0;
  Unit chosen{1, UDAT_REL_UNIT_SECOND};
  for (const Unit& unit : units) {
    if (std::fabs(offset) >= unit.seconds) {
      chosen = unit;
      break;
    }
  }
  // A list captions every row with one of these; making the formatter costs
  // far more than using it.
  thread_local std::string formatterLocale;
  thread_local std::unique_ptr<icu::RelativeDateTimeFormatter> format;
  UErrorCode status = U_ZERO_ERROR;
  // The cache is cleared before it is rebuilt, so a failed build leaves it empty and the next call
  // tries again. Without that, a formatter for the old locale would be kept.
  if (!format || formatterLocale != locale) {
    format.reset();
    auto made = std::make_unique<icu::RelativeDateTimeFormatter>(localeNamed(locale), status);
    if (U_FAILURE(status)) return {};
    format = std::move(made);
    formatterLocale = std::string(locale);
  }
  icu::UnicodeString text;
  // The count is truncated toward zero. An offset of -7200 stops at hours and gives -2 ("2 hours
  // ago"). An offset of 5400 gives trunc(1.5) = 1 hour.
  format->formatNumeric(std::trunc(offset / chosen.seconds), chosen.unit, text, status);
  return U_FAILURE(status) ? std::string() : utf8(text);
}

std::string currentLocale() {
  // The variables are checked in this order, and the first non-empty one decides. "C" or "POSIX"
  // ends the search at once, so an LC_ALL of "C" hides LANG. "ko_KR.UTF-8" becomes "ko_KR".
  for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] == '\0') continue;
    std::string id(value);
    // "ko_KR.UTF-8@euro": the language and region only.
    id = id.substr(0, id.find_first_of(".@"));
    if (id.empty() || id == "C" || id == "POSIX") break;
    return id;
  }
  return "en_US_POSIX";
}

std::string shortMonthDay(double date, std::string_view locale, std::string_view calendar, std::string_view timeZone) {
  // front() always exists here, because shortMonthDays returns one entry per date, even when it
  // fails.
  return shortMonthDays({date}, locale, calendar, timeZone).front();
}

std::vector<std::string> shortMonthDays(const std::vector<double>& dates, std::string_view locale,
                                        std::string_view calendar, std::string_view timeZone) {
  // The vector is sized up front, so every early return still gives one string per date, empty
  // when formatting failed.
  std::vector<std::string> texts(dates.size());
  icu::Locale loc = icu::Locale::createCanonical(std::string(locale).c_str());
  // A calendar name that contains keyword syntax is not applied, so it cannot add other keywords
  // to the locale. The status of setKeywordValue is not checked, so when the call fails the locale
  // keeps its own calendar.
  if (!calendar.empty() && calendar.find_first_of("@;=") == std::string_view::npos) {
    UErrorCode status = U_ZERO_ERROR;
    loc.setKeywordValue("calendar", std::string(calendar).c_str(), status);
  }
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(loc, status));
  if (U_FAILURE(status) || !generator) return texts;
  // "MMMd" asks for the abbreviated month and the day; the generator orders and punctuates them
  // for the locale.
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

std::string skeletonDate(double date, std::string_view skeleton, std::string_view locale, std::string_view timeZone) {
  const icu::Locale loc = icu::Locale::createCanonical(std::string(locale).c_str());
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(loc, status));
  if (U_FAILURE(status) || !generator) return {};
  // Any failure along this chain of generator, pattern and formatter gives an empty string.
  const icu::UnicodeString pattern = generator->getBestPattern(unicode(skeleton), status);
  if (U_FAILURE(status)) return {};
  icu::SimpleDateFormat format(pattern, loc, status);
  if (U_FAILURE(status)) return {};
  format.adoptTimeZone(icu::TimeZone::createTimeZone(unicode(timeZone)));
  icu::UnicodeString text;
  format.format(date * 1000.0, text);
  std::string result;
  text.toUTF8String(result);
  return result;
}

}  // namespace platform::localeformat
