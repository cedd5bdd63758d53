// The output hot key through its own hot-key group ("PAUD") over the
// simulated hot-key service and audio hardware.

#include "PommelboxUI/Audio/AudioShortcutController.h"

#include <gtest/gtest.h>

#include "Platform/AppKit/GlobalHotKeysControl.h"
#include "Platform/Events/KeyCodes.h"
#include "PommelboxUI/Audio/AudioMachine.h"
#include "PommelboxUI/Shared/HotKeyCenter.h"

namespace pommelbox::audio_shortcut_controller_tests {
namespace {

using namespace audio_test;
using MK = ModifierKey;
namespace mods = platform::hot_key_modifiers;
using Notice = NoticeRecorder::Notice;

constexpr std::uint16_t kS = 1, kLeftArrow = platform::keys::leftArrow, kA = 0;
// Packs 'P', 'A', 'U', 'D' into one 32-bit value, first character in the top byte; every
// registration here carries it as its signature.
constexpr std::uint32_t kPAUD =
    (std::uint32_t{'P'} << 24) | (std::uint32_t{'A'} << 16) | (std::uint32_t{'U'} << 8) | 'D';

class AudioShortcutTest : public ::testing::Test, protected AudioMachine {
 protected:
  // Keeps the new center as a member so a test can release it separately from the controller.
  std::shared_ptr<AudioShortcutController> make() {
    center = HotKeyCenter::create(kPAUD, hotKeys);
    return AudioShortcutController::create({service, center, notices, defaults});
  }
  std::vector<platform::GlobalHotKeys::Control::Registered> registered() { return controlOf(*hotKeys).registered(); }
  // Simulates the global hot key, then runs the loop's pending work so whatever the press queued
  // has happened before the checks.
  void press(std::uint16_t keyCode, std::uint32_t modifiers) {
    controlOf(*hotKeys).press(keyCode, modifiers);
    loop.runPending();
  }

  std::shared_ptr<platform::GlobalHotKeys> hotKeys = std::make_shared<platform::GlobalHotKeys>(loop);
  std::shared_ptr<HotKeyCenter> center;
};

TEST_F(AudioShortcutTest, FreshItIsOffAndRegistersNothingOnItRegistersControlOptionS) {
  auto shortcut = make();
  EXPECT_FALSE(shortcut->enabled());
  EXPECT_FALSE(shortcut->activeHotkey());
  EXPECT_EQ(shortcut->hotkey(), AudioShortcutController::defaultHotkey);
  EXPECT_TRUE(registered().empty());

  shortcut->setEnabled(true);
  // Enabling stores the switch in defaults, where a later controller reads it.
  EXPECT_EQ(defaults->object(AudioShortcutController::enabledKey), platform::PlistValue(true));
  ASSERT_EQ(registered().size(), 1u);
  EXPECT_EQ(registered()[0].keyCode, kS);
  EXPECT_EQ(registered()[0].modifiers, mods::control | mods::option);
  EXPECT_EQ(registered()[0].id.signature, kPAUD);
  EXPECT_EQ(shortcut->activeHotkey(), AudioShortcutController::defaultHotkey);

  // A new launch reads the switch and registers at once.
  shortcut.reset();
  // Releasing both the controller and its center leaves nothing registered.
  center.reset();
  EXPECT_TRUE(registered().empty()) << "a group unregisters as it goes";
  // A new controller reads the stored switch and registers straight away.
  const auto again = make();
  EXPECT_TRUE(again->enabled());
  EXPECT_EQ(registered().size(), 1u);

  again->setEnabled(false);
  EXPECT_TRUE(registered().empty());
  // Switching off also clears the failure flag.
  EXPECT_FALSE(again->registrationFailed());
}

TEST_F(AudioShortcutTest, APressMovesToTheNextOutputAndNamesIt) {
  const auto speakers = output("speakers", "Built-in Speakers");
  const auto phones = output("phones", "External Headphones");
  const auto usb = output("usb", "USB Audio");
  control().setDefaultOutput(usb);
  const auto shortcut = make();
  shortcut->setEnabled(true);

  // Outputs are cycled in name order (Built-in Speakers, External Headphones, USB Audio), so from
  // USB Audio it wraps to Built-in Speakers.
  press(kS, mods::control | mods::option);
  EXPECT_EQ(control().defaultOutput(), speakers) << "wraps after the last in name order";
  EXPECT_EQ(notices->shown, (std::vector<Notice>{{"Output: Built-in Speakers", 1.5}}));
  press(kS, mods::control | mods::option);
  EXPECT_EQ(control().defaultOutput(), phones);

  // A refused switch is silent.
  control().failWrite(1, platform::AudioHardware::propertyDefaultOutputDevice, -1);
  // With the default-output write failing, the switch is refused and no notice is added.
  shortcut->cycleOutput();
  EXPECT_EQ(notices->shown.size(), 2u);

  // One output that is the default: its name, nothing changed.
  control().failWrite(1, platform::AudioHardware::propertyDefaultOutputDevice, std::nullopt);
  control().removeDevice(speakers);
  control().removeDevice(usb);
  control().setDefaultOutput(phones);
  const int writes = control().writes();
  shortcut->cycleOutput();
  // With one output that is already the default, nothing is written, but its name is shown again.
  EXPECT_EQ(control().writes(), writes);
  EXPECT_EQ(notices->shown.back(), (Notice{"Output: External Headphones", 1.5}));

  // No output at all: nothing.
  control().removeDevice(phones);
  shortcut->cycleOutput();
  // With no output at all the notice count stays at three.
  EXPECT_EQ(notices->shown.size(), 3u);
}

TEST_F(AudioShortcutTest, ARecordedKeyIsCheckedPolicySystemThenReservedByModifierFamily) {
  const auto shortcut = make();
  const ShortcutKey windowAction{kLeftArrow, {MK::leftControl, MK::leftOption}};
  const ShortcutKey rightSide{kLeftArrow, {MK::rightControl, MK::rightOption}};
  const ShortcutKey bareA{kA, {}};
  const ShortcutKey fresh{kA, {MK::leftControl, MK::leftOption}};
  // Flags both the arrow and the A key codes, so bareA would read as a system conflict had that
  // check come first; notAllowed shows the policy check runs before it.
  const auto system = [](const ShortcutKey& k) { return k.keyCode == kLeftArrow || k.keyCode == kA; };
  const std::vector<ShortcutKey> reserved{windowAction};
  struct Case {
    ShortcutKey key;
    std::function<bool(const ShortcutKey&)> systemConflict;
    ShortcutResult result;
  } cases[] = {
      {bareA, system, ShortcutResult::notAllowed},
      {windowAction, system, ShortcutResult::systemConflict},
      {windowAction, nullptr, ShortcutResult::duplicate},
      {rightSide, nullptr, ShortcutResult::duplicate},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shortcut->setHotkey(c.key, reserved, c.systemConflict), c.result) << c.key.storageString();
    EXPECT_EQ(shortcut->hotkey(), AudioShortcutController::defaultHotkey) << "a refused key changes nothing";
  }

