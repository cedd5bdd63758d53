#pragma once
// Numbers, dates and times written as a locale writes them, over ICU.

#include <string>
#include <string_view>
#include <vector>

namespace platform::localeformat {

// The time of day of `date` (seconds since 1970) in the locale's short time
// style, without a date part: "3:05 PM" in en_US, "오후 3:05" in ko_KR,
// "15:05" in de_DE. `locale` is a locale identifier ("ko_KR", "en-US");
// `timeZone` an IANA zone name, UTC when unknown.
std::string shortTime(double date, std::string_view locale, std::string_view timeZone);

// A whole number with the locale's grouping separators: "1,234,567" in
// en_US, "1.234.567" in de_DE. The plain decimal digits when the locale
// cannot format it.
std::string groupedDecimal(long long value, std::string_view locale);

// How far `date` lies from `now` (both seconds since 1970), in the largest
// unit that fits (seconds, minutes, hours, days, weeks, months, years), in
// the locale's full numeric form: "2 hours ago", "in 3 days", "5분 전".
std::string relativeDateTime(double date, double now, std::string_view locale);

// The locale the user's system formats with ("ko_KR"), from the environment
// as the C library reads it; "en_US_POSIX" when it names none.
std::string currentLocale();

// The month and day of `date` as the locale writes them briefly: "Mar 5" in
// en_US, "3월 5일" in ko_KR; `calendar` is a CLDR calendar name
// ("gregorian", "buddhist"), the locale's own when empty or unknown.
std::string shortMonthDay(double date, std::string_view locale, std::string_view calendar, std::string_view timeZone);
// The same for several dates at once: the formatter is made once (making
// one takes most of a millisecond).
std::vector<std::string> shortMonthDays(const std::vector<double>& dates, std::string_view locale,
                                        std::string_view calendar, std::string_view timeZone);

// `date` written from a skeleton (the fields wanted, such as "yMMMdEEE"),
// ordered and punctuated as the locale prescribes: "Tue, Mar 5, 2024" in
// en_US, "2024년 3월 5일 (화)" in ko_KR; `timeZone` an IANA zone name, UTC
// when unknown. Empty when the locale cannot make a pattern of it.
std::string skeletonDate(double date, std::string_view skeleton, std::string_view locale, std::string_view timeZone);

}  // namespace platform::localeformat
