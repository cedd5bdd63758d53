#pragma once
// The mouse-buttons card of the Pointer pane: the switch for Back and
// Forward on the fourth and fifth buttons, and, while its tap waits for
// Accessibility, a word and the way to the permission.
//
// Main thread only.

#include <memory>

#include "Platform/Views/View.h"
#include "PommelboxUI/Style/Rows.h"

namespace pommelbox {

class MouseButtonsSetting;

platform::views::View MouseButtonsCard(std::shared_ptr<MouseButtonsSetting> setting, PrivacyPanes privacyPanes);

}  // namespace pommelbox
