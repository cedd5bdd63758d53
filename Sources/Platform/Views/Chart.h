#pragma once
// A small chart: line, area and point marks over numeric x and y values, with
// automatic axes, grid lines and labels.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Views/View.h"

namespace platform::views {

struct ChartMark {
  enum class Kind : std::uint8_t { line, area, point };
  Kind kind = Kind::line;
  double x = 0;
  double y = 0;
  std::optional<Color> color;  // none: the accent colour
  bool operator==(const ChartMark&) const = default;
};

inline ChartMark LineMark(double x, double y) { return {ChartMark::Kind::line, x, y, std::nullopt}; }
inline ChartMark AreaMark(double x, double y) { return {ChartMark::Kind::area, x, y, std::nullopt}; }
inline ChartMark PointMark(double x, double y) { return {ChartMark::Kind::point, x, y, std::nullopt}; }

struct ChartAxis {
  std::optional<std::pair<double, double>> domain;  // none: the data's extent
  std::function<std::string(double)> label;         // none: the value as it is
  int desiredTickCount = 4;
  bool gridLines = true;
};

// Flexible in both directions; marks of one kind are joined in x order.
View Chart(std::vector<ChartMark> marks, ChartAxis xAxis = {}, ChartAxis yAxis = {});

}  // namespace platform::views
