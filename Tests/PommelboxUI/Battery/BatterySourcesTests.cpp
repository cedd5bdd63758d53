// The live battery source over a simulated Mac: each of its five sources,
// the merge that names each device once, tools that are missing, garbled or
// stuck, and reads on a thread of their own while the main thread plugs
// devices and switches power.

#include "PommelboxUI/Battery/BatterySources.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <thread>

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "PommelboxUI/Battery/BatteryMachine.h"
#include "PommelboxUI/L10n/L10nControl.h"

namespace pommelbox {
namespace {

using namespace battery_test;
using Kind = BatteryDeviceKind;
using Readings = std::vector<BatteryReading>;

// English is forced so that the Mac reading is named "This Mac", and each test starts from a fresh
// simulated Machine.
class BatterySourcesTest : public ::testing::Test {
 protected:
  L10n::Override english{L10nLanguage::en};
  Machine machine;
};

// The percentage is current × 100 / max, cut down to a whole number: 57 of 58 gives 98, and 10 of
// 58 gives 17. Charging is true only with the state "AC Power", even at 58 of 58.
TEST_F(BatterySourcesTest, TheMacBatteryIsTheFirstInternalBatteryWithUsableCapacities) {
  // The huge cases need arithmetic that cannot overflow: huge of huge − 1 clamps to 100, and huge
  // / 2 of huge is just under half, so it reads 49.
  constexpr std::int64_t huge = std::numeric_limits<std::int64_t>::max();
  struct Case {
    const char* what;
    std::optional<PlistValue> description;
    std::optional<Readings> expected;  // none: no Mac reading
  } cases[] = {
      {"57 of 58 on mains",
       Dictionary{{"Type", "InternalBattery"},
                  {"Current Capacity", 57},
                  {"Max Capacity", 58},
                  {"Power Source State", "AC Power"}},
       Readings{{"mac", "This Mac", Kind::mac, 98, true}}},
      {"full on mains still charges",
       Dictionary{{"Type", "InternalBattery"},
                  {"Current Capacity", 58},
                  {"Max Capacity", 58},
                  {"Power Source State", "AC Power"}},
       Readings{{"mac", "This Mac", Kind::mac, 100, true}}},
      {"on battery",
       Dictionary{{"Type", "InternalBattery"},
                  {"Current Capacity", 10},
                  {"Max Capacity", 58},
                  {"Power Source State", "Battery Power"}},
       Readings{{"mac", "This Mac", Kind::mac, 17, false}}},
      {"no state", Dictionary{{"Type", "InternalBattery"}, {"Current Capacity", 10}, {"Max Capacity", 58}},
       Readings{{"mac", "This Mac", Kind::mac, 17, false}}},
      // × 100 would not fit in 64 bits.
      {"a huge current capacity",
       Dictionary{{"Type", "InternalBattery"}, {"Current Capacity", huge}, {"Max Capacity", huge - 1}},
       Readings{{"mac", "This Mac", Kind::mac, 100, false}}},
      {"just under a huge maximum",
       Dictionary{{"Type", "InternalBattery"}, {"Current Capacity", huge / 2}, {"Max Capacity", huge}},
       Readings{{"mac", "This Mac", Kind::mac, 49, false}}},
      {"a negative charge", Dictionary{{"Type", "InternalBattery"}, {"Current Capacity", -5}, {"Max Capacity", 58}},
       Readings{{"mac", "This Mac", Kind::mac, 0, false}}},
      {"maximum 0", Dictionary{{"Type", "InternalBattery"}, {"Current Capacity", 5}, {"Max Capacity", 0}},
       std::nullopt},
      {"capacities as texts", Dictionary{{"Type", "InternalBattery"}, {"Current Capacity", "57"}, {"Max Capacity", 58}},
       std::nullopt},
      {"a UPS", Dictionary{{"Type", "UPS"}, {"Current Capacity", 57}, {"Max Capacity", 58}}, std::nullopt},
      {"a type in other case", Dictionary{{"Type", "internalbattery"}, {"Current Capacity", 57}, {"Max Capacity", 58}},
       std::nullopt},
      {"an empty description", Dictionary{}, std::nullopt},
      {"a description that is not a dictionary", PlistValue("InternalBattery"), std::nullopt},
      {"no description", std::nullopt, std::nullopt},
  };
  // A Machine per case, so the one power source named "battery" is the only one listed.
  for (const Case& c : cases) {
    Machine mac;
    controlOf(*mac.power).setPowerSource("battery", c.description);
    // value_or turns the no-reading cases into an empty list, which is the form macBattery
    // returns.
    EXPECT_EQ(mac.source().macBattery(), c.expected.value_or(Readings{})) << c.what;
  }
}

TEST_F(BatterySourcesTest, LaterOrUnreadablePowerSourcesGiveNoSecondMacReading) {
  controlOf(*machine.power).setPowerSource("ups", Dictionary{{"Type", "UPS"}});
  machine.internalBattery(29, 58, "Battery Power");
  controlOf(*machine.power)
      .setPowerSource("second",
                      Dictionary{{"Type", "InternalBattery"}, {"Current Capacity", 58}, {"Max Capacity", 58}});
  // The UPS is skipped and the first internal battery wins (29 of 58 gives 50), so the later full
  // battery adds no second reading.
  EXPECT_EQ(machine.source().macBattery(), (Readings{{"mac", "This Mac", Kind::mac, 50, false}}));
  // When either the list of power sources or their descriptions cannot be read, there is no Mac
  // reading at all.
  controlOf(*machine.power).setPowerSourcesListReadable(false);
  EXPECT_TRUE(machine.source().macBattery().empty());
  controlOf(*machine.power).setPowerSourcesListReadable(true);
  controlOf(*machine.power).setPowerSourcesInfoReadable(false);
  EXPECT_TRUE(machine.source().macBattery().empty());
}

TEST_F(BatterySourcesTest, AppleAccessoriesComeFromTheRegistryByProductName) {
  // A DeviceAddress given as text becomes the reading's id; without one, the product name is used
  // as the id.
  machine.appleAccessory("Magic Keyboard with Touch ID", 55, "aa-bb-cc-dd-ee-01");
  // The kind comes from the product name whatever its case, and "Trackpad and Keyboard" counts as
  // a trackpad. Levels clamp to 0…100 (120 gives 100, −5 gives 0), and "AirPods" gives no reading.
  machine.appleAccessory("MAGIC KEYBOARD", 60);
  machine.appleAccessory("Trackpad and Keyboard", 70);
  machine.appleAccessory("Magic Mouse", 120);
  machine.appleAccessory("Pencil Mouse", -5);
  machine.appleAccessory("AirPods", 50);
  // A BatteryPercent stored as text, a missing Product or a service of another class drops the
  // device. A numeric DeviceAddress only loses the id, which falls back to the name.
  controlOf(*machine.registry)
      .plug({"AppleDeviceManagementHIDEventService",
             "text level",
             {{"Product", "Text Mouse"}, {"BatteryPercent", "50"}}});
  controlOf(*machine.registry).plug({"AppleDeviceManagementHIDEventService", "no product", {{"BatteryPercent", 50}}});
  controlOf(*machine.registry)
      .plug({"AppleDeviceManagementHIDEventService",
             "address not text",
             {{"Product", "Odd Mouse"}, {"BatteryPercent", 33}, {"DeviceAddress", 7}}});
  controlOf(*machine.registry)
      .plug({"IOUSBHostDevice", "other class", {{"Product", "USB Mouse"}, {"BatteryPercent", 1}}});

  EXPECT_EQ(machine.source().appleDevices(),
            (Readings{{"aa-bb-cc-dd-ee-01", "Magic Keyboard with Touch ID", Kind::keyboard, 55, false},
                      {"MAGIC KEYBOARD", "MAGIC KEYBOARD", Kind::keyboard, 60, false},
                      {"Trackpad and Keyboard", "Trackpad and Keyboard", Kind::trackpad, 70, false},
                      {"Magic Mouse", "Magic Mouse", Kind::mouse, 100, false},
                      {"Pencil Mouse", "Pencil Mouse", Kind::mouse, 0, false},
                      {"Odd Mouse", "Odd Mouse", Kind::mouse, 33, false}}));
  // heldReferences counts registry objects taken and not yet released. It must be zero after a
  // normal read and also after a read in which every property lookup fails.
  EXPECT_EQ(controlOf(*machine.registry).heldReferences(), 0u) << "every service and the iterator released";

  controlOf(*machine.registry).failPropertyReads(true);
  EXPECT_TRUE(machine.source().appleDevices().empty());
  EXPECT_EQ(controlOf(*machine.registry).heldReferences(), 0u);
}

TEST_F(BatterySourcesTest, TheToolsAreRunWithTheirOwnArgumentsAndTheirOutputParsed) {
  machine.sampleTools();
  const LiveBatterySource source = machine.source();
  // A pmset reading's id is "accps:" plus the id in the tool's line. A line with no id still gets
  // the bare prefix, and here also level 0.
  EXPECT_EQ(source.powerAccessories(), (Readings{{"accps:1234", "Magic Mouse", Kind::mouse, 45, false},
                                                 {"accps:5678", "MX Keys", Kind::keyboard, 80, true},
                                                 {"accps:", "Magic Trackpad", Kind::trackpad, 0, false}}));
  const Readings bluetooth = source.bluetoothProfiler();
  ASSERT_EQ(bluetooth.size(), 4u);
  // The reading takes 75, the right bud's level rather than the case's 50, while its detail text
  // lists all three parts.
  EXPECT_EQ(bluetooth[0], (BatteryReading{"aa-bb-cc-dd-ee-01", "Alpha Pods", Kind::other, 75, false,
                                          "L 80% \u00B7 R 75% \u00B7 Case 50%"}));
  EXPECT_EQ(bluetooth[2], (BatteryReading{"22:33:44:55:66:77", "Magic Keyboard", Kind::keyboard, 100, false}));
  // Each tool runs once per call, at its fixed path and with its own arguments, in the order the
  // two calls were made.
  EXPECT_EQ(machine.tools->calls(), (std::vector<std::string>{"/usr/bin/pmset -g accps",
                                                              "/usr/sbin/system_profiler SPBluetoothDataType -json"}));
}

TEST_F(BatterySourcesTest, GarbledOrMissingToolOutputGivesWhatTheParsersMakeOfIt) {
  struct Case {
    const char* what;
    std::optional<std::string> output;
    std::size_t accessories;
  } cases[] = {
      {"missing", std::nullopt, 0},
      {"empty", "", 0},
      {"not JSON and not lines", "\x01\x02 garbage", 0},
      {"not UTF-8", "-Mouse \xFF\xFE (id=9)\t45%; discharging", 1},
      {"cut off mid-line", "-Magic Mouse (id=1234)\t4", 0},
  };
  // The same bytes go to both tools. The pmset parser keeps a complete line even when it holds
  // bytes that are not UTF-8, and no case yields a Bluetooth reading.
  for (const Case& c : cases) {
    // A fresh Machine per case, so the output from an earlier case never answers for a tool that
    // should be missing.
    Machine m;
    m.tools->set(LiveBatterySource::pmsetPath, {c.output});
    m.tools->set(LiveBatterySource::systemProfilerPath, {c.output});
    EXPECT_EQ(m.source().powerAccessories().size(), c.accessories) << c.what;
    EXPECT_TRUE(m.source().bluetoothProfiler().empty()) << c.what;
  }
}

// read() lists the sources in the order Mac, registry, pmset, Bluetooth profiler and HID devices.
// A later reading is dropped when its normalised id or name matches an earlier one.
TEST_F(BatterySourcesTest, EachDeviceIsListedOnceAndTheEarlierSourceWins) {
  machine.internalBattery(57, 58);
  // The registry keyboard's dashed address normalises like the profiler's colon form, so the
  // profiler's "Magic Keyboard" at 100 is dropped and the registry's level of 15 stays.
  machine.appleAccessory("Desk Keyboard", 15, "22-33-44-55-66-77");
  machine.sampleTools();
  machine.logitech("MX Anywhere 3", 40);
  // The sample names that keyboard "22:33:44:55:66:77" too.
  EXPECT_EQ(machine.source().read(),
            (Readings{{"mac", "This Mac", Kind::mac, 98, true},
                      {"22-33-44-55-66-77", "Desk Keyboard", Kind::keyboard, 15, false},
                      {"accps:1234", "Magic Mouse", Kind::mouse, 45, false},
                      {"accps:5678", "MX Keys", Kind::keyboard, 80, true},
                      {"accps:", "Magic Trackpad", Kind::trackpad, 0, false},
                      {"aa-bb-cc-dd-ee-01", "Alpha Pods", Kind::other, 75, false, "L 80% \u00B7 R 75% \u00B7 Case 50%"},
                      {"Case Only", "Case Only", Kind::other, 40, false, "Case 40%"},
                      {"11:22:33:44:55:66", "zeta Mouse", Kind::mouse, 85, false},
                      {"hidpp:MX Anywhere 3", "MX Anywhere 3", Kind::mouse, 40, false}}));
}

// pmset is never given an output, so its source reports nothing, leaving the Mac reading plus the
// four profiler readings: five in all.
TEST_F(BatterySourcesTest, AMissingToolLeavesTheOtherSourcesReporting) {
  machine.internalBattery(29, 58, "Battery Power");
  machine.tools->set(LiveBatterySource::systemProfilerPath, {coreFixture("bluetooth-sample.json")});
  const Readings readings = machine.source().read();
  ASSERT_EQ(readings.size(), 5u);
  EXPECT_EQ(readings.front().id(), "mac");
}

TEST_F(BatterySourcesTest, TheMergeMatchesNormalisedIdsThenNames) {
  auto reading = [](std::string id, std::string name) {
    return BatteryReading(std::move(id), std::move(name), Kind::mouse, 50, false);
  };
  // An id stays seen even when its reading is dropped, so in that case the third reading shares id
  // "2" with the dropped "magic mouse" and goes too. Names or ids that normalise to nothing match
  // no other reading, so each such reading is kept.
  struct Case {
    const char* what;
    Readings readings;
    std::vector<std::string> kept;  // ids
  } cases[] = {
      {"one address written two ways",
       {reading("aa-bb-cc-01", "Mouse A"), reading("AA:BB:CC:01", "Mouse B")},
       {"aa-bb-cc-01"}},
      {"names apart only in case and punctuation",
       {reading("1", "MX Master 3S"), reading("2", "mx-master 3s!")},
       {"1"}},
      {"a dropped reading's id is still seen",
       {reading("1", "Magic Mouse"), reading("2", "magic mouse"), reading("2", "Other Mouse")},
       {"1"}},
      {"different devices", {reading("1", "Mouse"), reading("2", "Keyboard")}, {"1", "2"}},
      // Names of symbols or emoji alone normalise to nothing and match no one.
      {"names without letters", {reading("1", "🖱️"), reading("2", "🔋"), reading("3", "!!!")}, {"1", "2", "3"}},
      {"ids without letters", {reading("—", "Left"), reading("…", "Right")}, {"—", "…"}},
      {"letters of other scripts and numbers", {reading("1", "마우스 Ⅱ"), reading("2", "마우스Ⅱ")}, {"1"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> kept;
    // merged keeps the first reading of each match, and keeps the readings it retains in their
    // input order.
    for (const BatteryReading& r : BatterySources::merged(c.readings)) kept.push_back(r.id());
    EXPECT_EQ(kept, c.kept) << c.what;
  }
  // normalised lowercases and keeps only letters and digits, so colons, dashes and spaces fall
  // away.
  EXPECT_EQ(BatterySources::normalised("AA:BB:cc-DD 12"), "aabbccdd12");
}

// With no source behind it, read returns an empty list.
TEST_F(BatterySourcesTest, NoBatterySourceReadsNothing) { EXPECT_TRUE(NoBatterySource().read().empty()); }

// The battery reads run on a queue of their own while the main thread plugs
// accessories and switches power; the main thread's own watchers still hear
// of every change.
TEST_F(BatterySourcesTest, ReadsOnAQueueWhileTheMainThreadPlaysTheMachine) {
  // The reader thread's source reads this same Machine while the main thread keeps changing it.
  // The watchers set up below hear of those changes on the run loop driven here.
  machine.sampleTools();
  machine.internalBattery(57, 58);
  platform::ManualClock clock;
  platform::RunLoop loop{clock};
  // The registry port delivers on this queue, which runs on the same loop as the HID and power
  // sources, so one runPending delivers all three kinds of event.
  platform::DispatchQueue main{"main", loop};

  int hidArrivals = 0, powerChanges = 0, registryArrivals = 0;
  // Only a matching callback is registered, so detaching a mouse later does not count as an
  // arrival.
  platform::HIDManager watcher{*machine.hid};
  watcher.setDeviceMatching({{platform::HIDSystem::propertyVendorID, 0x046D}});
  watcher.registerDeviceMatchingCallback([&](platform::IOReturn, const auto&) { ++hidArrivals; });
  watcher.scheduleWithRunLoop(loop, platform::RunLoop::defaultMode);
  watcher.open();
  auto power = machine.power->createNotificationRunLoopSource([&] { ++powerChanges; });
  power->addToRunLoop(loop, platform::RunLoop::defaultMode);
  auto port = machine.registry->createNotificationPort();
  port->setDispatchQueue(main);
  platform::IOObject iterator = 0;
  // Each matched service is released after it is counted, so the registry's references stay
  // balanced.
  auto drain = [&](platform::IOObject it) {
    while (const platform::IOObject entry = machine.registry->iteratorNext(it)) {
      ++registryArrivals;
      machine.registry->objectRelease(entry);
    }
  };
  auto notification = machine.registry->addMatchingNotification(port, platform::firstMatchNotification,
                                                                "AppleDeviceManagementHIDEventService", drain);
  iterator = notification.iterator;
  // The iterator is drained once right away, before any keyboard is plugged, so each keyboard
  // plugged later is counted through the notification.
  drain(iterator);

  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  std::thread reader([&] {
    LiveBatterySource source = machine.source();
    // The reader keeps going until the main thread is done and it has had at least three non-empty
    // reads, so its reads overlap the changes and some reads always happen.
    while (!done || reads < 3) {
      if (!source.read().empty()) ++reads;
    }
  });
  constexpr int rounds = 60;
  for (int i = 0; i < rounds; ++i) {
    // Each round plugs one HID mouse and one registry keyboard and changes the internal battery,
    // which gives one event for each of the three watchers.
    auto mouse = machine.logitech("Mouse " + std::to_string(i), static_cast<std::uint8_t>(i));
    const auto keyboard = machine.appleAccessory("Keyboard " + std::to_string(i), i);
    machine.internalBattery(i, 58, i % 2 ? "AC Power" : "Battery Power");
    loop.runPending();
    // Every third round unplugs the pair again, while the reader may be in the middle of reading
    // them.
    if (i % 3 == 0) {
      controlOf(*machine.hid).detach(mouse);
      controlOf(*machine.registry).unplug(keyboard);
    }
    // Yielding gives the reader a chance to run between rounds.
    std::this_thread::yield();
  }
  // Pending notifications are delivered both before and after the reader stops, so the counts
  // include the last round's events.
  loop.runPending();
  done = true;
  reader.join();
  loop.runPending();
  // A count of sixty for each watcher shows that no plug or power change was lost or doubled while
  // reads ran alongside.
  EXPECT_EQ(hidArrivals, rounds);
  EXPECT_EQ(registryArrivals, rounds);
  EXPECT_EQ(powerChanges, rounds) << "one change per round, none lost";
  // Closing and unscheduling the watcher ends its use of the loop.
  watcher.close();
  watcher.unscheduleFromRunLoop(loop, platform::RunLoop::defaultMode);
}

}  // namespace
}  // namespace pommelbox
