// The Windows pane over the tool-features controller, its hot keys
// registered on the simulated global hot keys and recorded through the
// app's local event monitors.

#include "PommelboxUI/Pro/WindowsPane.h"

#include <gtest/gtest.h>

#include "Platform/AppKit/GlobalHotKeys.h"
#include "Platform/AppKit/GlobalHotKeysControl.h"
#include "Platform/Events/EventMonitors.h"
#include "Platform/Events/EventMonitorsControl.h"
#include "Platform/Events/KeyCodes.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Views/ViewHost.h"
#include "PommelboxUI/PaneShots.h"
#include "PommelboxUI/Pro/ProControllerFixture.h"
#include "PommelboxUI/Shared/HotKeyCenter.h"
#include "Support/TempDir.h"

namespace pommelbox::pro_testing {
namespace {

using L10n::Key;
using platform::views::By;
using platform::views::Environment;
using platform::views::Role;
using platform::views::ViewHost;
using MK = ModifierKey;
using WA = WindowAction;

// kLeft comes from the key-code table, and the other codes are used as they stand. kLeft with
// controlOption is a key another action already holds, which the duplicate test relies on.
constexpr std::uint16_t kLeft = platform::keys::leftArrow, kEscape = 53, kG = 5, kH = 4;
// The modifier pair that every shortcut recorded in these tests uses.
const ModifierSet controlOption{MK::leftControl, MK::leftOption};

class WindowsPaneTest : public ProControllerTest {
 protected:
  WindowsPaneTest() { start(); }

  // Drops the old host first, so no view keeps reading the controller being replaced. It then
  // builds the controller over a hot-key center on the simulated global hot keys, which lets
  // holds() read back what was registered. A test can swap defaults and call start() again.
  void start() {
    host.reset();
    auto d = dependencies();
    d.hotKeys = HotKeyCenter::create(*platform::fourCharCode("PBOX"), globalHotKeys);
    pro = ProController::create(std::move(d));
    pro->start();
    // The pane gets the same monitors the host routes keys through. A recording therefore installs
    // its local monitor there, and pressKey reaches that monitor.
    host = std::make_unique<ViewHost>(platform::views::Size{700, 800}, [this] { return WindowsPane(pro, monitors); });
    host->routeKeysThrough(monitors);
  }

  // What a row shows for its hot key.
  std::string shown(WA action) { return host->find(By::identifier(windowShortcutIdentifier(action)))->text; }
  bool change(WA action) { return host->tap(By::identifier(windowShortcutChangeIdentifier(action))); }
  bool reset(WA action) { return host->tap(By::identifier(windowShortcutResetIdentifier(action))); }
  // Turns the held modifiers into event flags before the host delivers the key.
  void press(std::uint16_t code, ModifierSet held = {}) { host->pressKey(code, flagsFor(held)); }
  std::optional<platform::views::Node> message(Key key) { return host->find(By::text(text(key))); }
  // True when any registration on the simulated hot keys has the key's code and its modifiers as
  // carbonModifiers converts them. The registered entries hold that converted form.
  bool holds(const ShortcutKey& key) {
    for (const auto& r : controlOf(*globalHotKeys).registered())
      if (r.keyCode == key.keyCode && r.modifiers == HotKeyCenter::carbonModifiers(key.modifiers)) return true;
    return false;
  }

