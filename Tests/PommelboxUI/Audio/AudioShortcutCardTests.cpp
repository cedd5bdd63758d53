// The output hot-key card through ViewHost: recording a key with the app's
// checks (a window action's key taken, the system's own keys, keys the
// policy refuses, a key the defaults cannot store), Escape and leaving the
// card mid-recording, Reset, and the orange line of a refused registration.

#include "PommelboxUI/Audio/AudioShortcutCard.h"

#include <gtest/gtest.h>

#include "Platform/AppKit/GlobalHotKeysControl.h"
#include "Platform/Events/EventMonitors.h"
#include "Platform/Events/EventMonitorsControl.h"
#include "Platform/Events/KeyCodes.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"
#include "PommelboxUI/Audio/AudioMachine.h"
#include "PommelboxUI/Audio/AudioShortcutController.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/PaneShots.h"
#include "PommelboxUI/Shared/HotKeyCenter.h"

namespace pommelbox {
namespace {

using namespace platform::views;
using namespace audio_test;
using L10n::Key;
using MK = ModifierKey;
namespace mods = platform::hot_key_modifiers;

// Key codes used here; kS is the key of the default hot key, which is what the registration reads
// back after Reset.
constexpr std::uint16_t kA = 0, kS = 1, kD = 2, kSpace = 49, kEscape = 53, kLeftArrow = platform::keys::leftArrow;

// Renders the card in a ViewHost over the controller, with key presses routed through event
// monitors so a recording can receive them.
class AudioShortcutCardTest : public ::testing::Test, protected AudioMachine {
 protected:
  // Routes host.pressKey through the monitors the card installs while recording.
  AudioShortcutCardTest() { host.routeKeysThrough(monitors); }

  std::shared_ptr<AudioShortcutController> make() {
    // Each call gives the controller a new HotKeyCenter over the shared simulated hot-key service.
    return AudioShortcutController::create({service, HotKeyCenter::create(0x50415544, hotKeys), notices, defaults});
  }
  // The checks the app makes (AudioFeature): a window action's
  // Control-Option-Left is taken, Control-Space is the system's.
  ShortcutResult store(const ShortcutKey& key) {
    // The reserved list holds the window action's key; the lambda treats any key with Space's code
    // as the system's, whatever its modifiers.
    return shortcut->setHotkey(key, {ShortcutKey{kLeftArrow, {MK::leftControl, MK::leftOption}}},
                               [](const ShortcutKey& k) { return k.keyCode == kSpace; });
  }
  // Taps the Change button and returns the host's result, which most tests assert before pressing
  // a key.
  bool change() { return host.tap(By::text(L10n::t(Key::shortcutChange)).withRole(Role::button)); }
  void press(std::uint16_t code, ModifierSet held = {}) { host.pressKey(code, flagsFor(held)); }
  bool shows(Key key) { return host.find(By::text(L10n::t(key))).has_value(); }
  // Dereferences the find result without a check, so callers must first make sure the text is
  // shown.
  std::optional<RGBA> colour(Key key) { return host.find(By::text(L10n::t(key)))->foreground; }

