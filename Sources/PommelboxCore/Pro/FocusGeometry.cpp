/*
 * Decides per screen whether focus dimming draws nothing, the whole screen, or a dim with a hole
 * over the active window, and keeps the dim level in range.
 */
#include "PommelboxCore/Pro/FocusGeometry.h"

#include <algorithm>
#include <cmath>

namespace pommelbox::FocusGeometry {

std::optional<platform::ScreenRect> hole(const std::optional<platform::ScreenRect>& window,
                                         const platform::ScreenRect& screen) {
  if (!window || window->isEmpty()) return std::nullopt;
  // Example: screen 0,0 1440×900 and window 1300,100 400×300 give the hole 1300,100 140×300.
  const platform::ScreenRect common = screen.intersection(*window);
  if (common.isEmpty()) return std::nullopt;
  return common;
}

FocusShape shape(const std::optional<platform::ScreenRect>& window, const platform::ScreenRect& screen) {
  if (!window || window->isEmpty()) return {FocusShape::None{}};
  // Full is reached only when the window is non-empty but shares no area with this screen.
  if (const std::optional<platform::ScreenRect> rect = hole(window, screen)) return {FocusShape::Hole{*rect}};
  return {FocusShape::Full{}};
}

double clampDim(double value) {
  // std::clamp would pass NaN through unchanged and send infinities to a bound; both take the
  // default instead.
  if (!std::isfinite(value)) return defaultDim;
  return std::clamp(value, 0.1, 0.8);
}

}  // namespace pommelbox::FocusGeometry
