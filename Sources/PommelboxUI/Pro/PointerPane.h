#pragma once
// The Pointer pane of the settings window: the scroll direction of mice and
// of trackpads, each on its own, and the mouse's back and forward buttons.
// A view of the tool-features controller and the mouse-buttons setting; the
// pane keeps nothing of its own.
//
// Main thread only.

#include <functional>
#include <memory>

#include "Platform/Views/View.h"
#include "PommelboxUI/Features/PaneParts.h"
#include "PommelboxUI/Style/Rows.h"

namespace pommelbox {

class MouseButtonsSetting;
class ProController;

struct PointerPaneContent {
  std::shared_ptr<ProController> pro;
  // None: the mouse-buttons card is left out.
  std::shared_ptr<MouseButtonsSetting> mouseButtons;
  // Where a missing permission is given.
  PrivacyPanes privacyPanes;
};

// What another feature fills of the pane: the mouse buttons' setting, whose
// card the pane makes.
struct PointerPaneSlots {
  static constexpr PaneSlot<std::shared_ptr<MouseButtonsSetting>> mouseButtons{"pointer.mouseButtons"};
};

platform::views::View PointerPane(PointerPaneContent content);

// The width of the device titles, so that both pickers start at one place
// whatever the language.
inline constexpr double pointerDeviceTitleWidth = 80;

}  // namespace pommelbox
