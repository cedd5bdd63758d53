/*
 * Connects the shell's switches to the stored preferences and the system. The constructor copies
 * the stored label and onboarding values into published fields, while the launch status stays
 * disabled until readLaunchStatus() is called. Each setter writes its published field first, which
 * announces the change, and then the preference. The permission methods pass straight through to
 * the system-settings dependency. privacyPanes() hands out button actions that reach the object
 * only while it still exists.
 */
#include "PommelboxUI/Settings/ShellPreferences.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "PommelboxUI/Settings/AppPreferences.h"
#include "PommelboxUI/Settings/LoginItemControlling.h"
#include "PommelboxUI/Shared/SystemSettingsOpening.h"

namespace pommelbox {

std::shared_ptr<ShellPreferences> ShellPreferences::create(Dependencies dependencies) {
  // All three dependencies are dereferenced without checks later, so a missing one is refused
  // here, before any object exists.
  if (!dependencies.loginItem || !dependencies.permissions || !dependencies.preferences)
    throw std::invalid_argument("ShellPreferences needs its login item, permissions and preferences");
  return std::make_shared<ShellPreferences>(platform::Passkey<ShellPreferences>{}, std::move(dependencies));
}

ShellPreferences::ShellPreferences(platform::Passkey<ShellPreferences>, Dependencies d)
    : loginItem_(std::move(d.loginItem)),
      permissions_(std::move(d.permissions)),
      preferences_(std::move(d.preferences)) {
  // The system is not asked here: launchStatus_ keeps its disabled default until
  // readLaunchStatus().
  showSourceLabel_.set(preferences_->showCurrentSourceLabel());
  onboardingCompleted_.set(preferences_->onboardingCompleted());
}

void ShellPreferences::setShowSourceLabel(bool show) {
  // The published field changes before the stored preference, so observers are told before the
  // value is written through.
  showSourceLabel_.set(show);
  preferences_->showCurrentSourceLabel.set(show);
}

void ShellPreferences::markOnboardingCompleted() {
  onboardingCompleted_.set(true);
  preferences_->onboardingCompleted.set(true);
}

void ShellPreferences::resetOnboarding() {
  onboardingCompleted_.set(false);
  preferences_->onboardingCompleted.set(false);
}

void ShellPreferences::readLaunchStatus() { launchStatus_.set(loginItem_->status()); }

void ShellPreferences::setLaunchAtLogin(bool enabled) {
  try {
    // Only exceptions derived from std::exception are caught, and they are dropped.
    loginItem_->setEnabled(enabled);
  } catch (const std::exception&) {
    // The status read below shows what the system made of the request.
  }
  // The status is read in both cases, so the published value follows the system rather than the
  // request.
  readLaunchStatus();
}

void ShellPreferences::requestAccessibilityAccess() {
  // The system's prompt comes first, then the page where the user can grant the permission.
  permissions_->requestAccessibility();
  permissions_->openAccessibility();
}

void ShellPreferences::requestInputMonitoringAccess() {
  permissions_->requestInputMonitoring();
  permissions_->openInputMonitoring();
}

void ShellPreferences::openInputMonitoringSettings() { permissions_->openInputMonitoring(); }

void ShellPreferences::openAccessibilitySettings() { permissions_->openAccessibility(); }

void ShellPreferences::openLoginItemsSettings() { permissions_->openLoginItems(); }

PrivacyPanes ShellPreferences::privacyPanes(const std::shared_ptr<ShellPreferences>& shell) {
  return {.openAccessibility =
              [weak = std::weak_ptr<ShellPreferences>(shell)] {
                // Once the preferences are gone, the button does nothing.
                if (const auto s = weak.lock()) s->openAccessibilitySettings();
              },
          .openInputMonitoring =
              [weak = std::weak_ptr<ShellPreferences>(shell)] {
                if (const auto s = weak.lock()) s->openInputMonitoringSettings();
              }};
}

}  // namespace pommelbox