  // Saved while off: stored, nothing registered.
  int announcements = 0;
  // Counts objectWillChange announcements; a saved key announces exactly once.
  const auto token = shortcut->objectWillChange().subscribe([&] { ++announcements; }, nullptr);
  EXPECT_EQ(shortcut->setHotkey(fresh, reserved, nullptr), ShortcutResult::saved);
  EXPECT_EQ(announcements, 1);
  EXPECT_EQ(shortcut->hotkey(), fresh);
  EXPECT_TRUE(registered().empty());
  shortcut->setEnabled(true);
  // Enabling registers the stored key rather than the default.
  EXPECT_EQ(registered()[0].keyCode, kA);
  shortcut->resetHotkey();
  // resetHotkey() puts the default S back into the registration.
  EXPECT_EQ(registered()[0].keyCode, kS);
  EXPECT_EQ(shortcut->hotkey(), AudioShortcutController::defaultHotkey);
}

TEST_F(AudioShortcutTest, BadStoredKeysAndRefusalsOfTheSystemAndTheDefaults) {
  // A stored value that is not a valid key falls back to the default.
  ASSERT_TRUE(defaults->set("proShortcut.audioOutput", platform::PlistValue("garbage")));
  const auto shortcut = make();
  EXPECT_EQ(shortcut->hotkey(), AudioShortcutController::defaultHotkey);

  controlOf(*hotKeys).setHeldElsewhere(kS, mods::control | mods::option, true);
  shortcut->setEnabled(true);
  EXPECT_TRUE(shortcut->registrationFailed());
  // A failed registration leaves the user's switch on.
  EXPECT_TRUE(shortcut->enabled()) << "the setting stays on";
  shortcut->setEnabled(false);
  EXPECT_FALSE(shortcut->registrationFailed());

  const auto preview = AudioShortcutController::ephemeral();
  preview->setEnabled(true);
  EXPECT_TRUE(preview->registrationFailed()) << "the previews' registrar refuses every key";
}

}  // namespace
}  // namespace pommelbox::audio_shortcut_controller_tests