  // Declared before shortcut because members are initialised in declaration order and make() needs
  // hotKeys.
  std::shared_ptr<platform::GlobalHotKeys> hotKeys = std::make_shared<platform::GlobalHotKeys>(loop);
  std::shared_ptr<AudioShortcutController> shortcut = make();
  std::shared_ptr<platform::EventMonitors> monitors = std::make_shared<platform::EventMonitors>();
  // Setting shown to false and rebuilding replaces the card with an empty view, which is how
  // leaving the card is simulated.
  bool shown = true;
  // The closure rebuilds the card each time the host renders, so a change to shown takes effect on
  // the next rebuild.
  ViewHost host{
      {640, 320}, [this] {
        return shown ? AudioShortcutCard({shortcut, [this](const ShortcutKey& k) { return store(k); }, monitors})
                     : EmptyView();
      }};
};

TEST_F(AudioShortcutCardTest, ARecordedKeyIsStoredAndOneKeyEndsTheRecording) {
  EXPECT_TRUE(host.find(By::text(L10n::shortcutName(AudioShortcutController::defaultHotkey))));
  EXPECT_FALSE(shows(Key::shortcutReset)) << "no Reset for the default key";
  // Change is disabled while the hot key is switched off.
  EXPECT_FALSE(host.find(By::text(L10n::t(Key::shortcutChange)))->isEnabled) << "dimmed while off";

  host.setOn(By::identifier("audioShortcut.enabled"), true);
  ASSERT_TRUE(change());
  EXPECT_TRUE(shows(Key::shortcutPress));
  // Recording installs one event monitor; the single key press below removes it and ends the
  // recording.
  EXPECT_EQ(controlOf(*monitors).installed().size(), 1u);
  press(kD, {MK::leftControl, MK::leftOption});
  EXPECT_EQ(shortcut->hotkey(), (ShortcutKey{kD, {MK::leftControl, MK::leftOption}}));
  EXPECT_TRUE(controlOf(*monitors).installed().empty());
  EXPECT_FALSE(shows(Key::shortcutPress));
  EXPECT_EQ(host.findAll(By::text(L10n::t(Key::shortcutNotStored))).size(), 0u);
  // With the switch on, the stored key is registered at once.
  ASSERT_EQ(controlOf(*hotKeys).registered().size(), 1u);
  EXPECT_EQ(controlOf(*hotKeys).registered()[0].keyCode, kD);

  ASSERT_TRUE(host.tap(By::text(L10n::t(Key::shortcutReset)).withRole(Role::button)));
  EXPECT_EQ(shortcut->hotkey(), AudioShortcutController::defaultHotkey);
  EXPECT_FALSE(shows(Key::shortcutReset));
  // Reset registers the default key again, S with its modifiers.
  EXPECT_EQ(controlOf(*hotKeys).registered()[0].keyCode, kS);
}

TEST_F(AudioShortcutCardTest, RefusedKeysShowTheirReasonInRedAndChangeNothing) {
  shortcut->setEnabled(true);
  struct Case {
    ShortcutKey key;
    Key message;
  } cases[] = {
      {{kLeftArrow, {MK::leftControl, MK::leftOption}}, Key::shortcutDuplicate},
      // The registrar takes either side of a modifier: the right-side variant
      // of the window action's key would take the same registration.
      {{kLeftArrow, {MK::rightControl, MK::rightOption}}, Key::shortcutDuplicate},
      {{kSpace, {MK::leftControl}}, Key::shortcutSystemConflict},
      {{kA, {}}, Key::shortcutNotAllowed},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(change());
    press(c.key.keyCode, c.key.modifiers);
    // A refused key leaves the stored key at the default.
    EXPECT_EQ(shortcut->hotkey(), AudioShortcutController::defaultHotkey) << c.key.storageString();
    ASSERT_TRUE(shows(c.message)) << c.key.storageString();
    // Each refusal reason is drawn in the environment's red.
    EXPECT_EQ(colour(c.message), Environment{}.resolve(Color::red));
  }
  // The message outlives switching the hot key off and on; the next
  // recording clears it.
  host.setOn(By::identifier("audioShortcut.enabled"), false);
  host.setOn(By::identifier("audioShortcut.enabled"), true);
  EXPECT_TRUE(shows(Key::shortcutNotAllowed));
  // Starting a new recording clears the earlier message.
  change();
  EXPECT_FALSE(shows(Key::shortcutNotAllowed));
}

TEST_F(AudioShortcutCardTest, EscapeAndLeavingTheCardEndTheRecordingWithoutAChange) {
  shortcut->setEnabled(true);
  change();
  // Escape ends the recording and removes the monitor without storing anything.
  press(kEscape);
  EXPECT_EQ(shortcut->hotkey(), AudioShortcutController::defaultHotkey);
  EXPECT_TRUE(controlOf(*monitors).installed().empty());
  EXPECT_FALSE(shows(Key::shortcutPress));
  // Cancelling shows none of the refusal messages.
  for (const Key message : {Key::shortcutNotAllowed, Key::shortcutDuplicate, Key::shortcutNotStored})
    EXPECT_FALSE(shows(message));

  change();
  shown = false;
  // Hiding the card mid-recording removes its monitor, so a key-down sent straight to the monitors
  // afterwards stores nothing.
  host.rebuild();
  EXPECT_TRUE(controlOf(*monitors).installed().empty());
  controlOf(*monitors).sendKeyDown(kD, flagsFor({MK::rightCommand, MK::rightOption}));
  EXPECT_EQ(shortcut->hotkey(), AudioShortcutController::defaultHotkey);
  shown = true;
  host.rebuild();
  EXPECT_FALSE(shows(Key::shortcutPress)) << "back on screen, not recording";
}

TEST_F(AudioShortcutCardTest, AKeyTheDefaultsRefuseIsReportedAndTheOldKeyStays) {
  // A domain whose file cannot be written: every store is refused.
  defaults = platform::DefaultsDomain::foreign("pommelbox.test.readonly", platform::paths::preferences());
  ASSERT_TRUE(defaults);
  // A controller over the read-only domain, so its hot-key store fails.
  const auto refusing = make();
  refusing->setEnabled(true);
  // A separate host, since the fixture's card is bound to the fixture's controller.
  ViewHost card{{640, 320}, [&] {
                  return AudioShortcutCard(
                      {refusing, [&](const ShortcutKey& k) { return refusing->setHotkey(k, {}, nullptr); }, monitors});
                }};
  card.routeKeysThrough(monitors);
  ASSERT_TRUE(card.tap(By::text(L10n::t(Key::shortcutChange)).withRole(Role::button)));
  card.pressKey(kD, flagsFor({MK::leftCommand, MK::leftOption}));
  EXPECT_EQ(refusing->hotkey(), AudioShortcutController::defaultHotkey);
  const auto message = card.find(By::text(L10n::t(Key::shortcutNotStored)));
  ASSERT_TRUE(message);
  EXPECT_EQ(message->foreground, Environment{}.resolve(Color::red));
}

TEST_F(AudioShortcutCardTest, ARefusedRegistrationShowsAnOrangeLineWhileOn) {
  // Marks Control-Option-S as held by someone else, so registering the default key fails.
  controlOf(*hotKeys).setHeldElsewhere(kS, mods::control | mods::option, true);
  host.texts();
  // While off nothing is registered, so no failure line shows.
  EXPECT_FALSE(shows(Key::audioShortcutFailed)) << "off: nothing is registered";
  host.setOn(By::identifier("audioShortcut.enabled"), true);
  ASSERT_TRUE(shows(Key::audioShortcutFailed));
  EXPECT_EQ(colour(Key::audioShortcutFailed), Environment{}.resolve(Color::orange));

  change();
  // A new key registers, which removes the orange line without any red message.
  press(kD, {MK::leftControl, MK::leftOption});
  EXPECT_FALSE(shows(Key::audioShortcutFailed)) << "the new key registered";
  EXPECT_FALSE(host.find(By::text(L10n::t(Key::shortcutNotStored))));
}

// Writes pane pictures of the recording state and of the red duplicate message raised by the
// right-side variant of the window action's key.
TEST_F(AudioShortcutCardTest, Pictures) {
  shortcut->setEnabled(true);
  change();
  host.texts();
  pane_shots::write(host, "Audio", "hotkey-card-recording");
  press(kLeftArrow, {MK::rightControl, MK::rightOption});
  host.texts();
  pane_shots::write(host, "Audio", "hotkey-card-red-message");
}

}  // namespace
}  // namespace pommelbox
