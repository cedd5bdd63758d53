/*
 * Builds a path's element list through chainable methods, each appending MoveTo, LineTo, CurveTo
 * or Close and returning the path. Quadratic curves, rounded corners and ellipses are all
 * converted to cubic Béziers, so the list only ever holds those four element kinds.
 */
#include "Platform/Views/Path.h"

#include <algorithm>

namespace platform::views {
namespace {
// Control-point distance that makes a cubic Bézier follow a quarter circle.
constexpr double kappa = 0.5522847498;
}  // namespace

Path& Path::moveTo(Point p) {
  elements_.emplace_back(MoveTo{p});
  return *this;
}
Path& Path::lineTo(Point p) {
  elements_.emplace_back(LineTo{p});
  return *this;
}
Path& Path::curveTo(Point c1, Point c2, Point to) {
  elements_.emplace_back(CurveTo{c1, c2, to});
  return *this;
}
// The current point is found by scanning back to the nearest MoveTo, LineTo or CurveTo, skipping
// Close. On a path with none of these, `from` stays at the origin.
Path& Path::quadTo(Point control, Point to) {
  Point from{};
  for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
    if (auto* m = std::get_if<MoveTo>(&*it)) {
      from = m->to;
      break;
    }
    if (auto* l = std::get_if<LineTo>(&*it)) {
      from = l->to;
      break;
    }
    if (auto* c = std::get_if<CurveTo>(&*it)) {
      from = c->to;
      break;
    }
  }
  // Each cubic control point lies two thirds of the way from an end point toward the quadratic
  // control. For example, from (0,0) with control (3,3) to (6,0), this gives c1 = (2,2) and c2 =
  // (4,2).
  const Point c1{from.x + 2.0 / 3.0 * (control.x - from.x), from.y + 2.0 / 3.0 * (control.y - from.y)};
  const Point c2{to.x + 2.0 / 3.0 * (control.x - to.x), to.y + 2.0 / 3.0 * (control.y - to.y)};
  return curveTo(c1, c2, to);
}
Path& Path::close() {
  elements_.emplace_back(Close{});
  return *this;
}
Path& Path::addRect(Rect r) {
  return moveTo({r.x, r.y}).lineTo({r.maxX(), r.y}).lineTo({r.maxX(), r.maxY()}).lineTo({r.x, r.maxY()}).close();
}
Path& Path::addRoundedRect(Rect r, double radius, bool continuous) {
  // The radius is clamped to [0, half the shorter side]. For example, a 100×40 rect with radius 30
  // gets k = 20. The `!(k > 0)` test also sends a NaN radius to the plain rectangle.
  const double half = std::min(r.width, r.height) / 2;
  double k = std::min(std::max(radius, 0.0), half);
  if (!(k > 0)) return addRect(r);
  // `c` is how far each control point sits from the corner: k·(1−kappa), about 0.448k.
  double c = k * (1 - kappa);
  if (continuous) {
    // The continuous style uses a larger radius (still capped at half) with relatively closer
    // controls. For radius 10, circular gives k = 10 and c ≈ 4.48, while continuous gives k = 12.8
    // and c ≈ 4.61.
    k = std::min(k * 1.28, half);
    c = k * 0.36;
  }
  // The outline starts on the top edge just past the top-left corner and goes clockwise in y-down
  // coordinates. It ends with the top-left corner curve, which returns to the start.
  moveTo({r.x + k, r.y});
  lineTo({r.maxX() - k, r.y});
  curveTo({r.maxX() - c, r.y}, {r.maxX(), r.y + c}, {r.maxX(), r.y + k});
  lineTo({r.maxX(), r.maxY() - k});
  curveTo({r.maxX(), r.maxY() - c}, {r.maxX() - c, r.maxY()}, {r.maxX() - k, r.maxY()});
  lineTo({r.x + k, r.maxY()});
  curveTo({r.x + c, r.maxY()}, {r.x, r.maxY() - c}, {r.x, r.maxY() - k});
  lineTo({r.x, r.y + k});
  curveTo({r.x, r.y + c}, {r.x + c, r.y}, {r.x + k, r.y});
  return close();
}
Path& Path::addEllipse(Rect r) {
  // The ellipse is four cubic quarter arcs starting at the right-hand midpoint. Their controls are
  // offset by kappa times each radius.
  const double rx = r.width / 2, ry = r.height / 2, cx = r.midX(), cy = r.midY();
  const double ox = rx * kappa, oy = ry * kappa;
  moveTo({cx + rx, cy});
  curveTo({cx + rx, cy + oy}, {cx + ox, cy + ry}, {cx, cy + ry});
  curveTo({cx - ox, cy + ry}, {cx - rx, cy + oy}, {cx - rx, cy});
  curveTo({cx - rx, cy - oy}, {cx - ox, cy - ry}, {cx, cy - ry});
  curveTo({cx + ox, cy - ry}, {cx + rx, cy - oy}, {cx + rx, cy});
  return close();
}
Path& Path::addLines(const std::vector<Point>& points) {
  // The first point starts a new subpath and each later point adds a line to it. An empty vector
  // appends nothing, and the polyline is left open.
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i == 0)
      moveTo(points[i]);
    else
      lineTo(points[i]);
  }
  return *this;
}

}  // namespace platform::views
