/*
 * Builds the Battery pane's health trend card. The history becomes points through
 * BatteryTrendText. Below two points the card shows a hint; from two on, it shows the summary line
 * above a chart. The chart draws a line through every point, adds point marks only up to
 * mostPointMarks, and runs its percent axis from lowerBound to 100.
 */
#include "PommelboxUI/Battery/BatteryTrendCard.h"

#include <cmath>

#include "Platform/Views/Views.h"
#include "PommelboxUI/Battery/BatteryTrendText.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Shared/FeatureCard.h"
#include "PommelboxUI/Style/Rows.h"

namespace pommelbox {

using L10n::Key;

namespace BatteryTrendChart {

// Returns none for NaN, infinities and fractions, so 80.0 reads "80%" and 82.5 has no label.
std::optional<std::string> axisLabel(double value) {
  // Far beyond any percentage the cast would not hold.
  if (!std::isfinite(value) || value != std::floor(value) || std::fabs(value) > 1e15) return std::nullopt;
  return std::to_string(static_cast<long long>(value)) + "%";
}

}  // namespace BatteryTrendChart

namespace {

views::View chart(const std::vector<BatteryTrendText::Point>& points, const platform::Calendar& calendar,
                  const std::string& locale) {
  using namespace views;
  // 31 points give 62 marks (line and point), while 32 give only the 32 line marks.
  const bool pointMarks = points.size() <= BatteryTrendChart::mostPointMarks;
  std::vector<ChartMark> marks;
  marks.reserve(points.size() * (pointMarks ? 2 : 1));
  for (const auto& point : points) marks.push_back(LineMark(point.date, static_cast<double>(point.percent)));
  // Point marks are appended after all the line marks.
  if (pointMarks)
    for (const auto& point : points) marks.push_back(PointMark(point.date, static_cast<double>(point.percent)));
  // The x axis shows dates in the given calendar and locale; the y axis takes its labels from
  // axisLabel.
  return Chart(std::move(marks), {.title = L10n::t(Key::batteryTrendAxisDate), .dates = ChartDates{calendar, locale}},
               {.domain = std::pair{static_cast<double>(BatteryTrendText::lowerBound(points)), 100.0},
                .label = BatteryTrendChart::axisLabel,
                .title = L10n::t(Key::batteryHealthMaxCapacity)})
      .frame({.height = BatteryTrendChart::height, .maxWidth = infinity});
}

}  // namespace

views::View BatteryTrendCard(const std::vector<BatteryHistoryEntry>& history, const platform::Calendar& calendar,
                             const std::string& locale) {
  using namespace views;
  const std::vector<BatteryTrendText::Point> points = BatteryTrendText::points(history, calendar);
  View controls = note(L10n::t(Key::batteryTrendNeedsMore));
  // With two or more points, summary always yields a value, so the empty fallback is not reached.
  if (points.size() >= 2) {
    controls = VStack(HAlign::leading, 8,
                      {Text(BatteryTrendText::summary(points, calendar).value_or("")).monospacedDigit(),
                       chart(points, calendar, locale)});
  }
  return FeatureCard("chart.xyaxis.line"_symbol, L10n::t(Key::batteryTrendTitle), L10n::t(Key::batteryTrendDesc),
                     std::move(controls));
}

}  // namespace pommelbox