  // Built over the fixture's loop and shared with the hot-key center that start() creates.
  std::shared_ptr<platform::GlobalHotKeys> globalHotKeys = std::make_shared<platform::GlobalHotKeys>(loop);
  std::shared_ptr<platform::EventMonitors> monitors = std::make_shared<platform::EventMonitors>();
  std::unique_ptr<ViewHost> host;
};

// Escape ends the recording. The row shows its old text again, nothing is stored under
// proShortcut.leftHalf, no refusal message shows, and the local monitor is removed.
TEST_F(WindowsPaneTest, EscapeCancelsWithNoMessageAndNothingStored) {
  const std::string before = shown(WA::leftHalf);
  ASSERT_TRUE(change(WA::leftHalf));
  EXPECT_EQ(shown(WA::leftHalf), text(Key::shortcutPress));
  pane_shots::write(*host, "ToolPanes", "windows-recording");
  press(kEscape);
  EXPECT_EQ(shown(WA::leftHalf), before);
  EXPECT_FALSE(defaults->object("proShortcut.leftHalf"));
  for (const Key key : {Key::shortcutDuplicate, Key::shortcutSystemConflict, Key::shortcutNotAllowed})
    EXPECT_FALSE(message(key));
  EXPECT_TRUE(controlOf(*monitors).installed().empty()) << "the recording ended";
}

TEST_F(WindowsPaneTest, AKeyAnotherActionUsesIsRefusedInRedAndTheRowKeepsItsKey) {
  const std::string before = shown(WA::rightHalf);
  ASSERT_TRUE(change(WA::rightHalf));
  // Control+option+left belongs to another action, so the recording is refused. The row and the
  // controller keep rightHalf's default.
  press(kLeft, controlOption);
  EXPECT_EQ(shown(WA::rightHalf), before);
  EXPECT_EQ(pro->windowShortcut(WA::rightHalf), ProController::defaultWindowShortcut(WA::rightHalf));
  const auto refusal = message(Key::shortcutDuplicate);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->foreground, Environment{}.resolve(platform::views::Color::red));
  pane_shots::write(*host, "ToolPanes", "windows-refused");

  // The refusal stays until the next recording starts; a success then
  // shows the new key.
  host->rebuild();
  // Rebuilding the pane alone must not clear the refusal. Only starting the next recording does.
  EXPECT_TRUE(message(Key::shortcutDuplicate));
  ASSERT_TRUE(change(WA::rightHalf));
  EXPECT_FALSE(message(Key::shortcutDuplicate));
  // Control+option+G is free, so it is saved, shown under its localized name and registered as a
  // hot key.
  press(kG, controlOption);
  const ShortcutKey chosen{kG, controlOption};
  EXPECT_EQ(shown(WA::rightHalf), L10n::shortcutName(chosen));
  EXPECT_TRUE(holds(chosen));
  EXPECT_FALSE(message(Key::shortcutDuplicate));
}

// Starting a second recording ends the first. leftHalf shows its default's name again, and only
// one monitor stays installed.
TEST_F(WindowsPaneTest, ChangingAnotherRowMovesTheRecording) {
  ASSERT_TRUE(change(WA::leftHalf));
  ASSERT_TRUE(change(WA::fill));
  EXPECT_EQ(shown(WA::leftHalf), L10n::shortcutName(ProController::defaultWindowShortcut(WA::leftHalf)));
  EXPECT_EQ(shown(WA::fill), text(Key::shortcutPress));
  EXPECT_EQ(controlOf(*monitors).installed().size(), 1u) << "one recording at a time";
  press(kG, controlOption);
  EXPECT_EQ(pro->windowShortcut(WA::fill), (ShortcutKey{kG, controlOption}));
  EXPECT_EQ(pro->windowShortcut(WA::leftHalf), ProController::defaultWindowShortcut(WA::leftHalf));
}

TEST_F(WindowsPaneTest, AKeyTheSettingsRefuseShowsInRedAndTheOldKeyStays) {
  testing_support::TempHome home;
  // The defaults become a foreign domain under a temporary home, and start() builds the controller
  // again over them. The save then fails: the pane shows shortcutNotStored in red, and the hot key
  // stays at the default.
  defaults = platform::DefaultsDomain::foreign("pommelbox.readonly", platform::paths::preferences());
  start();
  ASSERT_TRUE(change(WA::center));
  press(kG, controlOption);
  const auto refusal = message(Key::shortcutNotStored);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->foreground, Environment{}.resolve(platform::views::Color::red));
  EXPECT_EQ(shown(WA::center), L10n::shortcutName(ProController::defaultWindowShortcut(WA::center)));
  EXPECT_TRUE(holds(ProController::defaultWindowShortcut(WA::center)));
  EXPECT_FALSE(holds(ShortcutKey{kG, controlOption}));
}

