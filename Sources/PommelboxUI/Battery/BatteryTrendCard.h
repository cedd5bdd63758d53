#pragma once
// The Battery pane's health trend card: the Mac battery's health per day as
// a line chart under a one-line summary, or a hint while fewer than two days
// can be drawn. The line joins the days in order; each day also gets a point
// while there are at most 31 of them. The percent axis runs from the
// history's lower bound to 100, labelled "<n>%" at whole values only.

#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/Calendar.h"
#include "Platform/Views/View.h"
#include "PommelboxCore/Battery/BatteryHistory.h"

namespace pommelbox {

namespace views = platform::views;

// `locale` writes the dates ("en_US", "ko_KR").
views::View BatteryTrendCard(const std::vector<BatteryHistoryEntry>& history, const platform::Calendar& calendar,
                             const std::string& locale);

namespace BatteryTrendChart {

// Days with a point mark of their own: up to this many.
inline constexpr std::size_t mostPointMarks = 31;
inline constexpr double height = 160;

// The percent axis's text at a tick: "<n>%", none off a whole number.
std::optional<std::string> axisLabel(double value);

}  // namespace BatteryTrendChart

}  // namespace pommelbox
