#pragma once
// The rectangle arithmetic of the window actions: which screen holds a
// window, and where each action puts it. All rectangles are in one
// coordinate space of the caller's choosing; a rectangle with a negative
// size is read as its standardised form, and nothing is rounded.

#include <optional>
#include <vector>

#include "Platform/Foundation/ScreenGeometry.h"
#include "PommelboxCore/Pro/WindowAction.h"

namespace pommelbox::WindowLayout {

// The screen that shares the largest area with the window, the earlier one
// on a tie; 0 when no screen shares any area with it, or there is none.
int screenIndex(const platform::ScreenRect& window, const std::vector<platform::ScreenRect>& screens);

// Where the action puts the window that lies on screens[currentIndex]:
//   leftHalf, rightHalf  that half of the screen
//   fill                 the screen
//   center               the window's size, at most the screen's, centred
//   nextScreen           the next screen (the last wraps to the first), at
//                        the same offset from its minimum corner, moved
//                        back inside where it would stick out
// None for an index outside the list, and for nextScreen with one screen.
std::optional<platform::ScreenRect> target(WindowAction action, const platform::ScreenRect& window,
                                           const std::vector<platform::ScreenRect>& screens, int currentIndex);

}  // namespace pommelbox::WindowLayout
