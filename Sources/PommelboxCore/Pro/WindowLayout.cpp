/*
 * Finds the screen a window mostly lies on and computes where each window action puts the window,
 * on that screen or on the next one. The index that screenIndex returns is the kind of value
 * target takes as currentIndex.
 */
#include "PommelboxCore/Pro/WindowLayout.h"

#include <algorithm>

namespace pommelbox::WindowLayout {

using platform::ScreenRect;

int screenIndex(const ScreenRect& window, const std::vector<ScreenRect>& screens) {
  int best = 0;
  // bestArea starts at 0 and the comparison is strict, so an overlap of zero area never wins and
  // the earlier screen keeps a tie: two overlaps of 200 each give index 0.
  double bestArea = 0;
  for (std::size_t i = 0; i < screens.size(); ++i) {
    const ScreenRect common = screens[i].intersection(window);
    if (common.isNull()) continue;
    const double area = common.width * common.height;
    if (area > bestArea) {
      bestArea = area;
      best = static_cast<int>(i);
    }
  }
  return best;
}

std::optional<ScreenRect> target(WindowAction action, const ScreenRect& window, const std::vector<ScreenRect>& screens,
                                 int currentIndex) {
  if (currentIndex < 0 || static_cast<std::size_t>(currentIndex) >= screens.size()) return std::nullopt;
  // Both rectangles are standardised first, so minX and midX below read a negative-size rectangle
  // the same as its positive form.
  const ScreenRect s = screens[static_cast<std::size_t>(currentIndex)].standardized();
  const ScreenRect w = window.standardized();
  switch (action) {
    case WindowAction::leftHalf: return ScreenRect{s.minX(), s.minY(), s.width * 0.5, s.height};
    // The right half starts at the midpoint: a screen at x 0 with width 1440 gives x 720 and width
    // 720.
    case WindowAction::rightHalf: return ScreenRect{s.midX(), s.minY(), s.width * 0.5, s.height};
    case WindowAction::fill: return s;
    case WindowAction::center: {
      const double width = std::min(s.width, w.width), height = std::min(s.height, w.height);
      return ScreenRect{s.midX() - width * 0.5, s.midY() - height * 0.5, width, height};
    }
    case WindowAction::nextScreen: {
      if (screens.size() < 2) return std::nullopt;
      const ScreenRect n = screens[(static_cast<std::size_t>(currentIndex) + 1) % screens.size()].standardized();
      const double width = std::min(n.width, w.width), height = std::min(n.height, w.height);
      // Keeps the window's offset from the current screen's minimum corner: a window 100 right of
      // screen 0's left edge lands 100 right of the next screen's left edge.
      const double x = n.minX() + (w.minX() - s.minX()), y = n.minY() + (w.minY() - s.minY());
      // Clamps x to the range minX to maxX - width, and the same for y; since width is already at
      // most the screen's, the window fits. On a next screen at x 1440 with width 1920, a 600-wide
      // window at x 3000 moves back to 2760.
      return ScreenRect{std::min(n.maxX() - width, std::max(n.minX(), x)),
                        std::min(n.maxY() - height, std::max(n.minY(), y)), width, height};
    }
  }
  // Reached only for an action value outside the listed enumerators.
  return std::nullopt;
}

}  // namespace pommelbox::WindowLayout
