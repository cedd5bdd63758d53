#pragma once
// Points, sizes and rectangles, written once for every coordinate space the
// platform has: each space is a tag type (the screens' space, a view's), so
// a rectangle of one space is never taken for one of another, and each
// names its own types (ScreenGeometry.h, Views/Geometry.h). Which way y
// grows is the space's; nothing here depends on it.

#include <limits>

namespace platform {

template <class Space>
struct BasicPoint {
  double x = 0;
  double y = 0;
  bool operator==(const BasicPoint&) const = default;
};

template <class Space>
struct BasicSize {
  double width = 0;
  double height = 0;
  bool operator==(const BasicSize&) const = default;
};

template <class Space>
struct BasicRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  double minX() const { return x; }
  double minY() const { return y; }
  double maxX() const { return x + width; }
  double maxY() const { return y + height; }
  double midX() const { return x + width / 2; }
  double midY() const { return y + height / 2; }
  BasicSize<Space> size() const { return {width, height}; }
  // Half-open: the edges at maxX and maxY lie outside.
  bool contains(BasicPoint<Space> p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
  // The rectangle grown by `dx` on both sides along x and by `dy` on both
  // sides along y (negative values shrink it).
  BasicRect outset(double dx, double dy) const { return {x - dx, y - dy, width + 2 * dx, height + 2 * dy}; }
  // The smallest rectangle holding both.
  BasicRect united(const BasicRect& o) const {
    const double left = o.x < x ? o.x : x, low = o.y < y ? o.y : y;
    const double right = o.maxX() > maxX() ? o.maxX() : maxX(), high = o.maxY() > maxY() ? o.maxY() : maxY();
    return {left, low, right - left, high - low};
  }

  // Standardising, null and empty rectangles, for the arithmetic that must
  // take any rectangle it is given. None of them rounds.

  // The same area with a width and height that are not negative.
  BasicRect standardized() const {
    BasicRect r = *this;
    if (r.width < 0) r = {r.x + r.width, r.y, -r.width, r.height};
    if (r.height < 0) r = {r.x, r.y + r.height, r.width, -r.height};
    return r;
  }
  // The rectangle that stands for "nowhere": what the intersection of two
  // rectangles with no point in common gives.
  static BasicRect null() {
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
  BasicRect intersection(const BasicRect& o) const {
    if (isNull() || o.isNull() || !isNumeric() || !o.isNumeric()) return null();
    const BasicRect a = standardized(), b = o.standardized();
    const double left = a.x > b.x ? a.x : b.x, low = a.y > b.y ? a.y : b.y;
    const double right = a.maxX() < b.maxX() ? a.maxX() : b.maxX();
    const double high = a.maxY() < b.maxY() ? a.maxY() : b.maxY();
    if (!(right >= left && high >= low)) return null();
    return {left, low, right - left, high - low};
  }

  bool operator==(const BasicRect&) const = default;

 private:
  bool isNumeric() const { return x == x && y == y && width == width && height == height; }
};

}  // namespace platform
