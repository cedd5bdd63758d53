/*
 * Checks locale-aware formatting of short times, grouped integers, relative times, short month-day
 * dates and skeleton-driven dates. Each takes a locale identifier and, for dates, a zone name;
 * where tested, unknown zones read as UTC. A final test checks the Unicode numeric values of
 * single code points.
 */
#include <gtest/gtest.h>

#include "Platform/Foundation/CharacterProperties.h"
#include "Platform/Foundation/LocaleFormat.h"

using platform::localeformat::groupedDecimal;
using platform::localeformat::relativeDateTime;
using platform::localeformat::shortTime;

// Locales may be written with _ or -. The hour style and day-period marker come from the locale,
// and en_US puts a narrow no-break space before PM. The zone moves the clock, so Seoul and Tokyo
// read the first minutes of the next day.
TEST(LocaleFormat, ShortTimeByLocaleAndZone) {
  const double date = 1709651100.0;  // 2024-03-05T15:05:00Z
  EXPECT_EQ(shortTime(date, "de_DE", "UTC"), "15:05");
  EXPECT_EQ(shortTime(date, "ko_KR", "UTC"), "오후 3:05");
  EXPECT_EQ(shortTime(date, "en_US", "UTC"), "3:05\u202FPM");
  EXPECT_EQ(shortTime(date, "de_DE", "Asia/Seoul"), "00:05");
  EXPECT_EQ(shortTime(date, "ja-JP", "Asia/Tokyo"), "0:05");
  // An unknown zone reads as UTC rather than failing.
  EXPECT_EQ(shortTime(date, "de_DE", "Nowhere/Else"), "15:05");
}

// Grouping separators follow the locale; numbers under 1000 have none, and the minus sign precedes
// the digits.
TEST(LocaleFormat, GroupedDecimalsByLocale) {
  EXPECT_EQ(groupedDecimal(1234567, "en_US"), "1,234,567");
  EXPECT_EQ(groupedDecimal(1234567, "de_DE"), "1.234.567");
  EXPECT_EQ(groupedDecimal(1234567, "ko_KR"), "1,234,567");
  EXPECT_EQ(groupedDecimal(999, "en_US"), "999");
  EXPECT_EQ(groupedDecimal(-1234, "en_US"), "-1,234");
}

// 90 seconds is one whole minute plus a remainder, so it shows as 1 minute, and 400 days shows as
// 1 year. Positive offsets read as "in …".
TEST(LocaleFormat, RelativeDateTimesTakeTheLargestUnitThatFits) {
  const double now = 1709651100.0;
  const struct {
    double offset;
    const char* locale;
    const char* expected;
  } cases[] = {
      {-30, "en_US", "30 seconds ago"},      {-90, "en_US", "1 minute ago"},        {-7200, "en_US", "2 hours ago"},
      {3 * 86400, "en_US", "in 3 days"},     {-14 * 86400, "en_US", "2 weeks ago"}, {-300, "ko_KR", "5분 전"},
      {-400 * 86400, "en_US", "1 year ago"},
  };
  for (const auto& c : cases) EXPECT_EQ(relativeDateTime(now + c.offset, now, c.locale), c.expected) << c.offset;
}

// An empty calendar name still gives Gregorian month names here. A calendar name with @ keywords
// leaves the result Gregorian.
TEST(LocaleFormat, ShortMonthDayByLocaleCalendarAndZone) {
  using platform::localeformat::shortMonthDay;
  const double date = 1709651100.0;  // 2024-03-05T15:05:00Z
  EXPECT_EQ(shortMonthDay(date, "en_US", "gregorian", "UTC"), "Mar 5");
  EXPECT_EQ(shortMonthDay(date, "ko_KR", "gregorian", "UTC"), "3월 5일");
  EXPECT_EQ(shortMonthDay(date, "en_US", "", "Asia/Seoul"), "Mar 6") << "already the 6th in Seoul";
  // The Hebrew calendar's months are not the Gregorian ones.
  EXPECT_NE(shortMonthDay(date, "en_US", "hebrew", "UTC"), "Mar 5");
  EXPECT_EQ(shortMonthDay(date, "en_US", "gregorian@x=y", "UTC"), "Mar 5") << "a name with keywords is not one";
}

// The skeleton names the fields wanted: year, abbreviated month, day and abbreviated weekday. The
// locale orders and punctuates them. Thirteen hours after the noon UTC instant, Seoul's nine-hour
// lead puts the date on the next day.
TEST(LocaleFormat, SkeletonDatesFollowTheLocaleAndTheZone) {
  using platform::localeformat::skeletonDate;
  const double date = 1709640000.0;  // 2024-03-05T12:00:00Z, a Tuesday
  EXPECT_EQ(skeletonDate(date, "yMMMdEEE", "en_US", "UTC"), "Tue, Mar 5, 2024");
  EXPECT_EQ(skeletonDate(date, "yMMMdEEE", "ko_KR", "UTC"), "2024년 3월 5일 (화)");
  EXPECT_EQ(skeletonDate(date + 13 * 3600, "yMMMdEEE", "en_US", "Asia/Seoul"), "Wed, Mar 6, 2024");
  EXPECT_EQ(skeletonDate(date, "yMMMdEEE", "en_US", "Nowhere/Unknown"), "Tue, Mar 5, 2024") << "UTC";
}

// hasNumericValue and numericValue cover digits of other scripts, fractions, CJK and Roman
// numerals. numericValue returns an optional that is empty for letters and punctuation.
TEST(CharacterProperties, NumericValues) {
  using namespace platform::unicode;
  struct Case {
    char32_t cp;
    bool numeric;
    double value;
  };
  const Case cases[] = {
      {U'7', true, 7},        {U'\u0663', true, 3},  // Arabic-Indic three
      {U'\u00BD', true, 0.5}, {U'\u4E94', true, 5},  // 五
      {U'\u2167', true, 8},                          // Roman numeral eight
      {U'a', false, 0},       {U'%', false, 0},     {U'.', false, 0},
  };
  for (const Case& c : cases) {
    // Cast to unsigned so the trace prints the code point as a number.
    SCOPED_TRACE(static_cast<unsigned>(c.cp));
    EXPECT_EQ(hasNumericValue(c.cp), c.numeric);
    if (c.numeric)
      EXPECT_EQ(numericValue(c.cp), c.value);
    else
      EXPECT_FALSE(numericValue(c.cp));
  }
}
