// The device profile controller over the HID stand-in and the live watcher,
// with settings that a test can make refuse a change.

#include "PommelboxUI/Devices/DeviceProfileController.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/HID/HIDSystemControl.h"
#include "PommelboxCore/Storage/PrivateJSONFile.h"
#include "PommelboxUI/Devices/InputDeviceWatcher.h"
#include "PommelboxUI/Devices/LiveDeviceSettings.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/Shared/CutNoticePresenting.h"
#include "Support/TempDir.h"

namespace pommelbox::device_profile_controller_tests {
namespace {

namespace files = platform::files;
using platform::PlistValue;
using platform::Uuid;
using Kind = InputDeviceIdentity::Kind;

// Collects every notice text in order, so tests can check both the wording and how many notices
// appeared; each call also checks that the notice is shown for four seconds, so a wrong duration
// fails at the moment it is shown.
class Notices final : public BatteryNoticePresenting {
 public:
  void show(const std::string& text, double seconds) override {
    shown.push_back(text);
    EXPECT_EQ(seconds, 4);
  }
  std::vector<std::string> shown;
};

// Settings in memory; the function-key mode can be made to refuse changes.
class FakeSettings final : public DeviceSettingsApplying {
 public:
  DeviceSettings current() const override { return value; }
  // Counts every call, whether refused or not. With refuseFunctionKeys set, the old functionKeys
  // value stays while the other three settings are taken, so a test can see a restore that only
  // partly lands.
  void apply(const DeviceSettings& s) override {
    ++applied;
    if (!refuseFunctionKeys) value.functionKeys = s.functionKeys;
    value.windowsKeys = s.windowsKeys;
    value.scrollMouse = s.scrollMouse;
    value.scrollTrackpad = s.scrollTrackpad;
  }
  DeviceSettings value;
  bool refuseFunctionKeys = false;
  // Stays at zero when the controller decides nothing needs changing, which is how the launch test
  // sees that no restore-then-reapply happened.
  int applied = 0;
};

PlistValue::Dictionary keyboard(const std::string& name, std::int64_t product) {
  return {
      {"VendorID", 0x046D}, {"ProductID", product}, {"PrimaryUsagePage", 1}, {"PrimaryUsage", 6}, {"Product", name}};
}

// Builds a fixed UUID whose last character is n, so profiles get stable, distinct ids that a test
// can remove by value.
Uuid uuid(int n) { return *Uuid::parse("00000000-0000-4000-8000-00000000000" + std::to_string(n)); }

// The controller runs over a live watcher on an in-memory HID system and a run loop driven by a
// manual clock. An attach or detach made after start reaches the controller only when the test
// runs the loop through settle().
class DeviceProfileControllerTest : public ::testing::Test {
 protected:
  // Each call builds a fresh controller over the same file, so a second make() loads what an
  // earlier one saved; the tests use this to stand for a relaunch.
  std::shared_ptr<DeviceProfileController> make() {
    return DeviceProfileController::create(
        {std::make_shared<LiveInputDeviceWatcher>(hid, loop), settings, PrivateJSONFile(path), notices});
  }
  // Advances the manual clock by a tenth of a second, long enough for pending HID callbacks to be
  // delivered.
  void settle() { loop.runUntil(loop.now() + 0.1); }
  // Parses what the controller saved, so a test can check the profiles and whether a "baseline"
  // key is present.
  nlohmann::json file() const { return nlohmann::json::parse(*files::readFile(path)); }

