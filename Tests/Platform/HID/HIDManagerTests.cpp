/*
 * Drives HIDManager and HIDDevice against a simulated HIDSystem that the tests steer through
 * controlOf(hid). Through it they attach devices with reply handlers, refuse opens or sends, drop
 * or delay replies, and read back counts of opens, closes, open and scheduled managers. Time moves
 * only when a test calls loop.runUntil on a RunLoop driven by a ManualClock, so each test checks a
 * delivery both before and after the loop runs. The HID fixture provides echo devices and a
 * listening helper. HIDNotifications adds a manager over two usages whose callbacks are recorded
 * in order. The last tests run a manager on its own thread and cover the parameter connection.
 */
#include "Platform/HID/HIDManager.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

#include "Platform/Foundation/Clock.h"
#include "Platform/HID/HIDSystemControl.h"

namespace platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Each test gets a fresh simulated system and a loop whose ManualClock is built with 10.0. Nothing
// scheduled on the loop happens until a test calls runUntil, so a test can assert on the state
// between sends and deliveries.
class HID : public ::testing::Test {
 protected:
  // Each report sent to the device comes back as one input report with the same bytes. That report
  // is due 0.1 seconds of loop time later, which is why the reply test sees nothing at 0.09 and
  // one report at 0.11.
  std::shared_ptr<HIDDevice> attachEcho(std::int64_t vendor) {
    return controlOf(hid).attach({{HIDSystem::propertyVendorID, vendor}, {HIDSystem::propertyProduct, "Echo"}},
                                 [](std::span<const std::uint8_t> report) {
                                   return std::vector<HIDInputReport>{{Bytes(report.begin(), report.end()), 0.1}};
                                 });
  }
  // ASSERT_EQ here returns from listen only, not from the calling test. The callback copies
  // exactly length bytes from the registered buffer into received, so what a test sees is bounded
  // by the buffer's size.
  void listen(HIDDevice& device) {
    ASSERT_EQ(device.open(), hidReturn::success);
    device.registerInputReportCallback(
        buffer, [this](IOReturn, HIDReportType, std::uint32_t id, const std::uint8_t* report, std::size_t length) {
          received.push_back({id, Bytes(report, report + length)});
        });
    device.scheduleWithRunLoop(loop, RunLoop::defaultMode);
  }
  ManualClock clock{10.0};
  RunLoop loop{clock};
  HIDSystem hid;
  // Eight bytes is the buffer's capacity. A ten-byte reply reaches the callback as its first eight
  // bytes.
  std::array<std::uint8_t, 8> buffer{};
  std::vector<std::pair<std::uint32_t, Bytes>> received;
};

// The two echo devices differ only in vendor ID, so only the one with 0x046D matches. With an
// enumeration delay of 0.1, the list is still empty right after open() and is filled after 0.2 of
// loop time.
TEST_F(HID, AManagerCollectsMatchingDevicesWhileItsLoopRuns) {
  auto logitech = attachEcho(0x046D);
  attachEcho(0x05AC);
  controlOf(hid).attach({{HIDSystem::propertyVendorID, "1133"}});  // wrong kind never matches
  controlOf(hid).setEnumerationDelay(0.1);
  HIDManager manager{hid};
  manager.setDeviceMatching({{HIDSystem::propertyVendorID, 0x046D}});
  manager.scheduleWithRunLoop(loop, RunLoop::defaultMode);
  manager.open();
  // Before the loop has run past the enumeration delay, copyDevices yields nothing, not an empty
  // list.
  EXPECT_FALSE(manager.copyDevices());
  loop.runUntil(loop.now() + 0.2);
  ASSERT_TRUE(manager.copyDevices());
  EXPECT_EQ(*manager.copyDevices(), std::vector<std::shared_ptr<HIDDevice>>{logitech});
  EXPECT_EQ(controlOf(hid).openManagers(), 1);
  // Closing and then unscheduling must take the manager out of both of the system's counts.
  manager.close();
  manager.unscheduleFromRunLoop(loop, RunLoop::defaultMode);
  EXPECT_EQ(controlOf(hid).openManagers(), 0);
  EXPECT_EQ(controlOf(hid).scheduledManagers(), 0);
}

