/*
 * Tests ShellPreferences, which reads and writes the source-label switch and the onboarding flag
 * through the shared preferences store, reports the login item's launch status, and sends
 * permission requests to the System Settings opener. Each test builds it with made(), then checks
 * the store, the login item's published status and the `calls` list that the fixture's fakes
 * append to.
 */
#include "PommelboxUI/Settings/ShellPreferences.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "PommelboxUI/Settings/RecordingLoginItem.h"
#include "PommelboxUI/Switching/SwitchingModelFixture.h"

namespace pommelbox::models_test {
namespace {

// Over the switching fixture's System Settings opener and preferences, as
// the app shares them.
class ShellPreferencesTest : public SwitchingModelTest {
 protected:
  // Wires the recording login item, the fixture's settings opener as the permissions dependency
  // and the fixture's preferences; a test can copy this set and alter it to check what create
  // rejects.
  ShellPreferences::Dependencies shellDependencies() {
    return {.loginItem = loginItem, .permissions = settings, .preferences = preferences};
  }
  // Keeps the created object in `shell` so it outlives the call, and returns it so a test can use
  // the result directly.
  ShellPreferences& made() {
    shell = ShellPreferences::create(shellDependencies());
    return *shell;
  }

  std::shared_ptr<RecordingLoginItem> loginItem = std::make_shared<RecordingLoginItem>(calls);
  std::shared_ptr<ShellPreferences> shell;
};

TEST_F(ShellPreferencesTest, ConstructionReadsThePreferencesAndAsksTheSystemNothing) {
  preferences->showCurrentSourceLabel.set(false);
  preferences->onboardingCompleted.set(true);
  loginItem->current = LoginItemStatus::requiresApproval;
  made();
  EXPECT_FALSE(shell->showSourceLabel());
  EXPECT_TRUE(shell->onboardingCompleted());
  EXPECT_EQ(shell->launchStatus(), LoginItemStatus::disabled) << "the login item is read at the start";
  // Only this explicit read copies the login item's current status, and neither it nor
  // construction appends anything to `calls`.
  shell->readLaunchStatus();
  EXPECT_EQ(shell->launchStatus(), LoginItemStatus::requiresApproval);
  EXPECT_TRUE(calls.empty());

  // A set without a login item is rejected with std::invalid_argument instead of being built.
  auto d = shellDependencies();
  d.loginItem.reset();
  EXPECT_THROW(ShellPreferences::create(d), std::invalid_argument);
}

TEST_F(ShellPreferencesTest, TheLabelSwitchAndTheOnboardingFlagAreStored) {
  made();
  shell->setShowSourceLabel(false);
  EXPECT_FALSE(shell->showSourceLabel());
  EXPECT_FALSE(preferences->showCurrentSourceLabel());

  shell->markOnboardingCompleted();
  EXPECT_TRUE(shell->onboardingCompleted());
  EXPECT_TRUE(preferences->onboardingCompleted());
  shell->resetOnboarding();
  EXPECT_FALSE(shell->onboardingCompleted());
  EXPECT_FALSE(preferences->onboardingCompleted());
}

TEST_F(ShellPreferencesTest, LaunchAtLoginPublishesWhatTheSystemReportsAfterwards) {
  made();
  loginItem->statusWhenEnabled = LoginItemStatus::requiresApproval;
  shell->setLaunchAtLogin(true);
  EXPECT_EQ(shell->launchStatus(), LoginItemStatus::requiresApproval);

  // After the refusal, the published status follows what the login item now reports (disabled),
  // not the requiresApproval published before, and the refusal does not escape as an exception.
  loginItem->current = LoginItemStatus::disabled;
  loginItem->refuse = true;
  EXPECT_NO_THROW(shell->setLaunchAtLogin(true));
  EXPECT_EQ(shell->launchStatus(), LoginItemStatus::disabled) << "a refusal leaves the old state showing";
}

TEST_F(ShellPreferencesTest, PermissionRequestsPromptThenOpenTheirPage) {
  made();
  // Each request method records its prompt and then opens the matching page, while each open
  // method records only the open, which gives the seven entries below in call order.
  shell->requestAccessibilityAccess();
  shell->requestInputMonitoringAccess();
  shell->openInputMonitoringSettings();
  shell->openLoginItemsSettings();
  shell->openAccessibilitySettings();
  EXPECT_EQ(calls, (Calls{"settings.requestAccessibility", "settings.openAccessibility",
                          "settings.requestInputMonitoring", "settings.openInputMonitoring",
                          "settings.openInputMonitoring", "settings.openLoginItems", "settings.openAccessibility"}));
}

}  // namespace
}  // namespace pommelbox::models_test