  L10n::Override english{L10nLanguage::en};
  testing_support::TempDir dir;
  // The file lives under a fresh temporary directory, so each test starts with nothing saved.
  std::string path = PrivateJSONFile::defaultURL(DeviceProfileController::fileName, dir.path());
  platform::ManualClock clock{100.0};
  platform::RunLoop loop{clock};
  const std::shared_ptr<platform::HIDSystem> hid = std::make_shared<platform::HIDSystem>();
  std::shared_ptr<FakeSettings> settings = std::make_shared<FakeSettings>();
  std::shared_ptr<Notices> notices = std::make_shared<Notices>();
  const InputDeviceIdentity k380{0x046D, 1, std::nullopt, "K380", Kind::keyboard};
  const InputDeviceIdentity mx{0x046D, 2, std::nullopt, "MX Keys", Kind::keyboard};
  // Field order is id, identity, function keys, Windows keys, mouse scroll, trackpad scroll. This
  // profile turns Windows keys on and sets the mouse to natural; a nullopt field leaves that
  // setting untouched.
  const DeviceProfile windowsOnK380{uuid(1), k380, std::nullopt, true, ScrollDirection::natural, std::nullopt};
  const DeviceProfile traditionalOnMx{uuid(2), mx, true, std::nullopt, ScrollDirection::traditional, std::nullopt};
};

// No device is present at start, so nothing is applied and no baseline is written. The first match
// saves the settings in force (all defaults, hence windowsKeys false) before applying the profile.
// When the last matching device leaves, the baseline is put back and dropped from memory and from
// the file.
TEST_F(DeviceProfileControllerTest, TheFirstProfileStoresTheBaselineThenTheLastUnplugRestoresIt) {
  const auto controller = make();
  controller->add(windowsOnK380);
  controller->start();
  EXPECT_EQ(settings->applied, 0);
  EXPECT_FALSE(file().contains("baseline"));

  // Attached after start, so the device only arrives through the watcher callback delivered by
  // settle().
  const auto device = controlOf(*hid).attach(keyboard("K380", 1));
  settle();
  EXPECT_EQ(controller->connected(), std::vector<InputDeviceIdentity>{k380});
  EXPECT_EQ(file()["baseline"]["windowsKeys"], false);
  EXPECT_TRUE(settings->value.windowsKeys);
  EXPECT_EQ(settings->value.scrollMouse, ScrollDirection::natural);
  EXPECT_EQ(notices->shown, std::vector<std::string>{"Device settings applied: K380"});

  controlOf(*hid).detach(device);
  settle();
  EXPECT_EQ(settings->value, DeviceSettings{});
  EXPECT_FALSE(controller->baseline());
  EXPECT_FALSE(file().contains("baseline"));
  // Putting the baseline back shows no notice; the one entry is still the notice from applying the
  // profile.
  EXPECT_EQ(notices->shown.size(), 1u);
}

// Worked merge: the K380 profile gives windowsKeys on and mouse natural, the MX profile gives
// functionKeys on and mouse traditional. The MX profile is stored second, so its traditional mouse
// wins, giving {true, true, traditional, system}; neither profile sets the trackpad, so it stays
// system.
TEST_F(DeviceProfileControllerTest, TwoProfilesMergeInStoredOrderAndShareOneNotice) {
  controlOf(*hid).attach(keyboard("K380", 1));
  controlOf(*hid).attach(keyboard("MX Keys", 2));
  const auto controller = make();
  controller->add(windowsOnK380);
  controller->add(traditionalOnMx);
  controller->start();
  EXPECT_EQ(settings->value, (DeviceSettings{true, true, ScrollDirection::traditional, ScrollDirection::system}));
  EXPECT_EQ(notices->shown, std::vector<std::string>{"Device settings applied: K380, MX Keys"})
      << "the watcher lists both as it opens: one evaluation, one notice";
  // The watcher's callbacks for devices it already listed at start lead to no second notice.
  settle();
  EXPECT_EQ(notices->shown.size(), 1u) << "their matching callbacks announce nothing new";
}

// Stands for a relaunch. The settings already carry the profile's values and the file holds the
// baseline from the last run. The controller keeps that stored baseline instead of taking the
// changed current settings as a new one.
TEST_F(DeviceProfileControllerTest, AKeyboardAttachedAtLaunchKeepsItsStoredBaseline) {
  // The last run ended with the profile in force.
  settings->value = {false, true, ScrollDirection::natural, ScrollDirection::system};
  ASSERT_TRUE(files::createDirectories(files::parentPath(path)));
  const nlohmann::json stored = {
      {"version", 1},
      {"profiles", nlohmann::json::array()},
      {"baseline",
       {{"functionKeys", false}, {"windowsKeys", false}, {"scrollMouse", "system"}, {"scrollTrackpad", "system"}}}};
  controlOf(*hid).attach(keyboard("K380", 1));
  {
    const auto seed = make();
    seed->add(windowsOnK380);
  }
  auto document = file();
  document["baseline"] = stored["baseline"];
  ASSERT_TRUE(files::writeAtomically(path, document.dump()));

  const auto controller = make();
  controller->start();
  // The settings in force already equal the profile's target, so no apply call is made at all.
  EXPECT_EQ(settings->applied, 0) << "no restore, then re-apply";
  EXPECT_EQ(controller->baseline(), DeviceSettings{});
  EXPECT_EQ(notices->shown, std::vector<std::string>{"Device settings applied: K380"});
}

// The function-key mode keeps its on value during the restore, so the settings do not come back to
// the baseline. The controller then keeps the baseline in memory and on disk, and a later
// evaluate() tries the restore again.
TEST_F(DeviceProfileControllerTest, ARefusedRestoreKeepsTheBaselineAndRetries) {
  const auto controller = make();
  controller->add(traditionalOnMx);
  controller->start();
  const auto device = controlOf(*hid).attach(keyboard("MX Keys", 2));
  settle();
  EXPECT_TRUE(settings->value.functionKeys);

  settings->refuseFunctionKeys = true;
  controlOf(*hid).detach(device);
  settle();
  EXPECT_TRUE(settings->value.functionKeys) << "the mode refused the change";
  EXPECT_EQ(controller->baseline(), DeviceSettings{}) << "kept";
  EXPECT_TRUE(file().contains("baseline"));

  settings->refuseFunctionKeys = false;
  // Called directly, with no device event, to show that the retry needs only a new evaluation.
  controller->evaluate();
  EXPECT_EQ(settings->value, DeviceSettings{});
  EXPECT_FALSE(controller->baseline());
  EXPECT_FALSE(file().contains("baseline"));
}

// A profile that sets nothing captures no baseline and shows no notice. Removing an unknown id
// changes nothing, and removing a known one empties the saved list.
TEST_F(DeviceProfileControllerTest, ProfilesThatSetNothingAndRemovalAndBadFiles) {
  controlOf(*hid).attach(keyboard("K380", 1));
  const auto controller = make();
  controller->add(DeviceProfile{uuid(3), k380, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
  controller->start();
  EXPECT_FALSE(controller->baseline());
  EXPECT_TRUE(notices->shown.empty());
  controller->remove(uuid(9));
  EXPECT_EQ(file()["profiles"].size(), 1u);
  controller->remove(uuid(3));
  EXPECT_TRUE(file()["profiles"].empty());

  // The first text holds a scroll direction that is not one of the known values; the second is not
  // an object at all. Each one loads as no profiles and no baseline, and the file is moved away
  // from its path.
  for (const char* text : {R"({"version": 3, "profiles": [], "baseline": {"functionKeys": true, "windowsKeys": false,
                               "scrollMouse": "sideways", "scrollTrackpad": "system"}})",
                           "[]"}) {
    ASSERT_TRUE(files::writeAtomically(path, text));
    const auto reloaded = make();
    EXPECT_TRUE(reloaded->profiles().empty());
    EXPECT_FALSE(reloaded->baseline());
    EXPECT_FALSE(files::exists(path)) << "set aside";
  }
  // The only odd thing in this document is its version number. It loads and stays in place, so the
  // version alone does not set a file aside.
  ASSERT_TRUE(files::writeAtomically(path, R"({"version": 9, "profiles": []})"));
  EXPECT_TRUE(files::exists(path));
  make();
  EXPECT_TRUE(files::exists(path)) << "any version reads";