// The first byte of longReport is its report ID, 0x11. The callback receives that ID separately
// along with the first eight bytes, while sentReports keeps all ten bytes as they were sent.
TEST_F(HID, RepliesReachTheCallbackOnTheLoopCutToTheBuffer) {
  auto device = attachEcho(1);
  listen(*device);
  const Bytes longReport{0x11, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(device->setReport(HIDReportType::output, 0x11, longReport), hidReturn::success);
  loop.runUntil(loop.now() + 0.09);
  EXPECT_TRUE(received.empty());
  loop.runUntil(loop.now() + 0.02);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].first, 0x11u);
  EXPECT_EQ(received[0].second, Bytes(longReport.begin(), longReport.begin() + 8));
  EXPECT_EQ(controlOf(hid).sentReports(*device),
            (std::vector<HIDDevice::SentReport>{{HIDReportType::output, 0x11, longReport}}));
}

// Refusals are set per device and lifted with nullopt. After a refused open the device is not
// open, so setReport reports notOpen rather than sending.
TEST_F(HID, ControlDropsDelaysAndRefuses) {
  auto device = attachEcho(1);
  controlOf(hid).refuseOpen(*device, hidReturn::exclusiveAccess);
  EXPECT_EQ(device->open(), hidReturn::exclusiveAccess);
  EXPECT_EQ(device->setReport(HIDReportType::output, 0x11, Bytes{0x11}), hidReturn::notOpen);
  controlOf(hid).refuseOpen(*device, std::nullopt);
  listen(*device);

  // The count 1 limits the refusal to one send. The next setReport succeeds, but dropReplies then
  // swallows its reply, so a full second of loop time delivers nothing.
  controlOf(hid).refuseSends(*device, hidReturn::notResponding, 1);
  EXPECT_EQ(device->setReport(HIDReportType::output, 0x11, Bytes{0x11}), hidReturn::notResponding);
  controlOf(hid).dropReplies(*device, 1);
  EXPECT_EQ(device->setReport(HIDReportType::output, 0x11, Bytes{0x11, 1}), hidReturn::success);
  loop.runUntil(loop.now() + 1);
  EXPECT_TRUE(received.empty());

  // With the reply delay set to 1.0, nothing has arrived after 1.0 of loop time, and the reply is
  // in by 1.2.
  controlOf(hid).setReplyDelay(*device, 1.0);
  EXPECT_EQ(device->setReport(HIDReportType::output, 0x11, Bytes{0x11, 2}), hidReturn::success);
  loop.runUntil(loop.now() + 1.0);
  EXPECT_TRUE(received.empty());
  loop.runUntil(loop.now() + 0.2);
  EXPECT_EQ(received.size(), 1u);
  EXPECT_EQ(controlOf(hid).sentReports(*device).size(), 2u);  // the refused send is not recorded
}

// The echo is due 0.1 after the send, but the device is unscheduled for that whole second.
// Rescheduling afterwards brings nothing back.
TEST_F(HID, NothingIsDeliveredOnceUnscheduledOrClosed) {
  auto device = attachEcho(1);
  listen(*device);
  device->setReport(HIDReportType::output, 0x11, Bytes{0x11});
  device->unscheduleFromRunLoop(loop, RunLoop::defaultMode);
  loop.runUntil(loop.now() + 1);
  EXPECT_TRUE(received.empty());

  device->scheduleWithRunLoop(loop, RunLoop::defaultMode);
  // This report is due 0.5 later, but close() comes first. The report is never delivered, and the
  // registered callback is gone too.
  controlOf(hid).sendInputReport(*device, {0x10, 1}, 0.5);
  device->close();
  loop.runUntil(loop.now() + 1);
  EXPECT_TRUE(received.empty());
  EXPECT_FALSE(controlOf(hid).hasCallback(*device));
  EXPECT_EQ(controlOf(hid).opens(*device), 1);
  EXPECT_EQ(controlOf(hid).closes(*device), 1);
}

