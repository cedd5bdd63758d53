// The app's models wired as their modules wire them: what one hears of the
// others, and when.

#include <gtest/gtest.h>

#include "PommelboxUI/App/AppModelsFixture.h"

namespace pommelbox::models_test::app_models_tests {
namespace {

const Trigger kRightCommand = Trigger::modifierTap(ModifierKey::rightCommand);

TEST_F(AppModelsTest, TheStatusMenuRelaysTheKeyboardControllersSynchronouslyAndEachTime) {
  started();
  int changes = 0;
  auto token = statusMenu->objectWillChange().subscribe([&] { ++changes; }, nullptr);
  windowsKeys->objectWillChange().send();
  windowsKeys->objectWillChange().send();
  typo->objectWillChange().send();
  EXPECT_EQ(changes, 3);
  statusMenu.reset();
  EXPECT_NO_FATAL_FAILURE(windowsKeys->objectWillChange().send());
}

// Someone who already has rules never sees the first-run onboarding: the
// rules loaded at the start decide; the ones made later do not.
TEST_F(AppModelsTest, RulesLoadedAtTheStartCompleteTheOnboarding) {
  writeRules({rule("r1", kRightCommand, kABC, kKorean)});
  loginItem->current = LoginItemStatus::requiresApproval;
  started();
  EXPECT_EQ(windowsKeys->rules, switching->rules()) << "the Windows keys hold the rules";
  EXPECT_TRUE(shell->onboardingCompleted());
  EXPECT_TRUE(preferences->onboardingCompleted());
  EXPECT_EQ(shell->launchStatus(), LoginItemStatus::requiresApproval);
}

TEST_F(AppModelsTest, StartWithoutRulesKeepsTheStoredOnboardingFlag) {
  for (const bool stored : {false, true}) {
    preferences->onboardingCompleted.set(stored);
    started();
    EXPECT_EQ(shell->onboardingCompleted(), stored);
    EXPECT_EQ(preferences->onboardingCompleted(), stored);
  }
  // The onboarding's own first rule leaves it to the onboarding.
  preferences->onboardingCompleted.set(false);
  started();
  ASSERT_TRUE(switching->addRule(ModifierKey::rightCommand, kABC, kKorean).as<SwitchingModel::EditResult::Added>());
  EXPECT_FALSE(shell->onboardingCompleted());
}

}  // namespace
}  // namespace pommelbox::models_test::app_models_tests
