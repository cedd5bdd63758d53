#pragma once
// Immediate-mode drawing for Canvas views. Colours resolve in the canvas's
// environment (colour scheme, accent).

#include <string>

#include "Platform/Views/Color.h"
#include "Platform/Views/Environment.h"
#include "Platform/Views/Font.h"
#include "Platform/Views/Path.h"
#include "Platform/Views/Shape.h"

namespace platform::views {

namespace detail {
struct Painter;
}

class GraphicsContext {
 public:
  void fill(const Path& path, const Fill& fill);
  void stroke(const Path& path, const Fill& fill, double lineWidth = 1);
  // Draws one line of text with its top-left corner at `at`.
  void drawText(const std::string& text, Point at, Font font, Color color = Color::label);
  Size measureText(const std::string& text, Font font) const;
  // Multiplies the alpha of everything drawn afterwards.
  void setOpacity(double opacity) { opacity_ = opacity; }
  double opacity() const { return opacity_; }

  // Transforms and clipping for everything drawn afterwards, as the
  // platform's context offers them; a layer keeps them to what it draws.
  void translateBy(double x, double y);
  void scaleBy(double x, double y);
  void rotate(double radians);  // clockwise on screen, y growing downwards
  void clip(const Path& path);
  // Runs `draw` with the current transform, clip and opacity, and restores
  // them afterwards.
  template <class F>
  void drawLayer(F&& draw) {
    const double saved = opacity_;
    save();
    draw(*this);
    restore();
    opacity_ = saved;
  }

  // Drawing happens in the canvas's own coordinates: (0, 0) is its top-left.
  GraphicsContext(detail::Painter& painter, const Environment& environment)
      : painter_(painter), environment_(environment) {}
  const Environment& environment() const { return environment_; }

 private:
  void save();
  void restore();
  detail::Painter& painter_;
  const Environment& environment_;
  double opacity_ = 1;
};

}  // namespace platform::views