  // The ephemeral controller is built without a device source of its own, and after start it lists
  // no connected devices.
  const auto preview = DeviceProfileController::ephemeral();
  preview->add(windowsOnK380);
  preview->start();
  EXPECT_TRUE(preview->connected().empty());
}

// The notice shows the device name exactly as given; %@, %d and the trailing % come through
// unchanged. Product 7 ties the attached keyboard to the odd identity.
TEST_F(DeviceProfileControllerTest, NamesWithPercentSignsAreShownAsTheyAre) {
  const InputDeviceIdentity odd{0x046D, 7, std::nullopt, "Keys %@ %d 100%", Kind::keyboard};
  const auto controller = make();
  controller->add(DeviceProfile{uuid(4), odd, true, std::nullopt, std::nullopt, std::nullopt});
  controller->start();
  controlOf(*hid).attach(keyboard("Keys %@ %d 100%", 7));
  settle();
  EXPECT_EQ(notices->shown, std::vector<std::string>{"Device settings applied: Keys %@ %d 100%"});
}

// Devices present before start() appear in connected() as soon as start() returns, before the loop
// has delivered any callback. Running the loop afterwards does not add them a second time.
TEST(InputDeviceWatcherAtStart, ListsTheAttachedDevicesBeforeTheirCallbacks) {
  platform::ManualClock clock{100.0};
  platform::RunLoop loop{clock};
  const std::shared_ptr<platform::HIDSystem> hid = std::make_shared<platform::HIDSystem>();
  controlOf(*hid).attach(keyboard("K380", 1));
  LiveInputDeviceWatcher watcher{hid, loop};
  int changes = 0;
  watcher.start([&] { ++changes; });
  ASSERT_EQ(watcher.connected().size(), 1u);
  EXPECT_EQ(watcher.connected()[0].name(), "K380");
  loop.runUntil(loop.now() + 0.1);
  EXPECT_EQ(watcher.connected().size(), 1u);
}

}  // namespace
}  // namespace pommelbox::device_profile_controller_tests
