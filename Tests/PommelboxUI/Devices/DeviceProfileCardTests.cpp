// The device profile card through ViewHost, over the HID stand-in and the
// live watcher: what each choice of the form stores, when Add is offered,
// and the chosen device held by identity while the list re-sorts.

#include "PommelboxUI/Devices/DeviceProfileCard.h"

#include <gtest/gtest.h>

#include "Platform/Foundation/RunLoop.h"
#include "Platform/HID/HIDSystemControl.h"
#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"
#include "PommelboxUI/Devices/DeviceProfileController.h"
#include "PommelboxUI/Devices/InputDeviceWatcher.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/L10n/L10nFixture.h"
#include "PommelboxUI/PaneShots.h"

namespace pommelbox {
namespace {

using namespace platform::views;
using platform::PlistValue;

// The vendor ID is fixed, and the product ID tells the devices apart. The usage fields are those a
// keyboard case in these tests carries.
PlistValue::Dictionary keyboard(const std::string& name, std::int64_t product) {
  return {
      {"VendorID", 0x046D}, {"ProductID", product}, {"PrimaryUsagePage", 1}, {"PrimaryUsage", 6}, {"Product", name}};
}

class DeviceProfileCardTest : public ::testing::Test {
 protected:
  // The controller is started before any attach, so the watcher sees every device the tests add.
  DeviceProfileCardTest() { profiles->start(); }

  // The loop is settled after each attach, so the watcher's update reaches the controller and the
  // card before the test looks.
  std::shared_ptr<platform::HIDDevice> attach(const std::string& name, std::int64_t product) {
    const auto device = controlOf(*hid).attach(keyboard(name, product));
    settle();
    return device;
  }
  // Runs the loop up to 0.1 s past the manual clock's current time.
  void settle() { loop.runUntil(loop.now() + 0.1); }
  // The result of find is dereferenced, so the picker must be on screen.
  Node picker(const std::string& identifier) { return *host.find(By::identifier("deviceProfile." + identifier)); }
  bool choose(const std::string& identifier, const std::string& option) {
    return host.choose(By::identifier("deviceProfile." + identifier), option);
  }
  Node add() { return *host.find(By::text("Add").withRole(Role::button)); }

