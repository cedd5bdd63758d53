// What the launch adds for audio and device profiles, on a simulated machine
// and a manual clock: the output hot key kept clear of by the tool features
// and the drawer only while it is on, its card and the drawer's asking that
// machine whether the system uses a key, and a keyboard whose profile was
// in force when the app last quit, attached at launch, left as it is; the
// one notice panel the features share.

#include "PommelboxUI/App/AppDelegate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/WindowControl.h"
#include "Platform/Audio/AudioHardwareControl.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/HID/HIDSystemControl.h"
#include "Platform/Services/PlatformServices.h"
#include "Platform/Views/ViewHost.h"
#include "PommelboxCore/Keys/ModifierKey.h"
#include "PommelboxCore/Storage/PrivateJSONFile.h"
#include "PommelboxCore/System/SystemShortcutConflict.h"
#include "PommelboxUI/App/AppWindowsFeature.h"
#include "PommelboxUI/Audio/AudioFeature.h"
#include "PommelboxUI/Audio/AudioShortcutController.h"
#include "PommelboxUI/Devices/DeviceProfileController.h"
#include "PommelboxUI/Devices/DeviceProfilesFeature.h"
#include "PommelboxUI/Devices/InputDeviceWatcher.h"
#include "PommelboxUI/Drawer/DrawerCoordinator.h"
#include "PommelboxUI/Drawer/DrawerFeature.h"
#include "PommelboxUI/Drawer/DrawerSettings.h"
#include "PommelboxUI/FunctionKeys/FunctionKeyMode.h"
#include "PommelboxUI/FunctionKeys/FunctionKeysFeature.h"
#include "PommelboxUI/FunctionKeys/FunctionKeysSetting.h"
#include "PommelboxUI/Keyboard/KeyboardPane.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/Pro/ProController.h"
#include "PommelboxUI/Pro/ProFeature.h"
#include "PommelboxUI/Settings/SettingsView.h"
#include "PommelboxUI/Settings/SettingsWindowController.h"
#include "PommelboxUI/Switching/SwitchingFeature.h"
#include "Support/AppFeatures.h"
#include "Support/AppLaunchFixture.h"
#include "Support/SymbolicHotKeys.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

using testing_support::feature;

