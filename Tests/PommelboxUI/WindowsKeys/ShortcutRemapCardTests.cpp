/*
 * Tests the shortcut remap card. The card lists the remappable Windows shortcuts with their output
 * keys, a Change button that records the next key press through event monitors, reset buttons and
 * a presets section. The fixture builds a Windows-keys controller on ephemeral defaults, with a
 * no-op tap and cut notice and accessibility always granted. It hosts the card and routes the
 * host's key presses through the monitors, so a recording started by a tap receives them. Tests
 * tap and press keys, then check the controller's outputs and presets, the installed monitors, and
 * the text and weight shown.
 */
#include "PommelboxUI/WindowsKeys/ShortcutRemapCard.h"

#include <gtest/gtest.h>

#include "Platform/Events/EventMonitors.h"
#include "Platform/Events/EventMonitorsControl.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"
#include "PommelboxCore/WindowsKeys/WindowsKeysTap.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/PaneShots.h"
#include "PommelboxUI/Shared/CutNoticePresenting.h"
#include "PommelboxUI/WindowsKeys/WindowsKeysController.h"

namespace pommelbox {
namespace {

using namespace platform::views;
using L10n::Key;
using MK = ModifierKey;
using WS = WindowsShortcut;

class RemapCardTest : public ::testing::Test {
 protected:
  // Without this route, pressKey would not reach the monitor the card installs while recording.
  RemapCardTest() { host.routeKeysThrough(monitors); }

  // The output a row shows, and its weight.
  std::pair<std::string, FontWeight> output(WS shortcut) {
    // The output column is the text that lies inside the row's vertical span and more than 190
    // points to the right of the row's left edge. The 0.5-point slack covers rounding of the
    // bottom edge. If no text matches, an empty pair is returned.
    const auto texts = host.findAll(By::role(Role::text));
    const Node row = *host.find(By::identifier(ShortcutRemapCard::rowIdentifier(shortcut)));
    for (const Node& t : texts) {
      if (t.frame.y >= row.frame.y && t.frame.maxY() <= row.frame.maxY() + 0.5 && t.frame.x > row.frame.x + 190) {
        return {t.text, t.font->weight};
      }
    }
    return {};
  }
  bool has(const std::string& identifier) { return host.find(By::identifier(identifier)).has_value(); }
  bool hasText(Key key) { return host.find(By::text(L10n::t(key))).has_value(); }
  bool change(WS shortcut) { return host.tap(By::identifier(ShortcutRemapCard::changeIdentifier(shortcut))); }
  void press(std::uint16_t code, ModifierSet held = {}) { host.pressKey(code, flagsFor(held)); }