// A link to no loop schedules nothing; a loop that went keeps what was
// scheduled on it scheduled, and it hears nothing.
TEST_F(HID, ALinkToNoLoopSchedulesNothingAndALoopThatWentHearsNothing) {
  auto device = attachEcho(1);
  ASSERT_EQ(device->open(), hidReturn::success);
  // A default-constructed WeakRunLoop names no loop. Scheduling with it registers neither the
  // device nor the manager.
  device->scheduleWithRunLoop(WeakRunLoop(), RunLoop::defaultMode);
  EXPECT_FALSE(controlOf(hid).isScheduled(*device));
  HIDManager manager{hid};
  manager.scheduleWithRunLoop(WeakRunLoop(), RunLoop::defaultMode);
  EXPECT_EQ(controlOf(hid).scheduledManagers(), 0);

  auto gone = std::make_unique<RunLoop>(clock);
  device->registerInputReportCallback(
      buffer, [this](IOReturn, HIDReportType, std::uint32_t id, const std::uint8_t* report, std::size_t length) {
        received.push_back({id, Bytes(report, report + length)});
      });
  device->scheduleWithRunLoop(*gone, RunLoop::defaultMode);
  manager.scheduleWithRunLoop(*gone, RunLoop::defaultMode);
  // The loop is destroyed after both were scheduled on it. The system still counts them as
  // scheduled, but the fixture's loop, which neither was scheduled on, delivers nothing to them.
  gone.reset();
  EXPECT_TRUE(controlOf(hid).isScheduled(*device));
  EXPECT_EQ(controlOf(hid).scheduledManagers(), 1);
  EXPECT_EQ(manager.open(), hidReturn::success);
  controlOf(hid).sendInputReport(*device, {0x10, 1}, 0);
  EXPECT_EQ(device->setReport(HIDReportType::output, 0x11, Bytes{0x11}), hidReturn::success);
  loop.runUntil(loop.now() + 1);
  EXPECT_TRUE(received.empty());
}

// A manager over keyboards and mice that records what its callbacks report.
class HIDNotifications : public HID {
 protected:
  // Usage page 1 with usage 6 or 2 matches startManager's dictionaries. Any other usage, such as 1
  // or 5, does not.
  std::shared_ptr<HIDDevice> attachUsage(std::int64_t usage) {
    return controlOf(hid).attach({{HIDSystem::propertyPrimaryUsagePage, 1}, {HIDSystem::propertyPrimaryUsage, usage}});
  }
  // The manager matches a device fitting either dictionary. It is scheduled in commonModes and
  // opened last, and its callbacks still fire only while the loop runs.
  void startManager() {
    manager.setDeviceMatchingMultiple(
        {{{"DeviceUsagePage", 1}, {"DeviceUsage", 6}}, {{"DeviceUsagePage", 1}, {"DeviceUsage", 2}}});
    manager.registerDeviceMatchingCallback(
        [this](IOReturn, const std::shared_ptr<HIDDevice>& device) { events.emplace_back('+', device); });
    manager.registerDeviceRemovalCallback(
        [this](IOReturn, const std::shared_ptr<HIDDevice>& device) { events.emplace_back('-', device); });
    manager.scheduleWithRunLoop(loop, RunLoop::commonModes);
    manager.open();
  }
  HIDManager manager{hid};
  std::vector<std::pair<char, std::shared_ptr<HIDDevice>>> events;
};

// The device present before opening is reported after the enumeration delay. Each later attach or
// detach is reported only once the loop runs, in the order they happened.
TEST_F(HIDNotifications, ReportsPresentDevicesThenArrivalsAndRemovalsOnTheLoop) {
  auto keyboard = attachUsage(6);
  attachUsage(1);  // a pointer, not a mouse: never matches
  startManager();
  EXPECT_TRUE(events.empty());
  loop.runUntil(loop.now() + 0.1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], std::make_pair('+', keyboard));

  auto mouse = attachUsage(2);
  EXPECT_EQ(events.size(), 1u);  // only when the loop runs
  loop.runUntil(loop.now());
  controlOf(hid).detach(keyboard);
  loop.runUntil(loop.now());
  using Event = std::pair<char, std::shared_ptr<HIDDevice>>;
  EXPECT_EQ(events, (std::vector<Event>{{'+', keyboard}, {'+', mouse}, {'-', keyboard}}));
  EXPECT_EQ(*manager.copyDevices(), std::vector<std::shared_ptr<HIDDevice>>{mouse});
}

// The brief keyboard is detached before the loop ever runs, so neither its arrival nor its removal
// is reported. With no matching device left, copyDevices yields nothing.
TEST_F(HIDNotifications, UnmatchedOrBrieflyPluggedDevicesReportNothing) {
  startManager();
  loop.runUntil(loop.now() + 0.1);
  auto pointer = attachUsage(1);
  auto brief = attachUsage(6);
  controlOf(hid).detach(brief);  // gone before the loop got to its arrival
  loop.runUntil(loop.now());
  controlOf(hid).detach(pointer);
  controlOf(hid).detach(pointer);  // already gone: nothing happens
  loop.runUntil(loop.now());
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(manager.copyDevices());
}

