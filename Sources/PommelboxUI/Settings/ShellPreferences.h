#pragma once
// The shell's own preferences and the system settings it reaches: whether
// the menu bar shows the current source's label, whether the first-run
// onboarding is completed, launch at login, and the two permission
// requests with their System Settings pages. The General pane, the
// onboarding and the status menu read and change them here. The windows
// module owns it (AppWindowsFeature).
//
// Each setter keeps a published field and its stored preference in step,
// or passes a request on to the system; every change is announced on
// objectWillChange() before the setter returns.
//
// Main thread only; nothing is locked.

#include <memory>

#include "Platform/Foundation/Passkey.h"
#include "Platform/Foundation/Published.h"
#include "PommelboxUI/Shared/LoginItemStatus.h"
#include "PommelboxUI/Style/Rows.h"

namespace pommelbox {

class AppPreferences;
class LoginItemControlling;
class SystemSettingsOpening;

class ShellPreferences final : public platform::ObservableObject {
 public:
  struct Dependencies {
    std::shared_ptr<LoginItemControlling> loginItem;
    // Input Monitoring and Accessibility, and the System Settings pages.
    std::shared_ptr<SystemSettingsOpening> permissions;
    // The label switch and the onboarding flag.
    std::shared_ptr<AppPreferences> preferences;
  };

  // Reads the preferences; asks the system nothing. Throws
  // std::invalid_argument when a dependency is missing.
  static std::shared_ptr<ShellPreferences> create(Dependencies dependencies);
  ShellPreferences(platform::Passkey<ShellPreferences>, Dependencies dependencies);

  bool showSourceLabel() const { return showSourceLabel_.get(); }
  bool onboardingCompleted() const { return onboardingCompleted_.get(); }
  // Disabled until readLaunchStatus() asks the system.
  LoginItemStatus launchStatus() const { return launchStatus_.get(); }

  void setShowSourceLabel(bool show);
  void markOnboardingCompleted();
  void resetOnboarding();
  // What the system reports of the login item now.
  void readLaunchStatus();
  // The published status is what the system reports afterwards, never the
  // value asked for; a refusal is dropped.
  void setLaunchAtLogin(bool enabled);

  // The system's prompt, then the System Settings page.
  void requestAccessibilityAccess();
  void requestInputMonitoringAccess();
  void openInputMonitoringSettings();
  void openAccessibilitySettings();
  void openLoginItemsSettings();
  // The panes' buttons that open the two permission pages; they hold the
  // preferences weakly, so that a view outliving them does nothing.
  static PrivacyPanes privacyPanes(const std::shared_ptr<ShellPreferences>& shell);

 private:
  platform::Published<bool> showSourceLabel_{this, true};
  platform::Published<bool> onboardingCompleted_{this, false};
  platform::Published<LoginItemStatus> launchStatus_{this, LoginItemStatus::disabled};

  std::shared_ptr<LoginItemControlling> loginItem_;
  std::shared_ptr<SystemSettingsOpening> permissions_;
  std::shared_ptr<AppPreferences> preferences_;
};

}  // namespace pommelbox
