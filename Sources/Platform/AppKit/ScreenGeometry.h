#pragma once
// Points and rectangles in the global screen space of the application
// framework: points, origin at the bottom-left corner of the primary screen,
// y growing upwards. (Views lay out top-down in their own space; these are
// not those.)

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
  bool operator==(const ScreenRect&) const = default;
};

}  // namespace platform
