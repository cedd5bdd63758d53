// The engine's master switch, the status-item label, launch at login, the
// onboarding flag and the permission requests: each keeps a published field
// and its preference in step, or passes a request on to the system.

#include <exception>

#include "PommelboxCore/Engine/EngineControlling.h"
#include "PommelboxUI/App/AppModel.h"
#include "PommelboxUI/App/LoginItemControlling.h"
#include "PommelboxUI/App/SystemSettingsOpening.h"
#include "PommelboxUI/Settings/AppPreferences.h"

namespace pommelbox {

void AppModel::setEngineEnabled(bool enabled) {
  engineEnabled_.set(enabled);
  preferences_->engineEnabled.set(enabled);
  if (enabled)
    engine_->start();
  else
    engine_->stop();
  refreshEngineState();
}

void AppModel::setShowSourceLabel(bool show) {
  showSourceLabel_.set(show);
  preferences_->showCurrentSourceLabel.set(show);
}

void AppModel::setLaunchAtLogin(bool enabled) {
  try {
    loginItem_->setEnabled(enabled);
  } catch (const std::exception&) {
    // The status read below shows what the system made of the request.
  }
  launchStatus_.set(loginItem_->status());
}

void AppModel::markOnboardingCompleted() {
  onboardingCompleted_.set(true);
  preferences_->onboardingCompleted.set(true);
}

void AppModel::resetOnboarding() {
  onboardingCompleted_.set(false);
  preferences_->onboardingCompleted.set(false);
}

bool AppModel::accessibilityGranted() const { return settings_->accessibilityGranted(); }

void AppModel::requestAccessibilityAccess() {
  settings_->requestAccessibility();
  settings_->openAccessibility();
}

void AppModel::requestInputMonitoringAccess() {
  settings_->requestInputMonitoring();
  settings_->openInputMonitoring();
}

void AppModel::openInputMonitoringSettings() { settings_->openInputMonitoring(); }

void AppModel::openAccessibilitySettings() { settings_->openAccessibility(); }

void AppModel::openLoginItemsSettings() { settings_->openLoginItems(); }

PrivacyPanes AppModel::privacyPanes(const std::shared_ptr<AppModel>& model) {
  return {.openAccessibility =
              [weak = std::weak_ptr<AppModel>(model)] {
                if (const auto m = weak.lock()) m->openAccessibilitySettings();
              },
          .openInputMonitoring =
              [weak = std::weak_ptr<AppModel>(model)] {
                if (const auto m = weak.lock()) m->openInputMonitoringSettings();
              }};
}

void AppModel::retryPermissionIfNeeded() {
  if (!engineEnabled_.get()) return;
  // A stopped engine is the user's or the start's business, a running one
  // needs no start; only a degraded one waits for a permission.
  if (engine_->state().kind == EngineState::Case::degraded) engine_->start();
  engine_->retryShortcutIfNeeded();
  refreshEngineState();
}

}  // namespace pommelbox
