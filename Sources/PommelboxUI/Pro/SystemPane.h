#pragma once
// The System pane of the settings window: how long the Mac is kept awake
// and, while a session runs, whether the display and a closed lid may still
// let it sleep. A view of the tool-features controller's keep-awake state;
// the pane keeps nothing of its own.
//
// Main thread only.

#include <memory>

#include "Platform/Views/View.h"

namespace pommelbox {

class ProController;

platform::views::View SystemPane(std::shared_ptr<ProController> pro);

}  // namespace pommelbox
