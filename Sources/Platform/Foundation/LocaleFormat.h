#pragma once
// Dates and times written as a locale writes them, over ICU.

#include <string>
#include <string_view>
#include <vector>

namespace platform::localeformat {

// The time of day of `date` (seconds since 1970) in the locale's short time
// style, without a date part: "3:05 PM" in en_US, "오후 3:05" in ko_KR,
// "15:05" in de_DE. `locale` is a locale identifier ("ko_KR", "en-US");
// `timeZone` an IANA zone name, UTC when unknown.
std::string shortTime(double date, std::string_view locale, std::string_view timeZone);

// The month and day of `date` as the locale writes them briefly: "Mar 5" in
// en_US, "3월 5일" in ko_KR; `calendar` is a CLDR calendar name
// ("gregorian", "buddhist"), the locale's own when empty or unknown.
std::string shortMonthDay(double date, std::string_view locale, std::string_view calendar, std::string_view timeZone);
// The same for several dates at once: the formatter is made once (making
// one takes most of a millisecond).
std::vector<std::string> shortMonthDays(const std::vector<double>& dates, std::string_view locale,
                                        std::string_view calendar, std::string_view timeZone);

}  // namespace platform::localeformat
