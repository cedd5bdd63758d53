#pragma once
// Points and rectangles in the global screen space of the application
// framework: points, origin at the bottom-left corner of the primary screen,
// y growing upwards. (Views lay out top-down in their own space; these are
// not those.)

#include <limits>

namespace platform {

struct ScreenPoint {
  double x = 0;
  double y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

struct ScreenSize {
  double width = 0;
  double height = 0;
  bool operator==(const ScreenSize&) const = default;
};

struct ScreenRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  double minX() const { return x; }
  double minY() const { return y; }
  double maxX() const { return x + width; }
  double maxY() const { return y + height; }
  double midX() const { return x + width / 2; }
  // Half-open, as the framework tests a point against a rectangle: the
  // right and top edges lie outside.
  bool contains(ScreenPoint p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
  // The rectangle grown by `dx` on the left and right and by `dy` at the
  // bottom and top (negative values shrink it).
  ScreenRect outset(double dx, double dy) const { return {x - dx, y - dy, width + 2 * dx, height + 2 * dy}; }
  // The smallest rectangle holding both.
  ScreenRect united(const ScreenRect& o) const {
    const double left = o.x < x ? o.x : x, bottom = o.y < y ? o.y : y;
    const double right = o.maxX() > maxX() ? o.maxX() : maxX(), top = o.maxY() > maxY() ? o.maxY() : maxY();
    return {left, bottom, right - left, top - bottom};
  }
  double midY() const { return y + height / 2; }

  // The framework's standardising, null and empty rectangles, for the
  // arithmetic that must take any rectangle it is given. None of them
  // rounds.

  // The same area with a width and height that are not negative.
  ScreenRect standardized() const {
    ScreenRect r = *this;
    if (r.width < 0) r = {r.x + r.width, r.y, -r.width, r.height};
    if (r.height < 0) r = {r.x, r.y + r.height, r.width, -r.height};
    return r;
  }
  // The rectangle that stands for "nowhere": what the intersection of two
  // rectangles with no point in common gives.
  static ScreenRect null() {
    constexpr double inf = std::numeric_limits<double>::infinity();
    return {inf, inf, 0, 0};
  }
  bool isNull() const {
    constexpr double inf = std::numeric_limits<double>::infinity();
    return x == inf || y == inf;
  }
  // Null, or without area (a width or height of zero, or not a number).
  bool isEmpty() const { return isNull() || !(width != 0 && width == width) || !(height != 0 && height == height); }
  // The common part of both, standardised; null when they share no point
  // (or one of them is not made of numbers). Rectangles that only touch
  // share the edge: a rectangle of no width (or no height), which is empty
  // but not null.
  ScreenRect intersection(const ScreenRect& o) const {
    if (isNull() || o.isNull() || !isNumeric() || !o.isNumeric()) return null();
    const ScreenRect a = standardized(), b = o.standardized();
    const double left = a.x > b.x ? a.x : b.x, bottom = a.y > b.y ? a.y : b.y;
    const double right = a.maxX() < b.maxX() ? a.maxX() : b.maxX();
    const double top = a.maxY() < b.maxY() ? a.maxY() : b.maxY();
    if (!(right >= left && top >= bottom)) return null();
    return {left, bottom, right - left, top - bottom};
  }

  bool operator==(const ScreenRect&) const = default;

 private:
  bool isNumeric() const { return x == x && y == y && width == width && height == height; }
};

}  // namespace platform
