// The app's modules wired over the models as the launch wires them: what
// one hears of the others, and when.

#include <gtest/gtest.h>

#include "Platform/ServiceManagement/LoginItemControl.h"
#include "PommelboxUI/App/AppModelsFixture.h"
#include "PommelboxUI/TypoCorrection/TypoCorrectionController.h"
#include "PommelboxUI/TypoCorrection/TypoCorrectionFeature.h"
#include "PommelboxUI/WindowsKeys/WindowsKeysController.h"
#include "PommelboxUI/WindowsKeys/WindowsKeysFeature.h"

namespace pommelbox::models_test::app_models_tests {
namespace {

const Trigger kRightCommand = Trigger::modifierTap(ModifierKey::rightCommand);
const Trigger kControlSpace = Trigger::shortcut({49, {ModifierKey::leftControl}});

TEST_F(AppModelsTest, TheStatusMenuRelaysTheKeyboardControllersSynchronouslyAndEachTime) {
  started();
  const auto keys = module<WindowsKeysFeature>().controller();
  const auto typo = module<TypoCorrectionFeature>().controller();
  int changes = 0;
  auto token = statusMenu->objectWillChange().subscribe([&] { ++changes; }, nullptr);
  keys->objectWillChange().send();
  keys->objectWillChange().send();
  typo->objectWillChange().send();
  EXPECT_EQ(changes, 3);

  // The relays hold the menu weakly: once the app is gone, nothing more.
  modules.reset();
  statusMenu.reset();
  keys->objectWillChange().send();
  EXPECT_EQ(changes, 3);
}

// Someone who already has rules never sees the first-run onboarding: the
// rules loaded at the start decide; the ones made later do not. The
// Windows keys hold the loaded rules from the start.
TEST_F(AppModelsTest, RulesLoadedAtTheStartCompleteTheOnboarding) {
  writeRules({rule("r1", kRightCommand, kABC, kKorean), rule("r2", kControlSpace, kABC, kRussian)});
  controlOf(*machine.loginItem()).forceStatus(platform::LoginItem::Status::requiresApproval);
  started();
  EXPECT_EQ(module<WindowsKeysFeature>().controller()->reservedKeyCodes(), (std::set<std::uint16_t>{49}))
      << "the Windows keys hold the rules";
  EXPECT_TRUE(shell->onboardingCompleted());
  EXPECT_TRUE(storedPreferences()->onboardingCompleted());
  EXPECT_EQ(shell->launchStatus(), LoginItemStatus::requiresApproval);
}

TEST_F(AppModelsTest, StartWithoutRulesKeepsTheStoredOnboardingFlag) {
  for (const bool stored : {false, true}) {
    storedPreferences()->onboardingCompleted.set(stored);
    started();
    EXPECT_EQ(shell->onboardingCompleted(), stored);
    EXPECT_EQ(storedPreferences()->onboardingCompleted(), stored);
  }
  // The onboarding's own first rule leaves it to the onboarding.
  storedPreferences()->onboardingCompleted.set(false);
  started();
  ASSERT_TRUE(switching->addRule(ModifierKey::rightCommand, kABC, kKorean).as<SwitchingModel::EditResult::Added>());
  EXPECT_FALSE(shell->onboardingCompleted());
}

}  // namespace
}  // namespace pommelbox::models_test::app_models_tests
