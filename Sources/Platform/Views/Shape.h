#pragma once
// Shapes and the styles that fill or stroke them.

#include <cstdint>
#include <variant>
#include <vector>

#include "Platform/Views/Color.h"
#include "Platform/Views/Geometry.h"
#include "Platform/Views/Path.h"

namespace platform::views {

class View;

enum class CornerStyle : std::uint8_t { circular, continuous };

struct GradientStop {
  Color color;
  double location = 0;
  bool operator==(const GradientStop&) const = default;
};

struct LinearGradient {
  std::vector<GradientStop> stops;
  UnitPoint startPoint = UnitPoint::top;
  UnitPoint endPoint = UnitPoint::bottom;

  // Evenly spaced colours.
  LinearGradient(std::vector<Color> colors, UnitPoint start, UnitPoint end);
  LinearGradient(std::vector<GradientStop> s, UnitPoint start, UnitPoint end)
      : stops(std::move(s)), startPoint(start), endPoint(end) {}
  bool operator==(const LinearGradient&) const = default;
};

// What paints a shape: a colour or a gradient.
class Fill {
 public:
  Fill(Color c) : value_(c) {}                      // NOLINT: a colour is a fill
  Fill(LinearGradient g) : value_(std::move(g)) {}  // NOLINT: so is a gradient
  Fill(SemanticColor c) : value_(Color(c)) {}       // NOLINT
  const std::variant<Color, LinearGradient>& value() const { return value_; }
  bool operator==(const Fill&) const = default;

 private:
  std::variant<Color, LinearGradient> value_;
};

struct Shape {
  enum class Kind : std::uint8_t { rectangle, roundedRectangle, capsule, circle, ellipse };
  Kind kind = Kind::rectangle;
  double cornerRadius = 0;
  CornerStyle style = CornerStyle::circular;

  // The outline of the shape in `r`; a circle is inscribed, centred.
  Path path(Rect r) const;

  View fill(Fill f) const;
  // A line centred on the outline.
  View stroke(Fill f, double lineWidth = 1) const;
  // A line drawn inside the outline, so nothing spills over the frame.
  View strokeBorder(Fill f, double lineWidth = 1) const;
  operator View() const;  // NOLINT: a bare shape fills with the foreground colour
  bool operator==(const Shape&) const = default;
};

inline Shape Rectangle() { return {Shape::Kind::rectangle}; }
inline Shape RoundedRectangle(double cornerRadius, CornerStyle style = CornerStyle::circular) {
  return {Shape::Kind::roundedRectangle, cornerRadius, style};
}
inline Shape Capsule() { return {Shape::Kind::capsule}; }
inline Shape Circle() { return {Shape::Kind::circle}; }
inline Shape Ellipse() { return {Shape::Kind::ellipse}; }

}  // namespace platform::views
