#pragma once
// The Pointer pane of the settings window: the scroll direction of mice and
// of trackpads, each on its own, and the mouse's back and forward buttons.
// A view of the tool-features controller; the mouse buttons' card is the
// view their module makes in the pane's slot (PaneParts.h). The pane keeps
// nothing of its own.
//
// Main thread only.

#include <functional>
#include <memory>
#include <optional>

#include "Platform/Views/View.h"
#include "PommelboxUI/Features/PaneParts.h"
#include "PommelboxUI/Style/Rows.h"

namespace pommelbox {

class ProController;

struct PointerPaneContent {
  std::shared_ptr<ProController> pro;
  // None: the mouse-buttons card is left out.
  std::optional<platform::views::View> mouseButtonsCard;
};

// What another feature fills of the pane: the mouse buttons' card, made
// over where a missing permission is given.
struct PointerPaneSlots {
  static constexpr PaneSlot<platform::views::View, PrivacyPanes> mouseButtonsCard{"pointer.mouseButtons"};
};

platform::views::View PointerPane(PointerPaneContent content);

// The width of the device titles, so that both pickers start at one place
// whatever the language.
inline constexpr double pointerDeviceTitleWidth = 80;

}  // namespace pommelbox
