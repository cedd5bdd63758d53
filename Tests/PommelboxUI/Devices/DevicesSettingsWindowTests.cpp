// The Audio and Devices tabs as the settings window shows them: built from
// their modules' controllers, empty without them, and pictures of the whole
// window on each.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "Platform/Views/ViewHost.h"
#include "PommelboxCore/Devices/ConnectionHistoryRecorder.h"
#include "PommelboxUI/App/AppModelsFixture.h"
#include "PommelboxUI/Audio/AudioFeature.h"
#include "PommelboxUI/Audio/AudioMachine.h"
#include "PommelboxUI/Audio/AudioProfileController.h"
#include "PommelboxUI/Devices/ConnectedDeviceList.h"
#include "PommelboxUI/Devices/ConnectionHistoryFeature.h"
#include "PommelboxUI/Devices/DeviceProfileController.h"
#include "PommelboxUI/Devices/DeviceProfilesFeature.h"
#include "PommelboxUI/Devices/InputDeviceWatcher.h"
#include "Support/SettingsWindowFixture.h"

namespace pommelbox::models_test {
namespace {

using platform::views::By;
using Bus = ConnectedDevice::Bus;

// Returns one fixed device on each bus, so every bus section of the pane has content.
class Attached final : public ConnectedDeviceSource {
 public:
  std::vector<ConnectedDevice> read() override {
    return {{"usb:1", "USB Hub", Bus::usb, "Acme", "480 Mb/s", 500, std::nullopt},
            {"tb:1", "Studio Display", Bus::thunderbolt, "Apple Inc.", "Up to 40 Gb/s", std::nullopt, std::nullopt},
            {"bt:1", "MX Master 3", Bus::bluetooth, std::nullopt, std::nullopt, std::nullopt, "Mouse"}};
  }
};

// Always reports one K380 keyboard as present and ignores the start callback, so the list of
// connected devices never changes.
class Keyboards final : public InputDeviceWatching {
 public:
  std::vector<InputDeviceIdentity> connected() const override {
    return {{0x046D, 1, std::nullopt, "K380", InputDeviceIdentity::Kind::keyboard}};
  }
  void start(std::function<void()>) override {}
};

class AudioDevicesTabsTest : public AppModelsTest, protected audio_test::AudioMachine {
 protected:
  // The window over `panes` and the modules' own.
  void open(SettingsPane pane, PaneTable panes) {
    // The audio machine is started before the window is built from the dependencies.
    started();
    settingsWindow.open(settingsDependencies(std::move(panes)), pane);
  }
  platform::views::ViewHost& content() { return settingsWindow.content(); }
  // The output and input devices are added and settled before the profile is created, so the
  // profile names devices that are present. Its volume of 35 appears as "Volume: 35%" in the Audio
  // tab.
  PaneTable withAudio() {
    output("phones", "Headphones");
    input("dock", "Dock");
    settle();
    const auto profiles = AudioProfileController::create({service, std::nullopt, notices});
    profiles->add(
        AudioProfile(platform::Uuid::random(), "dock", "Dock", "phones", "Headphones", std::nullopt, std::nullopt, 35));
    return {AudioFeature::pane(profiles)};
  }
  PaneTable withDevices() {
    // The background runs each job at once, so the read itself finishes immediately. Its result
    // still reaches the list through the main queue, which is why the test runs loop.runPending()
    // after opening.
    devices = ConnectedDeviceList::create(
        {.source = std::make_shared<Attached>(), .mainQueue = &main, .background = [](auto job) { job(); }});
    // The controller has no settings owner, no file and no notices. The profile turns function
    // keys on for the K380, which the card shows as "Function Keys: On".
    const auto profiles =
        DeviceProfileController::create({std::make_shared<Keyboards>(), nullptr, std::nullopt, nullptr});
    profiles->add(
        {platform::Uuid::random(), Keyboards().connected()[0], true, std::nullopt, std::nullopt, std::nullopt});
    profiles->start();
    const auto history = ConnectionHistoryRecorder::create(
        {ConnectionHistoryRecorder::Sources{}, std::nullopt, [] { return 1709640000.0; }});
    // One recorded connection gives the history part of the Devices tab something to show.
    history->receive({"usb:1", "USB Hub", Bus::usb, true, false});
    PaneParts parts;
    // The history parts go into the devices pane together with the device list and profiles.
    ConnectionHistoryFeature::addPaneParts(parts, history);
    return {DeviceProfilesFeature::pane(devices, profiles, parts)};
  }
  testing_support::SettingsWindowFixture settingsWindow;
  std::shared_ptr<ConnectedDeviceList> devices;
};

TEST_F(AudioDevicesTabsTest, TheAudioTabShowsTheModelsProfiles) {
  open(AudioFeature::audioPane, withAudio());
  EXPECT_TRUE(content().find(By::text("Output: Headphones \u00B7 Input: Keep \u00B7 Volume: 35%")));
  settingsWindow.writePictures("Devices", "settings-audio", 1200);
}

TEST_F(AudioDevicesTabsTest, TheDevicesTabReadsOnOpeningAndShowsItsCards) {
  open(DeviceProfilesFeature::devicesPane, withDevices());
  loop.runPending();
  // lastChecked is set once the result has passed through the main queue, which shows that opening
  // the tab started a read.
  EXPECT_TRUE(devices->lastChecked()) << "opening the tab read the devices";
  content().texts();
  for (const char* text : {"Studio Display", "MX Master 3", "K380", "Function Keys: On"})
    EXPECT_TRUE(content().find(By::text(text))) << text;
  settingsWindow.writePictures("Devices", "settings-devices", 1200);
}

// With null controllers, neither tab offers an Add or a Refresh button.
TEST_F(AudioDevicesTabsTest, WithoutTheirControllersTheTabsAreEmpty) {
  for (const SettingsPane pane : {AudioFeature::audioPane, DeviceProfilesFeature::devicesPane}) {
    open(pane, {AudioFeature::pane(nullptr), DeviceProfilesFeature::pane(nullptr, nullptr, {})});
    EXPECT_FALSE(content().find(By::text("Add").withRole(platform::views::Role::button)));
    EXPECT_FALSE(content().find(By::text("Refresh").withRole(platform::views::Role::button)));
  }
}

}  // namespace
}  // namespace pommelbox::models_test
