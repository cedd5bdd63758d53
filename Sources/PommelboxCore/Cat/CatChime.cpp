/*
 * Hourly chime helpers built on the platform calendar and the locale's short time format.
 */
#include "PommelboxCore/Cat/CatChime.h"

#include <cmath>

#include "Platform/Foundation/LocaleFormat.h"

namespace pommelbox::CatChime {

double nextTopOfHour(double date, const platform::Calendar& calendar) {
  // If the calendar cannot give the hour start, the date itself is used, and if adding an hour
  // fails a flat 3600 s is added.
  const double start = calendar.startOfHour(date).value_or(date);
  if (auto next = calendar.addingHours(start, 1)) return *next;
  return date + 3600;
}

bool isOnTime(double fired, double target, double tolerance) { return std::fabs(fired - target) <= tolerance; }

std::string label(double date, std::string_view locale, std::string_view timeZone) {
  return platform::localeformat::shortTime(date, locale, timeZone);
}

}  // namespace pommelbox::CatChime
