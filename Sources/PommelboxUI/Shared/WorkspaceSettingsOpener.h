/*
 * Declares the SystemSettingsOpening that reaches the privacy pages by URL through the workspace
 * and answers permission questions through the core's checks. Its four dependencies arrive
 * together in one struct and are held for the object's lifetime. The platform classes are only
 * forward-declared here.
 */
#pragma once
// The privacy permissions through the core's permission checks, and the
// System Settings pages through the workspace and the login item.

#include <memory>

#include "PommelboxUI/Shared/SystemSettingsOpening.h"

namespace platform {
class Accessibility;
class EventSystem;
class LoginItem;
class Workspace;
}  // namespace platform

namespace pommelbox {

class WorkspaceSettingsOpener final : public SystemSettingsOpening {
 public:
  // The URLs that openInputMonitoring and openAccessibility hand to the workspace's open.
  static constexpr const char* inputMonitoringURL =
      "x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent";
  static constexpr const char* accessibilityURL =
      "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";

  // Shared ownership keeps every dependency alive for as long as this opener is alive.
  struct Dependencies {
    std::shared_ptr<platform::EventSystem> events;
    std::shared_ptr<platform::Accessibility> accessibility;
    std::shared_ptr<platform::Workspace> workspace;
    std::shared_ptr<platform::LoginItem> loginItem;
  };
  explicit WorkspaceSettingsOpener(Dependencies dependencies);

  void requestInputMonitoring() override;
  void openInputMonitoring() override;
  bool inputMonitoringGranted() const override;
  bool accessibilityGranted() const override;
  void requestAccessibility() override;
  void openAccessibility() override;
  void openLoginItems() override;

 private:
  Dependencies dependencies_;
};

}  // namespace pommelbox
