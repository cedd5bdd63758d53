#pragma once
// Dates and times written as a locale writes them, over ICU.

#include <string>
#include <string_view>

namespace platform::localeformat {

// The time of day of `date` (seconds since 1970) in the locale's short time
// style, without a date part: "3:05 PM" in en_US, "오후 3:05" in ko_KR,
// "15:05" in de_DE. `locale` is a locale identifier ("ko_KR", "en-US");
// `timeZone` an IANA zone name, UTC when unknown.
std::string shortTime(double date, std::string_view locale, std::string_view timeZone);

}  // namespace platform::localeformat
