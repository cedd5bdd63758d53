/*
 * Tests the settings the app model exposes: the engine switch, the label and onboarding flags,
 * launch at login, permission prompts, and the retry once a permission may have been granted. Each
 * test starts a model through the fixture, so the log holds only its own steps. Each test also
 * checks both the model's getters and the stored preferences, to show that a change is both
 * remembered and acted on.
 */
#include <gtest/gtest.h>

#include "PommelboxUI/App/AppModel.h"
#include "PommelboxUI/App/AppModelFixture.h"
#include "PommelboxUI/Update/UpdateController.h"

namespace pommelbox::app_model_test {
namespace {

TEST_F(AppModelTest, TheEngineSwitchIsRememberedAndActedOn) {
  started();
  // Switching off stops the engine and stores false; the model reads the state back as stopped.
  model->setEngineEnabled(false);
  EXPECT_FALSE(model->engineEnabled());
  EXPECT_FALSE(preferences->engineEnabled());
  EXPECT_EQ(model->engineState(), EngineState::stopped());

  // A permission is missing: the engine stays degraded, which shows.
  engine->stateAfterStart = EngineState::degraded(DegradedReason::permissionMissing);
  model->setEngineEnabled(true);
  EXPECT_TRUE(preferences->engineEnabled());
  EXPECT_EQ(model->engineState(), EngineState::degraded(DegradedReason::permissionMissing));
  // Only stop then start appear, because started() cleared the log.
  EXPECT_EQ(calls, (Calls{"engine.stop", "engine.start"}));
}

TEST_F(AppModelTest, TheLabelSwitchAndTheOnboardingFlagAreStored) {
  started();
  model->setShowSourceLabel(false);
  EXPECT_FALSE(model->showSourceLabel());
  EXPECT_FALSE(preferences->showCurrentSourceLabel());

  model->markOnboardingCompleted();
  EXPECT_TRUE(model->onboardingCompleted());
  EXPECT_TRUE(preferences->onboardingCompleted());
  model->resetOnboarding();
  EXPECT_FALSE(model->onboardingCompleted());
  EXPECT_FALSE(preferences->onboardingCompleted());
}

TEST_F(AppModelTest, LaunchAtLoginPublishesWhatTheSystemReportsAfterwards) {
  started();
  // The status is read back from the login item after the request, so approval being needed shows
  // even though enabling was asked.
  loginItem->statusWhenEnabled = LoginItemStatus::requiresApproval;
  model->setLaunchAtLogin(true);
  EXPECT_EQ(model->launchStatus(), LoginItemStatus::requiresApproval);

  loginItem->current = LoginItemStatus::disabled;
  loginItem->refuse = true;
  // The login item throws and the model absorbs the error.
  EXPECT_NO_THROW(model->setLaunchAtLogin(true));
  EXPECT_EQ(model->launchStatus(), LoginItemStatus::disabled) << "a refusal leaves the old state showing";
}

TEST_F(AppModelTest, PermissionRequestsPromptThenOpenTheirPage) {
  started();
  settings->accessibility = false;
  EXPECT_FALSE(model->accessibilityGranted());
  settings->accessibility = true;
  EXPECT_TRUE(model->accessibilityGranted()) << "asked anew each time";

  model->requestAccessibilityAccess();
  model->requestInputMonitoringAccess();
  model->openInputMonitoringSettings();
  model->openLoginItemsSettings();
  model->openAccessibilitySettings();
  // Each request logs its prompt and then opens its page. That is why the input monitoring page
  // appears twice: once from its request and once from the direct open.
  EXPECT_EQ(calls, (Calls{"settings.requestAccessibility", "settings.openAccessibility",
                          "settings.requestInputMonitoring", "settings.openInputMonitoring",
                          "settings.openInputMonitoring", "settings.openLoginItems", "settings.openAccessibility"}));
}

TEST_F(AppModelTest, ThePermissionRetryStartsOnlyADegradedEnabledEngine) {
  const EngineState permission = EngineState::degraded(DegradedReason::permissionMissing);
  const EngineState tap = EngineState::degraded(DegradedReason::tapDisabled);
  // Disabled: nothing happens. Enabled and degraded for any reason: start, then retry the
  // shortcut. Enabled and running or stopped: only the retry.
  const struct {
    bool enabled;
    EngineState before;
    Calls expected;
  } cases[] = {
      {false, permission, {}},
      {true, permission, {"engine.start", "engine.retryShortcut"}},
      {true, tap, {"engine.start", "engine.retryShortcut"}},
      {true, EngineState::running(), {"engine.retryShortcut"}},
      {true, EngineState::stopped(), {"engine.retryShortcut"}},
  };
  for (const auto& c : cases) {
    preferences->engineEnabled.set(c.enabled);
    started();
    engine->setState(c.before);
    // A start made by the retry ends running, which differs from every degraded state before it,
    // so the state check can tell a start happened.
    engine->stateAfterStart = EngineState::running();
    model->retryPermissionIfNeeded();
    EXPECT_EQ(calls, c.expected);
    // The state is read again unless the engine is switched off.
    EXPECT_EQ(model->engineState(), c.enabled ? engine->state() : EngineState::stopped());
  }
}

}  // namespace
}  // namespace pommelbox::app_model_test
