#include "PommelboxUI/Battery/BatteryTrendText.h"

#include <algorithm>

#include "PommelboxUI/L10n/L10n.h"

namespace pommelbox::BatteryTrendText {

std::vector<Point> points(const std::vector<BatteryHistoryEntry>& history, const platform::Calendar& calendar) {
  std::vector<Point> result;
  for (const BatteryHistoryEntry& entry : history) {
    if (!entry.healthPercent) continue;
    const std::optional<double> date = BatteryHistory::date(entry.day, calendar);
    if (!date) continue;
    result.push_back({*date, *entry.healthPercent});
  }
  return result;
}

std::optional<std::string> summary(const std::vector<Point>& points, const platform::Calendar& calendar) {
  if (points.size() < 2) return std::nullopt;
  const int days = calendar.wholeDaysBetween(points.front().date, points.back().date).value_or(0) + 1;
  return L10n::t(L10n::Key::batteryTrendSummary, days, points.front().percent, points.back().percent);
}

std::int64_t lowerBound(const std::vector<Point>& points) {
  std::int64_t lowest = 100;
  for (const Point& point : points) lowest = std::min(lowest, point.percent);
  // Held to 0...100 first: 120 would put the axis's lower end above its
  // upper one, and a value near the bottom of the range would overflow.
  lowest = std::clamp<std::int64_t>(lowest, 0, 100);
  return std::max<std::int64_t>((lowest - 5) / 5 * 5, 0);
}

}  // namespace pommelbox::BatteryTrendText
