#pragma once
// The app's main menu. A menu-bar app shows no menu bar of its own, but its
// windows' text fields get the usual editing keys (undo, cut, copy, paste,
// select all) only through the Edit menu's items and their standard actions.
// Its texts are the system's own, in English as the system names them.

#include "Platform/AppKit/Menu.h"

namespace pommelbox::EditMenu {

// Two items: the application menu's slot (untitled, with an empty submenu),
// then the "Edit" menu: Undo, Redo, a separator, Cut, Copy, Paste, Select All.
platform::Menu make();

}  // namespace pommelbox::EditMenu
