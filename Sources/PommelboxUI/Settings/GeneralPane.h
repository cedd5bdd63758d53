#pragma once
// The General pane: the update banner, the engine's status with a way to
// the System Settings page of a missing permission, the basic switches
// (open at login, the source label in the menu bar, then the update
// check's automatic checks) and a button that runs the onboarding again.
// It keeps nothing of its own: it shows the values it is given (read from
// the switching model and the shell's preferences at every rebuild) and the
// update check's views, and every control calls one of the actions it is
// given.

#include <functional>
#include <optional>

#include "Platform/Views/Binding.h"
#include "Platform/Views/View.h"
#include "PommelboxUI/Features/PaneParts.h"
#include "PommelboxUI/Shared/LoginItemStatus.h"
#include "PommelboxUI/StatusMenu/StatusLine.h"
#include "PommelboxUI/Style/Rows.h"

namespace pommelbox {

struct GeneralPaneContent {
  StatusLine status = StatusLine::ok;
  // Decides whether the open-at-login switch can be used and whether the
  // approval note shows; the switch itself reads `launchAtLogin`.
  LoginItemStatus launch = LoginItemStatus::disabled;
  platform::views::Binding<bool> launchAtLogin;
  platform::views::Binding<bool> showSourceLabel;
  // The missing permission's button opens the Input Monitoring page too.
  PrivacyPanes privacyPanes;
  std::function<void()> openLoginItems;
  std::function<void()> runOnboardingAgain;
  // The update check's: the banner above the status, and the automatic-check
  // row below the switches; none: left out.
  std::optional<platform::views::View> updateBanner;
  std::optional<platform::views::View> updateAutoCheck;
};

// What another feature shows in the pane.
struct GeneralPaneSlots {
  static constexpr PaneSlot<platform::views::View> updateBanner{"general.updateBanner"};
  static constexpr PaneSlot<platform::views::View> updateAutoCheck{"general.updateAutoCheck"};
};

platform::views::View GeneralPane(const GeneralPaneContent& content);

}  // namespace pommelbox