TEST_F(WindowsPaneTest, AResetClearsTheMessageRegistersAgainAndLeavesARecordingAlone) {
  // leftHalf takes control+option+H first, so recording the same key for rightHalf is refused as a
  // duplicate.
  ASSERT_EQ(pro->setWindowShortcut({kH, controlOption}, WA::leftHalf), ShortcutResult::saved);
  host->rebuild();
  ASSERT_TRUE(change(WA::rightHalf));
  press(kH, controlOption);
  ASSERT_TRUE(message(Key::shortcutDuplicate));

  // Resetting leftHalf clears the refusal, shows and registers the default again, and frees
  // control+option+H.
  ASSERT_TRUE(reset(WA::leftHalf));
  EXPECT_FALSE(message(Key::shortcutDuplicate));
  EXPECT_EQ(shown(WA::leftHalf), L10n::shortcutName(ProController::defaultWindowShortcut(WA::leftHalf)));
  EXPECT_TRUE(holds(ProController::defaultWindowShortcut(WA::leftHalf)));
  EXPECT_FALSE(holds({kH, controlOption}));

  // A reset on another row while center records leaves the recording running, and the next press
  // lands on center.
  ASSERT_TRUE(change(WA::center));
  ASSERT_TRUE(reset(WA::fill));
  EXPECT_EQ(shown(WA::center), text(Key::shortcutPress)) << "the recording goes on";
  press(kH, controlOption);
  EXPECT_EQ(pro->windowShortcut(WA::center), (ShortcutKey{kH, controlOption}));
}

TEST_F(WindowsPaneTest, FocusControlsCallTheControllerAndItsNoticesShow) {
  // The slider writes straight through to focusDim, and the view reads the value back.
  ASSERT_TRUE(host->slide(By::identifier("focus.strength"), 0.1));
  EXPECT_EQ(pro->focusDim(), 0.1);
  ASSERT_TRUE(host->slide(By::identifier("focus.strength"), 0.8));
  EXPECT_EQ(pro->focusDim(), 0.8);
  EXPECT_EQ(host->find(By::identifier("focus.strength"))->value, 0.8);
  // The hint is matched as literal text, not through a localization key.
  EXPECT_TRUE(host->find(By::text("Turn it on or off with Left Control + Left Option + F.")));

  // With permission withheld, turning focus on must produce a notice in red. The toggle mirrors
  // focusEnabled(), whatever value the controller settled on.
  granted = false;
  ASSERT_TRUE(host->setOn(By::text(text(Key::menuFocusToggle)).withRole(Role::toggle), true));
  ASSERT_TRUE(pro->focusNotice());
  EXPECT_EQ(host->find(By::text(text(Key::menuFocusToggle)).withRole(Role::toggle))->isOn, pro->focusEnabled());
  const auto focusNotice = host->find(By::text(*pro->focusNotice()));
  ASSERT_TRUE(focusNotice);
  EXPECT_EQ(focusNotice->foreground, Environment{}.resolve(platform::views::Color::red));
  pane_shots::write(*host, "ToolPanes", "windows-focus-notice");

  granted = true;
  // With permission given and the mover finding no window, arranging sets a window notice. It
  // shows in the secondary label colour, not red.
  mover->result = WindowMoveResult::noWindow;
  pro->arrange(WA::fill);
  ASSERT_TRUE(pro->windowNotice());
  const auto windowNotice = host->find(By::text(*pro->windowNotice()));
  ASSERT_TRUE(windowNotice);
  EXPECT_EQ(windowNotice->foreground, Environment{}.resolve(platform::views::Color::secondaryLabel));
  pane_shots::write(*host, "ToolPanes", "windows-window-notice");
}

}  // namespace
}  // namespace pommelbox::pro_testing
