#pragma once
// The cat's hourly chime: when the next full hour is, whether a timer fired
// close enough to it, and the hour label the badge shows.

#include <string>
#include <string_view>

#include "Platform/Foundation/Calendar.h"

namespace pommelbox::CatChime {

// The start of the next hour after `date` (seconds since 1970); a date
// exactly on the hour gives the following hour.
double nextTopOfHour(double date, const platform::Calendar& calendar);
bool isOnTime(double fired, double target, double tolerance);
// The time in the locale's short time style, without a date.
std::string label(double date, std::string_view locale, std::string_view timeZone);

}  // namespace pommelbox::CatChime
