#pragma once
// A small chart: line, area and point marks over numeric or date x values
// and numeric y values, with automatic axes, grid lines and labels.
//
// Dates are seconds since 1970, plotted by day: the ticks of a date axis fall
// on the starts of days in its calendar, a whole number of days apart, and
// read as its locale writes a short month and day ("Mar 5", "3월 5일")
// unless the axis labels them itself. A label function may leave a tick
// without a label. Each axis may name what its values are ("Date",
// "Maximum Capacity"), as assistive technologies read them.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Foundation/Calendar.h"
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

// The x values are dates by day in this calendar, labelled for this locale
// ("en_US", "ko_KR").
struct ChartDates {
  Calendar calendar;
  std::string locale;
};

struct ChartAxis {
  std::optional<std::pair<double, double>> domain;  // none: the data's extent
  // The text at a tick; none leaves the tick without one. Empty: the value
  // as it is (a date axis: its short month and day).
  std::function<std::optional<std::string>(double)> label;
  int desiredTickCount = 4;
  bool gridLines = true;
  std::string title;                // what the values are
  std::optional<ChartDates> dates;  // the x axis only
};

// Flexible in both directions; marks of one kind are joined in x order.
View Chart(std::vector<ChartMark> marks, ChartAxis xAxis = {}, ChartAxis yAxis = {});

// What a chart shows, as ViewHost reads it back: its marks, the range each
// axis spans, and each axis's ticks with their texts.
struct ChartContents {
  struct Axis {
    std::pair<double, double> domain;
    std::vector<double> ticks;
    std::vector<std::optional<std::string>> labels;  // one per tick
    std::string title;
    bool operator==(const Axis&) const = default;
  };
  std::vector<ChartMark> marks;
  Axis x;
  Axis y;

  std::vector<ChartMark> marksOf(ChartMark::Kind kind) const;
  bool operator==(const ChartContents&) const = default;
};

}  // namespace platform::views
