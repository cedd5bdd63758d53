// The app's keyboard modules over the models, wired as the launch wires
// them: what a rule and the menu do to their controllers, and what the
// input method's controller shows of its own source.

#include <gtest/gtest.h>

#include "Platform/Accessibility/AccessibilityControl.h"
#include "Platform/Events/EventSystemControl.h"
#include "Platform/HID/HIDSystemControl.h"
#include "PommelboxCore/Typo/IMEWordResolver.h"
#include "PommelboxUI/App/AppModelsFixture.h"
#include "PommelboxUI/FunctionKeys/FunctionKeysFeature.h"
#include "PommelboxUI/IMEBundle.h"
#include "PommelboxUI/InputMethod/InputMethodController.h"
#include "PommelboxUI/WindowsKeys/WindowsKeysController.h"
#include "PommelboxUI/WindowsKeys/WindowsKeysFeature.h"

namespace pommelbox::models_test::app_models_keyboard_tests {
namespace {

using MK = ModifierKey;

// Fixture for the keyboard tests; its constructor sets the machine's function-key mode to 0 before
// any test calls started(), so the modules read that mode at launch and a toggle to standard keys
// shows up as 1.
class AppModelsKeyboardTest : public AppModelsTest {
 protected:
  // The function keys read as special keys.
  AppModelsKeyboardTest() { controlOf(*machine.hid()).setParameter(platform::HIDSystem::parameterFunctionKeyMode, 0); }
  // Fetched from the module on each call, so it is valid only after started() has built the
  // modules.
  WindowsKeysController& keys() { return *module<WindowsKeysFeature>().controller(); }
  std::optional<std::uint32_t> functionKeyMode() {
    // Read straight from the simulated HID system, not from the module, so it shows what the app
    // actually asked of the machine.
    return controlOf(*machine.hid()).parameter(platform::HIDSystem::parameterFunctionKeyMode);
  }
  // The number of event taps the simulated event system holds; a test compares counts before and
  // after an action to see whether a tap was added.
  std::size_t taps() { return controlOf(*machine.eventSystem()).taps().size(); }
};

// The modules hand the status menu parts over their own controllers: these
// serve the menu, and their changes reach the status item.
TEST_F(AppModelsKeyboardTest, TheModulesControllersServeTheMenu) {
  // The menu's parts exist only once started() has built the modules.
  started();
  // Both options start off (no stored Windows keys setting, function-key mode 0), so each toggle
  // turns its option on.
  statusMenu->perform({MenuAction::ToggleOption{"windowsKeys"}});
  statusMenu->perform({MenuAction::ToggleOption{"functionKeys"}});
  EXPECT_TRUE(keys().isEnabled());
  EXPECT_TRUE(functionKeys->standard());
  EXPECT_EQ(statusMenu->menuState().option("windowsKeys"), true);
  EXPECT_EQ(statusMenu->menuState().option("functionKeys"), true);
  int changes = 0;
  // Kept in token for the rest of the test, so the count below covers the controller's change.
  const auto token = statusMenu->objectWillChange().subscribe([&] { ++changes; }, nullptr);
  // Flipping the option from whatever it is now makes a change in the controller alone; a nonzero
  // count shows that the status menu passes it on.
  keys().setFinderCutEnabled(!keys().finderCutEnabled());
  EXPECT_GT(changes, 0) << "the controller's changes are the status menu's";
}

TEST_F(AppModelsKeyboardTest, AControlSpaceRuleReservesSpaceInTheWindowsKeysTap) {
  started();
  EXPECT_TRUE(keys().reservedKeyCodes().empty());
  // Key code 49 with left Control; once this rule is added, exactly that code is reserved, and
  // disabling the rule frees it again.
  const Trigger controlSpace = Trigger::shortcut({49, {MK::leftControl}});
  ASSERT_TRUE(switching->addRule(controlSpace, kABC, kKorean).as<SwitchingModel::EditResult::Added>());
  EXPECT_EQ(keys().reservedKeyCodes(), (std::set<std::uint16_t>{49}));
  // The rule just added is the only one, so it sits at index 0.
  ASSERT_TRUE(switching->setRuleEnabled(switching->rules()[0].id, false));
  EXPECT_TRUE(keys().reservedKeyCodes().empty());
}

TEST_F(AppModelsKeyboardTest, TheMenuRowsFollowTheControllers) {
  // Accessibility is granted before started(), so turning the option on adds exactly one tap.
  controlOf(*machine.accessibility()).grant();
  started();
  int changes = 0;
  auto token = statusMenu->objectWillChange().subscribe([&] { ++changes; }, nullptr);
  EXPECT_EQ(statusMenu->menuState().option("windowsKeys"), false);
  const std::size_t before = taps();
  statusMenu->perform({MenuAction::ToggleOption{"windowsKeys"}});
  EXPECT_TRUE(keys().isEnabled());
  EXPECT_EQ(taps(), before + 1) << "its tap runs";
  EXPECT_EQ(statusMenu->menuState().option("windowsKeys"), true);
  EXPECT_GE(changes, 1) << "the controller's change is the model's";

  EXPECT_EQ(statusMenu->menuState().option("functionKeys"), false);
  statusMenu->perform({MenuAction::ToggleOption{"functionKeys"}});
  // 1 after the toggle, from the 0 set by the fixture's constructor.
  EXPECT_EQ(functionKeyMode(), 1u);
  EXPECT_EQ(statusMenu->menuState().option("functionKeys"), true);

  // An input method the app does not carry has no section.
  EXPECT_FALSE(statusMenu->menuState().ime);
}

TEST_F(AppModelsKeyboardTest, TheInputMethodsSectionAndBadgeFollowItsController) {
  // The bundle is placed in the app's resources but not installed, so the section first offers to
  // set it up.
  carryInputMethod();
  const InputSourceInfo own = source(std::string(PommelIMEBridge::inputSourceID), "Pommelbox", {"ko"});
  // The rule names the input method's own source, so the pair can pair it with ABC.
  writeRules({rule("r1", Trigger::modifierTap(MK::rightCommand), kABC, own)});
  started();
  imeController->start();
  ASSERT_TRUE(statusMenu->menuState().ime);
  EXPECT_TRUE(statusMenu->menuState().ime->offerSetUp) << "carried, not installed";

  installInputMethod();
  enableSource(own);
  sources().userSelect(own.id);
  // The switching model hears of the new source before the controller refreshes.
  switching->sourcesChanged();
  int changes = 0;
  auto token = statusMenu->objectWillChange().subscribe([&] { ++changes; }, nullptr);
  imeController->refresh(false);
  EXPECT_GE(changes, 1);
  ASSERT_TRUE(statusMenu->menuState().ime) << "ready: as its domain keeps it, until it says more";
  EXPECT_FALSE(statusMenu->menuState().ime->offerSetUp);

  // English typed with the sebeolsik390 layout: the label is "A", and the pair shows "세" for the
  // Korean side, which is not current.
  imeSays(PommelIMEBridge::State{true, IMELanguage::english, "sebeolsik390"});
  const auto section = statusMenu->menuState().ime;
  ASSERT_TRUE(section);
  EXPECT_TRUE(section->isCurrent);
  EXPECT_EQ(section->choices.size(), 3u);
  EXPECT_EQ(switching->currentSourceLabel(), "A");
  EXPECT_EQ(switching->currentSourcePair(), (StatusBadge{"세", "A", false}));
  // Korean with dubeolsik: the label becomes "한", and the pair is marked as current.
  imeSays(PommelIMEBridge::State{true, IMELanguage::korean, "dubeolsik"});
  EXPECT_EQ(switching->currentSourceLabel(), "한");
  EXPECT_EQ(switching->currentSourcePair(), (StatusBadge{"한", "A", true}));
}

}  // namespace
}  // namespace pommelbox::models_test::app_models_keyboard_tests
