// Drawing a chart: plot area, grid lines and value labels on the trailing
// side, date or value labels along the bottom, then areas, lines and points.
// What it draws (domains, ticks, their texts) is worked out once, and read
// back the same way by ViewHost.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "Platform/Foundation/LocaleFormat.h"
#include "Platform/Views/Internal/Scene.h"

namespace platform::views::detail {
namespace {

// `pad` widens a range of one value to either side.
std::pair<double, double> extent(const std::vector<ChartMark>& marks, bool x, const ChartAxis& axis, double pad) {
  // An explicit domain wins only when both ends are finite and it has positive width; otherwise
  // the range comes from the marks.
  if (axis.domain && std::isfinite(axis.domain->first) && std::isfinite(axis.domain->second) &&
      axis.domain->second > axis.domain->first)
    return *axis.domain;
  double lo = infinity, hi = -infinity;
  for (const auto& m : marks) {
    const double v = x ? m.x : m.y;
    if (!std::isfinite(v)) continue;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  // No finite value leaves lo at infinity above hi, so a fixed 0...1 is used.
  if (lo > hi) return {0, 1};
  // All values equal: widened by pad, e.g. a single y of 5 with pad 1 gives 4...6.
  if (hi == lo) {
    lo -= pad;
    hi += pad;
  }
  return {lo, hi};
}

// Round-numbered ticks covering [lo, hi].
std::vector<double> ticks(double lo, double hi, int desired) {
  const double span = hi - lo;
  // An empty or reversed span, a NaN span or no wanted ticks yields the single tick lo.
  if (!(span > 0) || desired < 1) return {lo};
  const double raw = span / desired;
  const double magnitude = std::pow(10, std::floor(std::log10(raw)));
  // The step is the first of 1, 2, 5 or 10 times the power of ten that reaches raw, e.g. 0...37
  // with 5 wanted: raw 7.4, magnitude 1, step 10, ticks 0, 10, 20, 30.
  double step = magnitude;
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (raw <= m * magnitude) {
      step = m * magnitude;
      break;
    }
  std::vector<double> result;
  // Counted, not stepped: at large magnitudes adding the step may not move v.
  const double first = std::ceil(lo / step - 1e-9);
  // At most 64 ticks.
  for (int i = 0; i < 64; ++i) {
    const double v = (first + i) * step;
    // The small tolerance keeps a tick at hi that rounding put just above it; the negated test
    // also stops on NaN.
    if (!(v <= hi + step * 1e-9)) break;
    result.push_back(v);
  }
  return result;
}

std::string defaultLabel(double v) {
  char buffer[32];
  // %g keeps six significant digits, e.g. 1250000 prints as 1.25e+06.
  std::snprintf(buffer, sizeof buffer, "%g", v);
  return buffer;
}

// The starts of days in [lo, hi], a whole number of days apart, about
// `desired` of them.
std::vector<double> dayTicks(double lo, double hi, int desired, const Calendar& calendar) {
  std::optional<double> first = calendar.startOfDay(lo);
  // The first tick is the first start of a day at or after lo.
  if (first && *first < lo) first = calendar.addingDays(*first, 1);
  // No start of a day within the range gives no ticks.
  if (!first || *first > hi) return {};
  const int days = calendar.wholeDaysBetween(*first, hi).value_or(0);
  int step = 1;
  // Steps grow from a day to about a year until the days fit in the wanted count, e.g. 30 days
  // with 5 wanted: 30/7 = 4, so weekly.
  for (const int candidate : {1, 2, 3, 7, 14, 28, 56, 91, 182, 364}) {
    step = candidate;
    if (days / candidate <= std::max(desired, 1)) break;
  }
  // Past the last candidate the step is rounded up to whole 364-day years, e.g. 3000 days with 5
  // wanted: (600 + 363) / 364 = 2, so 728 days.
  if (days / step > std::max(desired, 1)) step = (days / std::max(desired, 1) + 363) / 364 * 364;
  std::vector<double> result;
  for (int i = 0; i < 64; ++i) {
    const std::optional<double> tick = calendar.addingDays(*first, i * step);
    if (!tick || *tick > hi) break;
    result.push_back(*tick);
  }
  return result;
}

ChartContents::Axis axisContents(const ChartData& data, bool x) {
  const ChartAxis& axis = x ? data.xAxis : data.yAxis;
  // Only the x axis can carry dates; the y axis is always numeric.
  const std::optional<ChartDates>& dates = x ? data.xAxis.dates : std::nullopt;
  ChartContents::Axis out;
  out.title = axis.title;
  // A single day spans a day either side of it.
  out.domain = extent(data.marks, x, axis, dates ? 86400 : 1);
  const auto [lo, hi] = out.domain;
  const std::vector<double> candidates =
      dates ? dayTicks(lo, hi, axis.desiredTickCount, dates->calendar) : ticks(lo, hi, axis.desiredTickCount);
  // Ticks let past hi by the tolerance are dropped, so every tick lies in the domain.
  for (const double v : candidates)
    if (v >= lo && v <= hi) out.ticks.push_back(v);
  // A caller's label function wins over date or number formatting; drawChart skips any label left
  // empty.
  if (axis.label) {
    for (const double v : out.ticks) out.labels.push_back(axis.label(v));
  } else if (dates) {
    for (std::string& text : localeformat::shortMonthDays(out.ticks, dates->locale, dates->calendar.identifier(),
                                                          dates->calendar.timeZone()))
      out.labels.emplace_back(std::move(text));
  } else {
    for (const double v : out.ticks) out.labels.push_back(defaultLabel(v));
  }
  return out;
}

}  // namespace

ChartContents chartContents(const ChartData& data) {
  return {data.marks, axisContents(data, true), axisContents(data, false)};
}

void drawChart(GraphicsContext& g, const ChartData& data, Size size) {
  const Font labelFont = Font::system(10);
  const ChartContents contents = chartContents(data);
  const auto [x0, x1] = contents.x.domain;
  const auto [y0, y1] = contents.y.domain;

  // The widest y label sets the room kept on the trailing side; the height of "0" stands for every
  // label's line height.
  double labelWidth = 0;
  for (const auto& label : contents.y.labels)
    if (label) labelWidth = std::max(labelWidth, g.measureText(*label, labelFont).width);
  const double labelHeight = g.measureText("0", labelFont).height;
  // The plot starts half a label down so the top y label is not cut, keeps 6 points plus the
  // labels trailing and a label and 4 points below for the x labels; zero at the least for tiny
  // sizes.
  const Rect plot{0, labelHeight / 2, std::max(0.0, size.width - labelWidth - 6),
                  std::max(0.0, size.height - labelHeight * 1.5 - 4)};
  auto px = [&, x0 = x0, x1 = x1](double x) { return plot.x + (x - x0) / (x1 - x0) * plot.width; };
  // y is flipped: larger values go up, since y grows downwards.
  auto py = [&, y0 = y0, y1 = y1](double y) { return plot.maxY() - (y - y0) / (y1 - y0) * plot.height; };

  for (std::size_t i = 0; i < contents.y.ticks.size(); ++i) {
    // Rounded to a whole point and offset half a point, so a 1-point line covers one row instead
    // of straddling two.
    const double y = std::round(py(contents.y.ticks[i])) + 0.5;
    if (data.yAxis.gridLines) g.stroke(Path().moveTo({plot.x, y}).lineTo({plot.maxX(), y}), Color::separator, 1);
    if (const auto& label = contents.y.labels[i])
      g.drawText(*label, {plot.maxX() + 6, y - labelHeight / 2}, labelFont, Color::secondaryLabel);
  }
  for (std::size_t i = 0; i < contents.x.ticks.size(); ++i) {
    const double v = contents.x.ticks[i];
    if (data.xAxis.gridLines)
      g.stroke(Path().moveTo({std::round(px(v)) + 0.5, plot.y}).lineTo({std::round(px(v)) + 0.5, plot.maxY()}),
               Color::separator, 1);
    const auto& text = contents.x.labels[i];
    if (!text) continue;
    const double w = g.measureText(*text, labelFont).width;
    // Each x label centres on its tick but is held between 0 and the plot's trailing edge.
    const double x = std::clamp(px(v) - w / 2, 0.0, std::max(0.0, plot.maxX() - w));
    g.drawText(*text, {x, plot.maxY() + 4}, labelFont, Color::secondaryLabel);
  }

  // Marks with a non-finite coordinate are dropped; each kind is sorted by x, stably, so equal x
  // keep their order.
  std::map<ChartMark::Kind, std::vector<ChartMark>> byKind;
  for (const auto& m : data.marks)
    if (std::isfinite(m.x) && std::isfinite(m.y)) byKind[m.kind].push_back(m);
  for (auto& [kind, marks] : byKind)
    std::stable_sort(marks.begin(), marks.end(), [](const ChartMark& a, const ChartMark& b) { return a.x < b.x; });

  // All area marks make one shape, closed down to the bottom of the y domain, in the first mark's
  // colour at quarter opacity.
  if (auto it = byKind.find(ChartMark::Kind::area); it != byKind.end() && !it->second.empty()) {
    Path area;
    area.moveTo({px(it->second.front().x), py(y0)});
    for (const auto& m : it->second) area.lineTo({px(m.x), py(m.y)});
    area.lineTo({px(it->second.back().x), py(y0)}).close();
    g.fill(area, it->second.front().color.value_or(Color::accentColor).opacity(0.25));
  }
  // A line needs two marks; one stroke joins all line marks in x order.
  if (auto it = byKind.find(ChartMark::Kind::line); it != byKind.end() && it->second.size() > 1) {
    Path line;
    for (std::size_t i = 0; i < it->second.size(); ++i) {
      const Point p{px(it->second[i].x), py(it->second[i].y)};
      if (i == 0)
        line.moveTo(p);
      else
        line.lineTo(p);
    }
    g.stroke(line, it->second.front().color.value_or(Color::accentColor), 2);
  }
  // Each point is a 6-point circle in its own colour.
  if (auto it = byKind.find(ChartMark::Kind::point); it != byKind.end()) {
    for (const auto& m : it->second)
      g.fill(Path::ellipse({px(m.x) - 3, py(m.y) - 3, 6, 6}), m.color.value_or(Color::accentColor));
  }
}

}  // namespace platform::views::detail
