#pragma once
// A vector path for Canvas drawings and custom shapes.

#include <variant>
#include <vector>

#include "Platform/Views/Geometry.h"

namespace platform::views {

class Path {
 public:
  struct MoveTo {
    Point to;
  };
  struct LineTo {
    Point to;
  };
  struct CurveTo {
    Point control1, control2, to;
  };
  struct Close {};
  using Element = std::variant<MoveTo, LineTo, CurveTo, Close>;

  Path& moveTo(Point p);
  Path& lineTo(Point p);
  Path& curveTo(Point control1, Point control2, Point to);
  Path& quadTo(Point control, Point to);
  Path& close();
  Path& addRect(Rect r);
  // Corner radius clamped to half the shorter side. Continuous corners start
  // earlier and bend more gently than a quarter circle, as the platform draws
  // its continuous rounded rectangles.
  Path& addRoundedRect(Rect r, double radius, bool continuous = false);
  Path& addEllipse(Rect r);
  Path& addLines(const std::vector<Point>& points);

  static Path rect(Rect r) { return Path().addRect(r); }
  static Path roundedRect(Rect r, double radius, bool continuous = false) {
    return Path().addRoundedRect(r, radius, continuous);
  }
  static Path ellipse(Rect r) { return Path().addEllipse(r); }

  const std::vector<Element>& elements() const { return elements_; }
  bool isEmpty() const { return elements_.empty(); }

 private:
  std::vector<Element> elements_;
};

}  // namespace platform::views
