// Drawing a chart: plot area, grid lines and value labels on the trailing
// side, date or value labels along the bottom, then areas, lines and points.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "Platform/Views/Internal/Scene.h"

namespace platform::views::detail {
namespace {

std::pair<double, double> extent(const std::vector<ChartMark>& marks, bool x, const ChartAxis& axis) {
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
  if (lo > hi) return {0, 1};
  if (hi == lo) {
    lo -= 1;
    hi += 1;
  }
  return {lo, hi};
}

// Round-numbered ticks covering [lo, hi].
std::vector<double> ticks(double lo, double hi, int desired) {
  const double span = hi - lo;
  if (!(span > 0) || desired < 1) return {lo};
  const double raw = span / desired;
  const double magnitude = std::pow(10, std::floor(std::log10(raw)));
  double step = magnitude;
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (raw <= m * magnitude) {
      step = m * magnitude;
      break;
    }
  std::vector<double> result;
  // Counted, not stepped: at large magnitudes adding the step may not move v.
  const double first = std::ceil(lo / step - 1e-9);
  for (int i = 0; i < 64; ++i) {
    const double v = (first + i) * step;
    if (!(v <= hi + step * 1e-9)) break;
    result.push_back(v);
  }
  return result;
}

std::string defaultLabel(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", v);
  return buffer;
}

}  // namespace

void drawChart(GraphicsContext& g, const ChartData& data, Size size) {
  const Font labelFont = Font::system(10);
  const auto [x0, x1] = extent(data.marks, true, data.xAxis);
  const auto [y0, y1] = extent(data.marks, false, data.yAxis);
  const auto yTicks = ticks(y0, y1, data.yAxis.desiredTickCount);
  const auto xTicks = ticks(x0, x1, data.xAxis.desiredTickCount);
  auto yText = [&](double v) { return data.yAxis.label ? data.yAxis.label(v) : defaultLabel(v); };
  auto xText = [&](double v) { return data.xAxis.label ? data.xAxis.label(v) : defaultLabel(v); };

  double labelWidth = 0;
  for (double v : yTicks) labelWidth = std::max(labelWidth, g.measureText(yText(v), labelFont).width);
  const double labelHeight = g.measureText("0", labelFont).height;
  const Rect plot{0, labelHeight / 2, std::max(0.0, size.width - labelWidth - 6),
                  std::max(0.0, size.height - labelHeight * 1.5 - 4)};
  auto px = [&, x0 = x0, x1 = x1](double x) { return plot.x + (x - x0) / (x1 - x0) * plot.width; };
  auto py = [&, y0 = y0, y1 = y1](double y) { return plot.maxY() - (y - y0) / (y1 - y0) * plot.height; };

  for (double v : yTicks) {
    if (v < y0 || v > y1) continue;
    const double y = std::round(py(v)) + 0.5;
    if (data.yAxis.gridLines) g.stroke(Path().moveTo({plot.x, y}).lineTo({plot.maxX(), y}), Color::separator, 1);
    g.drawText(yText(v), {plot.maxX() + 6, y - labelHeight / 2}, labelFont, Color::secondaryLabel);
  }
  for (double v : xTicks) {
    if (v < x0 || v > x1) continue;
    const std::string text = xText(v);
    const double w = g.measureText(text, labelFont).width;
    const double x = std::clamp(px(v) - w / 2, 0.0, std::max(0.0, plot.maxX() - w));
    if (data.xAxis.gridLines)
      g.stroke(Path().moveTo({std::round(px(v)) + 0.5, plot.y}).lineTo({std::round(px(v)) + 0.5, plot.maxY()}),
               Color::separator, 1);
    g.drawText(text, {x, plot.maxY() + 4}, labelFont, Color::secondaryLabel);
  }

  std::map<ChartMark::Kind, std::vector<ChartMark>> byKind;
  for (const auto& m : data.marks)
    if (std::isfinite(m.x) && std::isfinite(m.y)) byKind[m.kind].push_back(m);
  for (auto& [kind, marks] : byKind)
    std::stable_sort(marks.begin(), marks.end(), [](const ChartMark& a, const ChartMark& b) { return a.x < b.x; });

  if (auto it = byKind.find(ChartMark::Kind::area); it != byKind.end() && !it->second.empty()) {
    Path area;
    area.moveTo({px(it->second.front().x), py(y0)});
    for (const auto& m : it->second) area.lineTo({px(m.x), py(m.y)});
    area.lineTo({px(it->second.back().x), py(y0)}).close();
    g.fill(area, it->second.front().color.value_or(Color::accentColor).opacity(0.25));
  }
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
  if (auto it = byKind.find(ChartMark::Kind::point); it != byKind.end()) {
    for (const auto& m : it->second)
      g.fill(Path::ellipse({px(m.x) - 3, py(m.y) - 3, 6, 6}), m.color.value_or(Color::accentColor));
  }
}

}  // namespace platform::views::detail