// Usage 5 does not match. With no enumeration delay, open() fills the device list at once, while
// the matching callback is still queued for the loop.
TEST_F(HIDNotifications, WithoutEnumerationDelayOpeningListsTheDevicesAtOnce) {
  controlOf(hid).setEnumerationDelay(0);
  auto keyboard = attachUsage(6);
  attachUsage(5);
  manager.setDeviceMatchingMultiple({{{"DeviceUsagePage", 1}, {"DeviceUsage", 6}}});
  manager.registerDeviceMatchingCallback(
      [this](IOReturn, const std::shared_ptr<HIDDevice>& device) { events.emplace_back('+', device); });
  manager.scheduleWithRunLoop(loop, RunLoop::commonModes);
  EXPECT_FALSE(manager.copyDevices());  // not before it is open
  manager.open();
  EXPECT_EQ(manager.copyDevices(), std::vector<std::shared_ptr<HIDDevice>>{keyboard});
  EXPECT_TRUE(events.empty());  // the callback still waits for the loop
  loop.runUntil(loop.now());
  EXPECT_EQ(events, (std::vector<std::pair<char, std::shared_ptr<HIDDevice>>>{{'+', keyboard}}));
}

// The manager is destroyed at the end of the block while reports for the present keyboard and the
// mouse attached inside the block are still pending. Running the loop afterwards must call none of
// its callbacks, and both counts return to zero.
TEST_F(HIDNotifications, ADestroyedManagerDropsItsPendingReports) {
  controlOf(hid).setEnumerationDelay(0);
  attachUsage(6);
  {
    HIDManager doomed{hid};
    doomed.registerDeviceMatchingCallback(
        [this](IOReturn, const std::shared_ptr<HIDDevice>& device) { events.emplace_back('+', device); });
    doomed.scheduleWithRunLoop(loop, RunLoop::commonModes);
    doomed.open();
    attachUsage(2);
    EXPECT_EQ(controlOf(hid).openManagers(), 1);
  }
  loop.runUntil(loop.now() + 0.1);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(controlOf(hid).openManagers(), 0);
  EXPECT_EQ(controlOf(hid).scheduledManagers(), 0);
}

