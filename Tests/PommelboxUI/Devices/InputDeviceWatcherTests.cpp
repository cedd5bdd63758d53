/*
 * Checks how LiveInputDeviceWatcher turns a HID device's properties into an InputDeviceIdentity,
 * and how it keeps its list of connected devices. A table of cases fixes the identity rules: which
 * properties must be integers, which devices are left out, the kind, the name fallback and the
 * serial. The remaining tests run the watcher over an in-memory HID system and a manual-clock run
 * loop. They check that it knows nothing before start, calls back once for each accepted interface
 * that arrives or leaves and stays silent for left-out ones. They also check that it lists
 * identities sorted and deduplicated, starts only once, and delivers callbacks in event-tracking
 * mode.
 */
#include "PommelboxUI/Devices/InputDeviceWatcher.h"

#include <gtest/gtest.h>

#include "Platform/Foundation/Clock.h"
#include "Platform/HID/HIDSystemControl.h"

namespace pommelbox::input_device_watcher_tests {
namespace {

using platform::PlistValue;
using Kind = InputDeviceIdentity::Kind;

// By default the keyboard gets the same vendor and product numbers, so tests that need separate
// identities pass their own.
PlistValue::Dictionary keyboard(std::string name, std::int64_t vendor = 0x046D, std::int64_t product = 0xC31C) {
  return {{"VendorID", vendor},
          {"ProductID", product},
          {"PrimaryUsagePage", 1},
          {"PrimaryUsage", 6},
          {"Product", std::move(name)}};
}

// Returns a copy of the properties with key set to value, or with key removed when value is
// nullopt.
PlistValue::Dictionary with(PlistValue::Dictionary properties, const std::string& key,
                            std::optional<PlistValue> value) {
  if (value) {
    properties[key] = *value;
  } else {
    properties.erase(key);
  }
  return properties;
}

// The vendor and product ids must be integers, or the device has no identity. Only a boolean true
// Built-In, or a Transport of exactly "Virtual", leaves a device out. An absent or non-integer
// usage keeps the keyboard kind. A serial is taken only when it is a non-empty string.
TEST(InputDeviceIdentityFromHID, ReadsThePropertiesOfADevice) {
  struct Case {
    const char* what;
    PlistValue::Dictionary properties;
    std::optional<InputDeviceIdentity> expected;
  };
  const auto base = keyboard("K380");
  const InputDeviceIdentity k380(0x046D, 0xC31C, std::nullopt, "K380", Kind::keyboard);
  // The name falls back to vendor and product in upper-case hex, with at least four digits.
  // Worked: 1452 and 641 give "05AC:0281", while 1 and 0xABCDE give "0001:ABCDE".
  const Case cases[] = {
      {"plain keyboard", base, k380},
      {"no vendor id", with(base, "VendorID", std::nullopt), std::nullopt},
      {"vendor id as text", with(base, "VendorID", "1133"), std::nullopt},
      {"no product id", with(base, "ProductID", std::nullopt), std::nullopt},
      {"product id as real", with(base, "ProductID", 50000.0), std::nullopt},
      {"built in", with(base, "Built-In", true), std::nullopt},
      {"built in false", with(base, "Built-In", false), k380},
      {"built in as integer", with(base, "Built-In", 1), k380},
      {"virtual", with(base, "Transport", "Virtual"), std::nullopt},
      {"lower-case virtual", with(base, "Transport", "virtual"), k380},
      {"transport as integer", with(base, "Transport", 7), k380},
      {"mouse", with(base, "PrimaryUsage", 2), InputDeviceIdentity(0x046D, 0xC31C, std::nullopt, "K380", Kind::mouse)},
      {"no primary usage", with(base, "PrimaryUsage", std::nullopt), k380},
      {"primary usage as text", with(base, "PrimaryUsage", "2"), k380},
      {"empty name", keyboard("", 1452, 641),
       InputDeviceIdentity(1452, 641, std::nullopt, "05AC:0281", Kind::keyboard)},
      {"no name", with(keyboard("", 1, 0xABCDE), "Product", std::nullopt),
       InputDeviceIdentity(1, 0xABCDE, std::nullopt, "0001:ABCDE", Kind::keyboard)},
      {"name kept untrimmed", keyboard(" K380 "),
       InputDeviceIdentity(0x046D, 0xC31C, std::nullopt, " K380 ", Kind::keyboard)},
      {"serial", with(base, "SerialNumber", "A1"), InputDeviceIdentity(0x046D, 0xC31C, "A1", "K380", Kind::keyboard)},
      {"empty serial", with(base, "SerialNumber", ""), k380},
      {"serial as integer", with(base, "SerialNumber", 12), k380},
  };
  const std::shared_ptr<platform::HIDSystem> hid = std::make_shared<platform::HIDSystem>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case attaches a new device to the same system, and its identity is read straight from
    // the device without starting a watcher.
    const auto device = controlOf(*hid).attach(c.properties);
    EXPECT_EQ(LiveInputDeviceWatcher::identity(*device), c.expected);
  }
  // An empty serial leaves the device free to match a profile for any serial.
  const auto unnamed = controlOf(*hid).attach(with(base, "SerialNumber", ""));
  EXPECT_TRUE(InputDeviceIdentity(0x046D, 0xC31C, "XYZ", "K380", Kind::keyboard)
                  .matches(*LiveInputDeviceWatcher::identity(*unnamed)));
}

// start() registers a callback that counts changes, then settles the loop so the callbacks for
// present devices are delivered.
class InputDeviceWatcherTest : public ::testing::Test {
 protected:
  void start() {
    watcher.start([this] { ++changes; });
    settle();
  }
  void settle() { loop.runUntil(loop.now() + 0.1); }
  std::vector<std::string> names() const {
    std::vector<std::string> result;
    for (const auto& identity : watcher.connected()) result.push_back(identity.name());
    return result;
  }
  platform::ManualClock clock{100.0};
  platform::RunLoop loop{clock};
  const std::shared_ptr<platform::HIDSystem> hid = std::make_shared<platform::HIDSystem>();
  LiveInputDeviceWatcher watcher{hid, loop};
  int changes = 0;
};

// Before start the watcher lists nothing and opens no HID manager. NoInputDeviceWatcher never
// lists a device or calls back, even after start.
TEST_F(InputDeviceWatcherTest, KnowsNothingUntilStarted) {
  controlOf(*hid).attach(keyboard("K380"));
  settle();
  EXPECT_TRUE(watcher.connected().empty());
  EXPECT_EQ(controlOf(*hid).openManagers(), 0);
  NoInputDeviceWatcher none;
  none.start([this] { ++changes; });
  EXPECT_TRUE(none.connected().empty());
  EXPECT_EQ(changes, 0);
}

// The built-in keyboard is left out, so start gives one callback for the K380 alone. The mouse
// then adds a second callback, and its departure a third.
TEST_F(InputDeviceWatcherTest, ReportsPresentDevicesArrivalsAndDepartures) {
  controlOf(*hid).attach(keyboard("K380"));
  controlOf(*hid).attach(with(keyboard("Built-in Keyboard"), "Built-In", true));
  start();
  EXPECT_EQ(names(), std::vector<std::string>{"K380"});
  EXPECT_EQ(changes, 1);

  auto mouse = controlOf(*hid).attach(with(keyboard("MX Master"), "PrimaryUsage", 2));  // no Built-In: recorded
  settle();
  EXPECT_EQ(changes, 2);
  ASSERT_EQ(watcher.connected().size(), 2u);
  EXPECT_EQ(watcher.connected()[1].kind(), Kind::mouse);

  controlOf(*hid).detach(mouse);
  settle();
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(names(), std::vector<std::string>{"K380"});
}

// Devices that are left out call back neither at start nor when they are unplugged.
TEST_F(InputDeviceWatcherTest, UnpluggingALeftOutDeviceCallsBackNothing) {
  auto builtIn = controlOf(*hid).attach(with(keyboard("Built-in"), "Built-In", true));
  auto virtualDevice = controlOf(*hid).attach(with(keyboard("Remapper"), "Transport", "Virtual"));
  auto anonymous = controlOf(*hid).attach(with(keyboard("?"), "VendorID", std::nullopt));
  start();
  EXPECT_EQ(changes, 0);
  for (const auto& device : {builtIn, virtualDevice, anonymous}) controlOf(*hid).detach(device);
  settle();
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(watcher.connected().empty());
}

// Sorting is by byte value, so upper-case names come before lower-case ones. Worked count: three
// plain keyboards, two Twin interfaces and two Combo interfaces give seven callbacks. The Twin
// interfaces share one identity and are listed once, while Combo's keyboard and mouse differ in
// kind and appear twice.
TEST_F(InputDeviceWatcherTest, ListsEachIdentityOnceSortedByNameCaseSensitively) {
  controlOf(*hid).attach(keyboard("b", 1, 1));
  controlOf(*hid).attach(keyboard("A", 2, 2));
  controlOf(*hid).attach(keyboard("a", 3, 3));
  // One keyboard presenting two keyboard interfaces, and a keyboard with a
  // trackpad: the same device under two kinds shows twice.
  auto first = controlOf(*hid).attach(keyboard("Twin", 4, 4));
  controlOf(*hid).attach(keyboard("Twin", 4, 4));
  controlOf(*hid).attach(keyboard("Combo", 5, 5));
  controlOf(*hid).attach(with(keyboard("Combo", 5, 5), "PrimaryUsage", 2));
  start();
  EXPECT_EQ(changes, 7);  // every accepted interface calls back
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "Combo", "Combo", "Twin", "a", "b"}));

  // The twin stays listed while its other interface is present.
  controlOf(*hid).detach(first);
  settle();
  // Unplugging one Twin interface still calls back, but the list keeps Twin because the other
  // interface is present.
  EXPECT_EQ(changes, 8);
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "Combo", "Combo", "Twin", "a", "b"}));
}

// The second start() is ignored: only one HID manager is open, and only the first callback counts
// the arrival.
TEST_F(InputDeviceWatcherTest, StartsOnceAndKeepsTheFirstCallback) {
  start();
  int second = 0;
  watcher.start([&second] { ++second; });
  EXPECT_EQ(controlOf(*hid).openManagers(), 1);
  controlOf(*hid).attach(keyboard("K380"));
  settle();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(second, 0);
}

// The arrival is delivered while the loop runs only in event-tracking mode, the mode used while a
// menu is open.
TEST_F(InputDeviceWatcherTest, WatchesInTheCommonModesSoMenusDoNotStopIt) {
  start();
  controlOf(*hid).attach(keyboard("K380"));
  loop.runUntil(loop.now() + 0.1, platform::RunLoop::eventTrackingMode);
  EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace pommelbox::input_device_watcher_tests
