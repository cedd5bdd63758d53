#pragma once
// The shape of focus dimming on one screen: the whole screen darkened but
// for a hole over the active window, and the bounds of the dim level.

#include <optional>
#include <variant>

#include "Platform/Foundation/ScreenGeometry.h"

namespace pommelbox {

struct FocusShape {
  // Dim the screen except this rectangle.
  struct Hole {
    platform::ScreenRect rect;
    bool operator==(const Hole&) const = default;
  };
  // Draw no dimming on this screen.
  struct None {
    bool operator==(const None&) const = default;
  };
  // Dim the whole screen.
  struct Full {
    bool operator==(const Full&) const = default;
  };
  std::variant<Hole, None, Full> value;

  bool operator==(const FocusShape&) const = default;
};

namespace FocusGeometry {

// What clampDim gives for a level that is no number.
inline constexpr double defaultDim = 0.5;

// No window, or an empty one: none. A window that shares no area with the
// screen (it lies on another one): full. Otherwise a hole where they meet.
FocusShape shape(const std::optional<platform::ScreenRect>& window, const platform::ScreenRect& screen);
// The rectangle of that hole; none when the shape is no hole.
std::optional<platform::ScreenRect> hole(const std::optional<platform::ScreenRect>& window,
                                         const platform::ScreenRect& screen);
// NaN and infinite levels give defaultDim; others are clamped to 0.1…0.8.
double clampDim(double value);

}  // namespace FocusGeometry

}  // namespace pommelbox