bool holds(const std::vector<ShortcutKey>& keys, const ShortcutKey& key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

class AppLaunchAudioDevicesTest : public testing_support::AppLaunchFixture {
 protected:
  // A keyboard whose profile was in force when the last run quit (standard
  // function keys, the user's own setting kept as the baseline), attached
  // before the launch; answers the HID parameter writes so far.
  int attachProfiledKeyboard() {
    const std::string path =
        PrivateJSONFile::defaultURL(DeviceProfileController::fileName, services.applicationSupportFolder());
    {
      const auto seed = DeviceProfileController::create(
          {std::make_shared<NoInputDeviceWatcher>(), nullptr, PrivateJSONFile(path), nullptr});
      seed->add({platform::Uuid::random(), k380, true, std::nullopt, std::nullopt, std::nullopt});
    }
    auto document = nlohmann::json::parse(*platform::files::readFile(path));
    document["baseline"] = {
        {"functionKeys", false}, {"windowsKeys", false}, {"scrollMouse", "system"}, {"scrollTrackpad", "system"}};
    EXPECT_TRUE(platform::files::writeAtomically(path, document.dump()));
    auto& hid = controlOf(*services.hid());
    hid.setParameter(LiveFunctionKeyMode::parameter, 1);
    hid.attach({{"VendorID", 0x046D},
                {"ProductID", 0xB342},
                {"PrimaryUsagePage", 1},
                {"PrimaryUsage", 6},
                {"Product", "K380"}});
    return hid.parameterWrites();
  }
  // The notice panels on screen showing `text`.
  std::size_t noticesShowing(const std::string& text) {
    auto& windows = platform::WindowServer::Control::of(*services.windowServer());
    std::size_t shown = 0;
    for (const auto& window : windows.visibleWindows())
      if (windows.content(*window).find(platform::views::By::text(text))) ++shown;
    return shown;
  }

  const InputDeviceIdentity k380{0x046D, 0xB342, std::nullopt, "K380", InputDeviceIdentity::Kind::keyboard};
};

TEST_F(AppLaunchAudioDevicesTest, OtherHotKeysKeepClearOfTheOutputKeyOnlyWhileItIsOn) {
  launch();
  const auto& shortcut = feature<AudioFeature>(*delegate).shortcut();
  const ProController& pro = *feature<ProFeature>(*delegate).controller();
  const DrawerCoordinator& drawer = *feature<DrawerFeature>(*delegate).coordinator();
  const ShortcutKey key = AudioShortcutController::defaultHotkey;
  ASSERT_FALSE(shortcut->enabled());
  EXPECT_FALSE(holds(pro.reservedShortcuts(), key));
  EXPECT_FALSE(holds(drawer.hotkeyConflicts(), key));

  shortcut->setEnabled(true);
  EXPECT_TRUE(holds(pro.reservedShortcuts(), key));
  EXPECT_TRUE(holds(drawer.hotkeyConflicts(), key));
  PaneParts parts;
  feature<AudioFeature>(*delegate).addPaneParts(parts);
  EXPECT_TRUE(parts.take(KeyboardPaneSlots::audioShortcutCard)()) << "the Keyboard pane's card";

  shortcut->setEnabled(false);
  EXPECT_FALSE(holds(pro.reservedShortcuts(), key));
  EXPECT_FALSE(holds(drawer.hotkeyConflicts(), key));

  const auto panes = feature<AppWindowsFeature>(*delegate).settingsWindow()->panes();
  for (const SettingsPane pane : {AudioFeature::audioPane, DeviceProfilesFeature::devicesPane})
    EXPECT_NE(std::find(panes.begin(), panes.end(), pane), panes.end());
}

// The output hot key's card is the Keyboard pane's second card.
TEST_F(AppLaunchAudioDevicesTest, TheKeyboardPaneHoldsTheOutputHotKeyCard) {
  launch();
  const auto& settingsWindow = feature<AppWindowsFeature>(*delegate).settingsWindow();
  settingsWindow->show(ProFeature::keyboardPane);
  auto& host = platform::WindowServer::Control::of(*services.windowServer()).content(*settingsWindow->window());
  EXPECT_TRUE(host.find(platform::views::By::text(L10n::t(L10n::Key::audioShortcutToggle))));
}

// Each hot-key card asks the machine the app runs on whether the system
// uses a key, never this process's own preferences: the two disagree here,
// the process's file taking Control-Option-G and the machine's
// Control-Option-H.
TEST_F(AppLaunchAudioDevicesTest, TheHotKeyCardsAskTheirMachineWhetherTheSystemUsesAKey) {
  using L10n::Key;
  using platform::views::By;
  using platform::views::Role;
  const ShortcutKey processTakes{5, {ModifierKey::leftControl, ModifierKey::leftOption}};
  const ShortcutKey machineTakes{4, {ModifierKey::leftControl, ModifierKey::leftOption}};
  testing_support::TempHome processHome;
  ASSERT_TRUE(platform::DefaultsDomain::suite(SystemShortcutConflict::domainName, platform::paths::preferences())
                  ->set("AppleSymbolicHotKeys", testing_support::inputSourceHotKeys(processTakes, std::nullopt)));
  ASSERT_TRUE(SystemShortcutConflict::conflictsWithSystem(processTakes));
  ASSERT_FALSE(SystemShortcutConflict::conflictsWithSystem(machineTakes));
  const auto machineHotKeys = services.foreignDefaults(SystemShortcutConflict::domainName);
  ASSERT_TRUE(
      machineHotKeys->set("AppleSymbolicHotKeys", testing_support::inputSourceHotKeys(machineTakes, std::nullopt)));
  ASSERT_TRUE(services.standardDefaults()->set(DrawerSettings::enabledKey, true));
  ASSERT_TRUE(services.standardDefaults()->set(AudioShortcutController::enabledKey, true));
  launch();

  // `identity`: the view identity the card is found under in its pane.
  const struct {
    const char* name;
    SettingsPane pane;
    const char* identity;
    std::function<ShortcutKey()> inForce;
  } cards[] = {
      {"the drawer's", DrawerFeature::drawerPane, "drawer",
       [&] { return feature<DrawerFeature>(*delegate).settings()->hotkey(); }},
      {"the audio output's", ProFeature::keyboardPane, "audioShortcut",
       [&] { return feature<AudioFeature>(*delegate).shortcut()->hotkey(); }},
  };
  const auto& settingsWindow = feature<AppWindowsFeature>(*delegate).settingsWindow();
  auto& windows = platform::WindowServer::Control::of(*services.windowServer());
  for (const auto& card : cards) {
    SCOPED_TRACE(card.name);
    settingsWindow->show(card.pane);
    auto& host = windows.content(*settingsWindow->window());
    // The places of the card's nodes that `query` finds; other cards of
    // the pane have recorders of their own.
    const auto inCard = [&](const By& query) {
      std::vector<std::string> paths;
      for (const auto& node : host.findAll(query))
        if (node.path.find("/#" + std::string(card.identity)) != std::string::npos) paths.push_back(node.path);
      return paths;
    };
    const auto tapInCard = [&](Key button) {
      const auto paths = inCard(By::text(L10n::t(button)).withRole(Role::button));
      return paths.size() == 1 && host.tap(By::path(paths.front()));
    };
    const auto refusedAsTheSystems = [&] { return !inCard(By::text(L10n::t(Key::shortcutSystemConflict))).empty(); };
    const auto record = [&](const ShortcutKey& key) {
      EXPECT_TRUE(tapInCard(Key::shortcutChange));
      windows.pressKey(key.keyCode, flagsFor(key.modifiers));
      settle();
    };
    const ShortcutKey before = card.inForce();

    record(machineTakes);
    EXPECT_TRUE(refusedAsTheSystems());
    EXPECT_EQ(card.inForce(), before);
    record(processTakes);
    EXPECT_FALSE(refusedAsTheSystems());
    EXPECT_EQ(card.inForce(), processTakes);
    // Back to its default, leaving the key free for the next card.
    EXPECT_TRUE(tapInCard(Key::shortcutReset));
    EXPECT_EQ(card.inForce(), before);
  }
}

TEST_F(AppLaunchAudioDevicesTest, AProfiledKeyboardAttachedAtLaunchIsLeftAsItIsAndAnnouncedOnce) {
  const int writesBefore = attachProfiledKeyboard();
  auto& hid = controlOf(*services.hid());
  launch();
  const auto& profiles = *feature<DeviceProfilesFeature>(*delegate).controller();
  EXPECT_EQ(profiles.connected(), std::vector<InputDeviceIdentity>{k380});
  EXPECT_EQ(hid.parameterWrites(), writesBefore) << "neither restored nor applied again";
  EXPECT_TRUE(feature<FunctionKeysFeature>(*delegate).setting()->standard());
  EXPECT_EQ(profiles.baseline(), DeviceSettings{}) << "the user's own settings are kept";
  EXPECT_EQ(noticesShowing("Device settings applied: K380"), 1u);

  runFor(DeviceProfileController::noticeDuration + 1);
  EXPECT_EQ(noticesShowing("Device settings applied: K380"), 0u) << "not announced again";
  EXPECT_EQ(hid.parameterWrites(), writesBefore);
}

// The features that show a short notice share one panel: a newer notice
// takes the place of the one on screen, whichever feature showed it.
TEST_F(AppLaunchAudioDevicesTest, TheFeaturesShareOneNoticePanel) {
  auto& audio = platform::AudioHardware::Control::of(*services.audio());
  const auto speakers = audio.addDevice({.uid = "spk", .name = "Speakers", .outputBuffers = {2}});
  audio.addDevice({.uid = "phones", .name = "Phones", .outputBuffers = {2}});
  audio.setDefaultOutput(speakers);
  (void)attachProfiledKeyboard();
  launch();
  ASSERT_EQ(noticesShowing("Device settings applied: K380"), 1u);

  feature<AudioFeature>(*delegate).shortcut()->cycleOutput();
  EXPECT_EQ(noticesShowing(L10n::t(L10n::Key::audioOutputNotice, "Phones")), 1u);
  EXPECT_EQ(noticesShowing("Device settings applied: K380"), 0u) << "replaced, not stacked";
}

}  // namespace
}  // namespace pommelbox
