#pragma once
// The function-key card of the Keyboard pane: the switch between standard
// function keys and special keys, greyed out where the Mac's mode cannot be
// read, with a word when a change failed. It reads the mode again each time
// it comes on screen.
//
// Main thread only.

#include <memory>

#include "Platform/Views/View.h"

namespace pommelbox {

class FunctionKeysSetting;

platform::views::View FunctionKeysCard(std::shared_ptr<FunctionKeysSetting> setting);

}  // namespace pommelbox
