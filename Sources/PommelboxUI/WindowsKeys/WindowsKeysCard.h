#pragma once
// The Windows-keys card of the Keyboard pane: the feature's switch, why it
// cannot run with the ways to the two permission pages, one checkbox per
// shortcut in its group, the Finder cut and quit-on-last-window options,
// the Hanja key, the apps where the shortcuts stay off, and notes on the
// feature's limits. Every value is the controller's; the card keeps only
// whether its two sections are open.
//
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Views/View.h"
#include "PommelboxUI/Style/Rows.h"

namespace platform {
class Workspace;
}

namespace pommelbox {

class WindowsKeysController;

struct WindowsKeysCardContent {
  std::shared_ptr<WindowsKeysController> windowsKeys;
  // Where a missing permission is given.
  PrivacyPanes privacyPanes;
  // Asks the user for an application: its bundle identifier, none when
  // cancelled.
  std::function<std::optional<std::string>()> pickApp;
  // Where installed applications are found, for their names; none: every
  // app shows as its identifier.
  std::shared_ptr<platform::Workspace> workspace;
};

platform::views::View WindowsKeysCard(WindowsKeysCardContent content);

// The name an excluded app is listed by: its installed bundle's file name
// without ".app", or the identifier when it is not installed.
std::string excludedAppName(const platform::Workspace* workspace, const std::string& bundleID);

// The width of the Hanja key's picker.
inline constexpr double hanjaKeyPickerWidth = 160;

}  // namespace pommelbox