  L10n::Override english{L10nLanguage::en, sourceTreeTables()};
  platform::ManualClock clock{100.0};
  platform::RunLoop loop{clock};
  const std::shared_ptr<platform::HIDSystem> hid = std::make_shared<platform::HIDSystem>();
  std::shared_ptr<DeviceProfileController> profiles = DeviceProfileController::create(
      {std::make_shared<LiveInputDeviceWatcher>(hid, loop), nullptr, std::nullopt, nullptr});
  ViewHost host{{640, 700}, [this] { return DeviceProfileCard(profiles); }};
};

TEST_F(DeviceProfileCardTest, EachChoiceOfTheFormStoresItsValue) {
  attach("MX Keys", 2);
  struct Case {
    const char* functionKeys;
    const char* windowsKeys;
    const char* mouse;
    const char* trackpad;
    std::optional<bool> storedFunctionKeys;
    std::optional<bool> storedWindowsKeys;
    std::optional<ScrollDirection> storedMouse;
    std::optional<ScrollDirection> storedTrackpad;
  } cases[] = {
      {"On", "Keep", "Keep", "Keep", true, std::nullopt, std::nullopt, std::nullopt},
      {"Off", "On", "Keep", "Keep", false, true, std::nullopt, std::nullopt},
      {"Keep", "Off", "Natural", "Keep", std::nullopt, false, ScrollDirection::natural, std::nullopt},
      {"Keep", "Keep", "Traditional", "System Setting", std::nullopt, std::nullopt, ScrollDirection::traditional,
       ScrollDirection::system},
  };
  // The device is chosen again on every round because Add resets the whole form. "Keep" stores
  // nullopt, On and Off store true and false, and "System Setting" stores the system scroll
  // direction.
  for (const Case& c : cases) {
    ASSERT_TRUE(choose("device", "MX Keys"));
    ASSERT_TRUE(choose("functionKeys", c.functionKeys));
    ASSERT_TRUE(choose("windowsKeys", c.windowsKeys));
    ASSERT_TRUE(choose("scrollMouse", c.mouse));
    ASSERT_TRUE(choose("scrollTrackpad", c.trackpad));
    ASSERT_TRUE(host.tap(By::text("Add").withRole(Role::button)));
    // The newest profile is the last one in the list.
    const DeviceProfile& made = profiles->profiles().back();
    EXPECT_EQ(made.device.name(), "MX Keys");
    EXPECT_EQ(made.functionKeys, c.storedFunctionKeys) << c.functionKeys;
    EXPECT_EQ(made.windowsKeys, c.storedWindowsKeys) << c.windowsKeys;
    EXPECT_EQ(made.scrollMouse, c.storedMouse) << c.mouse;
    EXPECT_EQ(made.scrollTrackpad, c.storedTrackpad) << c.trackpad;

    // Add resets the whole form.
    EXPECT_EQ(picker("device").selection, "Choose a device");
    for (const char* setting : {"functionKeys", "windowsKeys", "scrollMouse", "scrollTrackpad"})
      EXPECT_EQ(picker(setting).selection, "Keep") << setting;
  }
  EXPECT_EQ(profiles->profiles().size(), std::size(cases));
  // Each row lists only the settings its profile sets: the fourth case sets only scrolling, and
  // the second sets only the two key settings.
  EXPECT_TRUE(host.find(By::text("Mouse scrolling: Traditional \u00B7 Trackpad scrolling: System Setting")));
  EXPECT_TRUE(host.find(By::text("Function Keys: Off \u00B7 Windows shortcuts: On")));

  // There is one Remove button per profile. Tapping the first one removes exactly one profile.
  const auto removes = host.findAll(By::text("Remove").withRole(Role::button));
  ASSERT_EQ(removes.size(), std::size(cases));
  ASSERT_TRUE(host.tap(By::path(removes[0].path)));
  EXPECT_EQ(profiles->profiles().size(), std::size(cases) - 1);
}

TEST_F(DeviceProfileCardTest, AddNeedsAConnectedDeviceAndASettingToChange) {
  host.texts();
  EXPECT_TRUE(host.find(By::text(L10n::t(L10n::Key::deviceProfilesNoDevice))));
  EXPECT_FALSE(host.find(By::identifier("deviceProfile.device"))) << "no form without a device";

  attach("MX Keys", 2);
  EXPECT_FALSE(host.find(By::text(L10n::t(L10n::Key::deviceProfilesNoDevice))));
  EXPECT_EQ(picker("device").options, (std::vector<std::string>{"Choose a device", "MX Keys"}));
  // Add stays off until a device is chosen and at least one setting is something other than Keep.
  EXPECT_FALSE(add().isEnabled) << "no device chosen";
  choose("windowsKeys", "On");
  EXPECT_FALSE(add().isEnabled) << "still no device chosen";
  choose("windowsKeys", "Keep");
  choose("device", "MX Keys");
  EXPECT_FALSE(add().isEnabled) << "a profile that changes nothing";
  choose("scrollTrackpad", "Natural");
  EXPECT_TRUE(add().isEnabled);
}

TEST_F(DeviceProfileCardTest, TheChosenDeviceIsKeptByIdentityWhileTheListResorts) {
  attach("MX Keys", 2);
  choose("device", "MX Keys");
  choose("functionKeys", "On");

  // A device whose name sorts first takes the first place in the list.
  attach("K380", 1);
  // K380 sorts before MX Keys, yet the selection stays on MX Keys, and the saved profile has
  // product ID 2. The choice follows the device itself, not its place in the list.
  EXPECT_EQ(picker("device").options, (std::vector<std::string>{"Choose a device", "K380", "MX Keys"}));
  EXPECT_EQ(picker("device").selection, "MX Keys");
  ASSERT_TRUE(host.tap(By::text("Add").withRole(Role::button)));
  ASSERT_EQ(profiles->profiles().size(), 1u);
  EXPECT_EQ(profiles->profiles()[0].device.name(), "MX Keys");
  EXPECT_EQ(profiles->profiles()[0].device.productID(), 2);
}

TEST_F(DeviceProfileCardTest, WhileTheChosenDeviceIsAwayThePlaceholderShowsAndAddIsOff) {
  attach("K380", 1);
  const auto mx = attach("MX Keys", 2);
  choose("device", "MX Keys");
  choose("windowsKeys", "On");
  EXPECT_TRUE(add().isEnabled);

  // Once the chosen device is detached, the picker falls back to its placeholder, and a tap on Add
  // stores nothing.
  controlOf(*hid).detach(mx);
  settle();
  EXPECT_EQ(picker("device").selection, "Choose a device");
  EXPECT_FALSE(add().isEnabled);
  host.tap(By::text("Add").withRole(Role::button));
  EXPECT_TRUE(profiles->profiles().empty()) << "K380 is not profiled in its place";
}

TEST_F(DeviceProfileCardTest, Pictures) {
  host.texts();
  host.setSize({640, host.idealSize().height});
  pane_shots::write(host, "Devices", "profile-card-no-devices");
  attach("K380", 1);
  attach("MX Keys", 2);
  // A profile is added straight to the controller for the first connected device, so the picture
  // shows a row next to the filled form.
  profiles->add(
      {platform::Uuid::random(), profiles->connected()[0], std::nullopt, true, ScrollDirection::natural, std::nullopt});
  choose("device", "MX Keys");
  choose("functionKeys", "On");
  host.texts();
  host.setSize({640, host.idealSize().height});
  pane_shots::write(host, "Devices", "profile-card-rows-and-form");
}

}  // namespace
}  // namespace pommelbox
