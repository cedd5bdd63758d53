#pragma once
// The General pane: the update banner, the engine's status with a way to
// the System Settings page of a missing permission, the three basic
// switches (open at login, the source label in the menu bar, automatic
// update checks) and a button that runs the onboarding again. It keeps
// nothing of its own: it shows the values it is given (read from the
// switching model and the shell's preferences at every rebuild), and every
// control calls one of the actions it is given or the update controller.

#include <functional>
#include <memory>

#include "Platform/Views/Binding.h"
#include "Platform/Views/View.h"
#include "PommelboxUI/Shared/LoginItemStatus.h"
#include "PommelboxUI/StatusMenu/StatusLine.h"
#include "PommelboxUI/Style/Rows.h"

namespace pommelbox {

class UpdateController;

struct GeneralPaneContent {
  StatusLine status = StatusLine::ok;
  // Decides whether the open-at-login switch can be used and whether the
  // approval note shows; the switch itself reads `launchAtLogin`.
  LoginItemStatus launch = LoginItemStatus::disabled;
  platform::views::Binding<bool> launchAtLogin;
  platform::views::Binding<bool> showSourceLabel;
  // For the banner and the automatic-check row, which follow it themselves.
  std::shared_ptr<UpdateController> updates;
  // The missing permission's button opens the Input Monitoring page too.
  PrivacyPanes privacyPanes;
  std::function<void()> openLoginItems;
  std::function<void()> runOnboardingAgain;
};

platform::views::View GeneralPane(const GeneralPaneContent& content);

}  // namespace pommelbox