  std::shared_ptr<platform::DefaultsDomain> defaults = platform::DefaultsDomain::ephemeral("remapcard");
  std::shared_ptr<WindowsKeysController> keys =
      WindowsKeysController::create({.tap = std::make_shared<NoWindowsKeysTap>(),
                                     .accessibilityGranted = [] { return true; },
                                     .requestAccessibility = [] {},
                                     .cutNotice = std::make_shared<NoCutNotice>(),
                                     .settings = defaults});
  std::shared_ptr<platform::EventMonitors> monitors = std::make_shared<platform::EventMonitors>();
  // Setting this false and rebuilding removes the card, as leaving the pane does.
  bool shown = true;
  ViewHost host{{560, 900}, [this] { return shown ? component<ShortcutRemapCard>(keys, monitors) : EmptyView(); }};
};

TEST_F(RemapCardTest, DefaultsShowInRegularWeightWithoutResets) {
  for (const WS s : remappableWindowsShortcuts) {
    EXPECT_EQ(output(s), std::pair(L10n::compactShortcutName(*defaultOutput(s)), FontWeight::regular)) << toRaw(s);
    EXPECT_FALSE(has(ShortcutRemapCard::resetIdentifier(s)));
  }
  EXPECT_FALSE(hasText(Key::remapResetAll));
  // With no custom outputs there is no Reset All, and each row keeps its Change button, 12 in all.
  EXPECT_EQ(host.findAll(By::text(L10n::t(Key::shortcutChange)).withRole(Role::button)).size(), 12u);
}

TEST_F(RemapCardTest, RecordingAnAcceptedKey) {
  ASSERT_TRUE(change(WS::copy));
  EXPECT_EQ(output(WS::copy).first, L10n::t(Key::shortcutPress));
  // The side of each modifier is stored as pressed, and the row shows the result in semibold with
  // its own reset.
  press(8, {MK::leftCommand, MK::leftOption});
  EXPECT_EQ(keys->customOutputs().at(WS::copy), (ShortcutKey{8, {MK::leftCommand, MK::leftOption}}));
  EXPECT_EQ(output(WS::copy), std::pair(std::string("⌥⌘C"), FontWeight::semibold));
  EXPECT_TRUE(has(ShortcutRemapCard::resetIdentifier(WS::copy)));
  EXPECT_TRUE(hasText(Key::remapResetAll));
  // The monitor is removed after a single key.
  EXPECT_TRUE(controlOf(*monitors).installed().empty());  // one key ends the recording

  ASSERT_TRUE(host.tap(By::identifier(ShortcutRemapCard::resetIdentifier(WS::copy))));
  EXPECT_TRUE(keys->customOutputs().empty());
  EXPECT_FALSE(hasText(Key::remapResetAll));
}

TEST_F(RemapCardTest, RecordingTheDefaultOutputRemovesTheCustomOne) {
  ASSERT_TRUE(keys->setCustomOutput(ShortcutKey{9, {MK::rightCommand}}, WS::paste));
  change(WS::paste);
  // Pressing the default output, here with left Command, drops the custom right-Command entry
  // instead of storing one.
  press(9, {MK::leftCommand});
  EXPECT_FALSE(keys->customOutputs().contains(WS::paste));
  EXPECT_EQ(output(WS::paste).second, FontWeight::regular);
  EXPECT_FALSE(has(ShortcutRemapCard::resetIdentifier(WS::paste)));
}

TEST_F(RemapCardTest, ARefusedKeyMarksItsRowUntilTheNextRecording) {
  change(WS::copy);
  // A plain letter is refused. The row shows a red notice, which outlasts a reset and a rebuild
  // and clears only when a new recording starts.
  press(8);  // a plain letter
  EXPECT_TRUE(keys->customOutputs().empty());
  EXPECT_TRUE(hasText(Key::shortcutNotAllowed));
  EXPECT_EQ(host.find(By::text(L10n::t(Key::shortcutNotAllowed)))->foreground, Environment{}.resolve(Color::red));
  keys->resetCustomOutputs();  // the mark stays through other actions
  host.rebuild();
  EXPECT_TRUE(hasText(Key::shortcutNotAllowed));
  change(WS::cut);
  EXPECT_FALSE(hasText(Key::shortcutNotAllowed));
}

TEST_F(RemapCardTest, RecordingMovesBetweenRowsAndEscapeChangesNothing) {
  change(WS::copy);
  // Starting another row moves the recording, so one monitor stays and copy returns to its regular
  // output.
  change(WS::cut);
  EXPECT_EQ(controlOf(*monitors).installed().size(), 1u);
  EXPECT_EQ(output(WS::copy).second, FontWeight::regular);
  EXPECT_EQ(output(WS::cut).first, L10n::t(Key::shortcutPress));
  press(7, {MK::rightCommand});
  EXPECT_EQ(keys->customOutputs(), (WindowsShortcutOutputs{{WS::cut, {7, {MK::rightCommand}}}}));

  change(WS::undo);
  // Escape alone cancels the recording with no change and no refusal notice.
  press(53);  // Escape alone
  EXPECT_FALSE(keys->customOutputs().contains(WS::undo));
  EXPECT_FALSE(hasText(Key::shortcutNotAllowed));
  EXPECT_EQ(output(WS::undo).first, L10n::compactShortcutName(*defaultOutput(WS::undo)));

  change(WS::undo);
  press(53, {MK::leftShift});  // Shift+Escape is a key like any other
  EXPECT_EQ(keys->customOutputs().at(WS::undo), (ShortcutKey{53, {MK::leftShift}}));
}

TEST_F(RemapCardTest, LeavingThePaneEndsARecordingWithoutAChange) {
  change(WS::copy);
  shown = false;
  host.rebuild();
  EXPECT_TRUE(controlOf(*monitors).installed().empty());
  // After the card is gone, no monitor is installed, and a key that is sent changes nothing.
  EXPECT_TRUE(controlOf(*monitors).sendKeyDown(8, flagsFor({MK::rightCommand})));
  EXPECT_TRUE(keys->customOutputs().empty());
}

TEST_F(RemapCardTest, Presets) {
  const By save = By::text(L10n::t(Key::remapPresetSave)).withRole(Role::button);
  const By field = By::role(Role::textField);
  EXPECT_TRUE(hasText(Key::remapPresetsHeader));
  EXPECT_FALSE(host.find(By::text(L10n::t(Key::remapPresetLoad))));
  // Save stays disabled until the name has a non-blank character.
  EXPECT_FALSE(host.find(save)->isEnabled);
  host.setText(field, "   ");
  EXPECT_FALSE(host.find(save)->isEnabled);

  host.setText(field, "  Mine ");
  host.submit(field);  // Return in the field saves nothing
  EXPECT_TRUE(keys->remapPresets().empty());
  // The saved name is trimmed, the field is cleared, and the preset shows its count of custom
  // outputs.
  ASSERT_TRUE(host.tap(save));
  ASSERT_EQ(keys->remapPresets().size(), 1u);
  EXPECT_EQ(keys->remapPresets()[0].name, "Mine");
  EXPECT_EQ(host.find(field)->textValue, "");
  EXPECT_TRUE(host.find(By::text("Mine")));
  EXPECT_TRUE(host.find(By::text(L10n::t(Key::remapPresetCount, std::int64_t{0}))));

  ASSERT_TRUE(keys->setCustomOutput(ShortcutKey{8, {MK::rightCommand}}, WS::copy));
  // Saving under an existing name keeps one preset and updates its count to 1.
  host.setText(field, "Mine");
  host.tap(save);
  ASSERT_EQ(keys->remapPresets().size(), 1u);
  EXPECT_TRUE(host.find(By::text(L10n::t(Key::remapPresetCount, std::int64_t{1}))));

  keys->resetCustomOutputs();
  // Loading restores the saved output after the reset, and Remove deletes the preset and its row.
  ASSERT_TRUE(host.tap(By::text(L10n::t(Key::remapPresetLoad))));
  EXPECT_EQ(keys->customOutputs().size(), 1u);
  ASSERT_TRUE(host.tap(By::text(L10n::t(Key::audioProfileRemove))));
  EXPECT_TRUE(keys->remapPresets().empty());
  EXPECT_FALSE(host.find(By::text("Mine")));
}

TEST_F(RemapCardTest, Pictures) {
  // Writes screenshots of the card with custom outputs, with a refused key and with two presets
  // and a typed name.
  ASSERT_TRUE(keys->setCustomOutput(ShortcutKey{8, {MK::leftCommand, MK::leftOption}}, WS::copy));
  ASSERT_TRUE(keys->setCustomOutput(ShortcutKey{6, {MK::rightCommand, MK::rightShift}}, WS::redo));
  pane_shots::write(host, "Switching", "remap-card-custom");
  change(WS::save);
  press(1);
  pane_shots::write(host, "Switching", "remap-card-refused");
  keys->savePreset("Work");
  keys->resetCustomOutputs();
  keys->savePreset("Plain");
  host.setText(By::role(Role::textField), "Home");
  pane_shots::write(host, "Switching", "remap-card-presets");
}

}  // namespace
}  // namespace pommelbox
