#pragma once
// The daily health history as the trend card draws it: one point per day
// that has a health percentage and a day key the calendar can read, in the
// history's order; the summary line above the chart; and the lower end of
// the chart's percent axis, whose upper end is 100.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/Calendar.h"
#include "PommelboxCore/Battery/BatteryHistory.h"

namespace pommelbox::BatteryTrendText {

struct Point {
  double date = 0;  // the start of the day, seconds since 1970
  std::int64_t percent = 0;
  bool operator==(const Point&) const = default;
};

std::vector<Point> points(const std::vector<BatteryHistoryEntry>& history, const platform::Calendar& calendar);

// "batteryTrendSummary" with the days covered (both ends counted), the first
// and the last percentage; none under two points.
std::optional<std::string> summary(const std::vector<Point>& points, const platform::Calendar& calendar);

// 5 to 9 below the lowest percentage, on a multiple of 5, never below 0:
// ((m − 5) / 5) × 5 truncated toward zero, with m the lowest percentage held
// to 0...100 (a hand-edited history may hold 120 or less than 0); 95 without
// points.
std::int64_t lowerBound(const std::vector<Point>& points);

}  // namespace pommelbox::BatteryTrendText
