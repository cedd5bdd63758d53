#pragma once
// The Finder pane of the settings window: the Finder extension's menu items
// switched on and off (the controller stores the choice and writes the file
// the extension reads), and the way to the system's Extensions settings,
// where the extension itself is enabled. The pane keeps nothing of its own.
//
// Main thread only.

#include <memory>

#include "Platform/Views/View.h"

namespace platform {
class Workspace;
}

namespace pommelbox {

class ProController;

// Where the system's settings show the extensions to enable.
inline constexpr const char* extensionsSettingsURL = "x-apple.systempreferences:com.apple.ExtensionsPreferences";

// `workspace` opens the Extensions settings; none: the button does nothing.
platform::views::View FinderPane(std::shared_ptr<ProController> pro, std::shared_ptr<platform::Workspace> workspace);

}  // namespace pommelbox