// The first arrival is queued when close() is called, and the second comes after it. Neither is
// reported.
TEST_F(HIDNotifications, AClosedManagerHearsNothing) {
  startManager();
  loop.runUntil(loop.now() + 0.1);
  attachUsage(6);
  manager.close();  // before the loop got to the arrival
  attachUsage(6);
  loop.runUntil(loop.now() + 0.1);
  EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// A manager on a thread of its own, as the battery reads keep one, hears of
// every interface another thread plugs and unplugs, on its own loop, while
// it queries the devices it found.
TEST(HIDThreads, AManagerOnAnotherThreadHearsEveryPlugAndUnplug) {
  HIDSystem hid;
  constexpr int count = 200;
  std::atomic<bool> listening{false};
  std::atomic<int> arrived{0};
  std::atomic<int> removed{0};
  // The reader thread owns its clock, loop and manager, so all of its callbacks run on that
  // thread. On each arrival it opens the device, sends a report and runs its loop for 0.05 in a
  // nested call so the 0.01 echo can arrive, then unschedules and closes the device.
  std::thread reader([&] {
    ManualClock clock;
    RunLoop loop{clock};
    HIDManager manager{hid};
    manager.setDeviceMatching({{HIDSystem::propertyVendorID, 0x046D}});
    manager.registerDeviceMatchingCallback([&](IOReturn, const std::shared_ptr<HIDDevice>& device) {
      ++arrived;
      std::array<std::uint8_t, 8> buffer{};
      if (device->open() != hidReturn::success) return;
      device->registerInputReportCallback(
          buffer, [](IOReturn, HIDReportType, std::uint32_t, const std::uint8_t*, std::size_t) {});
      device->scheduleWithRunLoop(loop, RunLoop::defaultMode);
      (void)device->setReport(HIDReportType::output, 0x11, std::vector<std::uint8_t>{0x11, 0xFF});
      loop.runUntil(loop.now() + 0.05);
      device->unscheduleFromRunLoop(loop, RunLoop::defaultMode);
      device->close();
    });
    manager.registerDeviceRemovalCallback([&](IOReturn, const std::shared_ptr<HIDDevice>&) { ++removed; });
    manager.scheduleWithRunLoop(loop, RunLoop::defaultMode);
    manager.open();
    // Set only after open(), and the main thread waits for it before attaching, so every attach
    // happens while the manager is already open.
    listening = true;
    // Posted work arrives on its own: the loop is asked again until it has.
    const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // It stops after 200 arrivals and 100 removals, or after 30 seconds of wall time, so a lost
    // notification fails the expectations below instead of hanging the test.
    while ((arrived < count || removed < count / 2) && std::chrono::steady_clock::now() < patience) {
      loop.runPending();
      std::this_thread::yield();
    }
    manager.close();
    manager.unscheduleFromRunLoop(loop, RunLoop::defaultMode);
  });
  while (!listening) std::this_thread::yield();
  std::vector<std::shared_ptr<HIDDevice>> devices;
  for (int i = 0; i < count; ++i) {
    devices.push_back(
        controlOf(hid).attach({{HIDSystem::propertyVendorID, 0x046D}}, [](std::span<const std::uint8_t> r) {
          return std::vector<HIDInputReport>{{Bytes(r.begin(), r.end()), 0.01}};
        }));
    // Even-numbered devices get an input report before the reader has opened them.
    if (i % 2 == 0) controlOf(hid).sendInputReport(*devices.back(), {0x11, 0x01});
  }
  // Removals after the arrivals, so that every arrival is heard of.
  const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (arrived < count && std::chrono::steady_clock::now() < patience) std::this_thread::yield();
  // Detaching indexes 0, 2, …, 198 gives 100 removals, which is count / 2.
  for (int i = 0; i < count; i += 2) controlOf(hid).detach(devices[static_cast<std::size_t>(i)]);
  reader.join();
  EXPECT_EQ(arrived, count);
  EXPECT_EQ(removed, count / 2);
}

// The mode starts at 7 so the read is shown to overwrite it with 0. An unknown parameter name
// fails and leaves its output untouched. The write outlives the connection: after the block, the
// stored value is 1 and one write has been counted.
TEST(HIDSystemParameters, AConnectionReadsAndWritesTheFunctionKeyMode) {
  HIDSystem hid;
  {
    auto connection = hid.openParameterConnection();
    ASSERT_TRUE(connection);
    EXPECT_EQ(controlOf(hid).openParameterConnections(), 1);
    std::uint32_t mode = 7;
    ASSERT_EQ(connection->getParameter(HIDSystem::parameterFunctionKeyMode, mode), hidReturn::success);
    EXPECT_EQ(mode, 0u);  // a fresh machine sends the special features
    ASSERT_EQ(connection->setParameter(HIDSystem::parameterFunctionKeyMode, 1), hidReturn::success);
    std::uint32_t unknown = 5;
    EXPECT_NE(connection->getParameter("NoSuchParameter", unknown), hidReturn::success);
    EXPECT_EQ(unknown, 5u);
  }
  EXPECT_EQ(controlOf(hid).openParameterConnections(), 0);
  EXPECT_EQ(controlOf(hid).parameter(HIDSystem::parameterFunctionKeyMode), 1u);
  EXPECT_EQ(controlOf(hid).parameterWrites(), 1);
}

// Each failure reaches the caller through the status pointer. When reads and writes are refused,
// the caller's 9 stays 9, the stored 2 stays 2, and no write is counted.
TEST(HIDSystemParameters, AMissingServiceAndRefusalsAreReported) {
  HIDSystem hid;
  IOReturn status = hidReturn::success;
  controlOf(hid).setSystemServicePresent(false);
  EXPECT_FALSE(hid.hasSystemService());
  EXPECT_FALSE(hid.openParameterConnection(&status));
  EXPECT_EQ(status, hidReturn::notFound);

  controlOf(hid).setSystemServicePresent(true);
  controlOf(hid).refuseParameterConnection(hidReturn::notPermitted);
  EXPECT_FALSE(hid.openParameterConnection(&status));
  EXPECT_EQ(status, hidReturn::notPermitted);
  EXPECT_EQ(controlOf(hid).openParameterConnections(), 0);

  controlOf(hid).refuseParameterConnection(std::nullopt);
  controlOf(hid).refuseParameterReads(hidReturn::notPermitted);
  controlOf(hid).refuseParameterWrites(hidReturn::notPermitted);
  controlOf(hid).setParameter(HIDSystem::parameterFunctionKeyMode, 2);
  auto connection = hid.openParameterConnection(&status);
  ASSERT_TRUE(connection);
  EXPECT_EQ(status, hidReturn::success);
  std::uint32_t mode = 9;
  EXPECT_EQ(connection->getParameter(HIDSystem::parameterFunctionKeyMode, mode), hidReturn::notPermitted);
  EXPECT_EQ(mode, 9u);
  EXPECT_EQ(connection->setParameter(HIDSystem::parameterFunctionKeyMode, 0), hidReturn::notPermitted);
  EXPECT_EQ(controlOf(hid).parameter(HIDSystem::parameterFunctionKeyMode), 2u);
  EXPECT_EQ(controlOf(hid).parameterWrites(), 0);
}

}  // namespace
}  // namespace platform
