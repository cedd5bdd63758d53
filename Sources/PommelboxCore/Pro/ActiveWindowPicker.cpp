/*
 * Scans the front-to-back window list once and returns the bounds of the first window that passes
 * the owner, layer, opacity and size tests, or none.
 */
#include "PommelboxCore/Pro/ActiveWindowPicker.h"

namespace pommelbox::ActiveWindowPicker {

std::optional<platform::ScreenRect> frame(std::int32_t frontPID, const std::vector<VisibleWindow>& windows,
                                          double minimumSide) {
  for (const VisibleWindow& window : windows) {
    // The opacity test is written negated, so a NaN alpha also skips the window.
    if (window.pid != frontPID || window.layer != 0 || !(window.alpha > 0.05)) continue;
    // Size is judged on the standardized rectangle, so a negative width or height still measures,
    // but the bounds are returned as listed.
    const platform::ScreenRect size = window.bounds.standardized();
    if (size.width >= minimumSide && size.height >= minimumSide) return window.bounds;
  }
  return std::nullopt;
}

}  // namespace pommelbox::ActiveWindowPicker
