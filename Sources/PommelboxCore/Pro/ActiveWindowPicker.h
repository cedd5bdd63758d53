#pragma once
// The frontmost application's main window, picked from the on-screen window
// list that focus dimming reads several times a second.

#include <cstdint>
#include <optional>
#include <vector>

#include "Platform/Foundation/ScreenGeometry.h"

namespace pommelbox {

// One entry of the on-screen window list.
struct VisibleWindow {
  std::int32_t pid = 0;  // the owner's process id
  int layer = 0;         // 0 is the normal application layer
  double alpha = 1;      // opacity, 0 to 1
  platform::ScreenRect bounds;
  bool operator==(const VisibleWindow&) const = default;
};

namespace ActiveWindowPicker {

// The bounds of the first window of the list (which runs front to back)
// that belongs to `frontPID`, lies on layer 0, has an alpha above 0.05 and a
// width and height of at least `minimumSide`; so menus, panels of other
// layers, invisible windows and slivers are passed over. None when no
// window qualifies.
std::optional<platform::ScreenRect> frame(std::int32_t frontPID, const std::vector<VisibleWindow>& windows,
                                          double minimumSide);

}  // namespace ActiveWindowPicker

}  // namespace pommelbox
