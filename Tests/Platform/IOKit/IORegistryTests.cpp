/*
 * Tests IORegistry against a simulated registry that controlOf(registry) steers: plugging and
 * unplugging entries, refusing ports, failing property reads, and counting notifications and held
 * references. The fixture's notification port runs its callbacks on a DispatchQueue bound to a
 * RunLoop, so they fire only in loop.runPending. add() registers a matching notification for
 * IOUSBHostDevice entries and keeps its token. drain() empties an iterator, which a first-match
 * notification needs before its callback fires. Most tests end by checking that every entry and
 * iterator reference has been released.
 */
#include "Platform/IOKit/IORegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/IOKit/IORegistryControl.h"

namespace platform {
namespace {

struct IORegistryTest : ::testing::Test {
  // Runs work still queued on main in the destructor body, before the members below are destroyed.
  ~IORegistryTest() override { loop.runPending(); }
  RunLoop loop;
  DispatchQueue main{"test.main", loop};
  IORegistry registry;
  // Built after registry and main because members are initialized in declaration order. The lambda
  // needs both of them.
  std::shared_ptr<IONotificationPort> port = [this] {
    auto made = registry.createNotificationPort();
    made->setDispatchQueue(main);
    return made;
  }();
  std::vector<IOObject> calls;
  std::vector<Subscription> tokens;
  // Keeping the token in tokens keeps the notification registered for the rest of the test. The
  // returned iterator is what drain reads.
  IOObject add(const char* type) {
    auto added =
        registry.addMatchingNotification(port, type, "IOUSBHostDevice", [this](IOObject it) { calls.push_back(it); });
    EXPECT_EQ(added.status, ioReturn::success);
    tokens.push_back(std::move(added.token));
    return added.iterator;
  }
  // Collects the entry IDs in the order the iterator yields them. iteratorNext returns 0 at the
  // end, and each entry is released, so the held-reference count can return to zero.
  std::vector<std::uint64_t> drain(IOObject iterator) {
    std::vector<std::uint64_t> ids;
    while (const IOObject entry = registry.iteratorNext(iterator)) {
      std::uint64_t id = 0;
      registry.registryEntryID(entry, id);
      ids.push_back(id);
      registry.objectRelease(entry);
    }
    return ids;
  }
};

// The first-match iterator already holds the present hub, plus the entry plugged before it was
// drained. Its callback fires only for a plug that comes after draining, and a plug of another
// class does not fire it.
TEST_F(IORegistryTest, FirstMatchHoldsPresentDevicesAndNotifiesOnlyOnceDrained) {
  const auto present = controlOf(registry).plug({"IOUSBHostDevice", "Hub", {}});
  const IOObject added = add(firstMatchNotification);
  const auto early = controlOf(registry).plug({"IOUSBHostDevice", "Early", {}});
  loop.runPending();
  EXPECT_TRUE(calls.empty());  // not armed yet
  EXPECT_EQ(drain(added), (std::vector<std::uint64_t>{present, early}));
  const auto late = controlOf(registry).plug({"IOUSBHostDevice", "Late", {}});
  controlOf(registry).plug({"IOUSBHostInterface", "Other class", {}});
  loop.runPending();
  EXPECT_EQ(calls, std::vector<IOObject>{added});
  EXPECT_EQ(drain(added), std::vector<std::uint64_t>{late});
  EXPECT_EQ(controlOf(registry).heldReferences(), 0u);
}

// A terminated notification's iterator starts empty. Unplugging twice announces the device once.
TEST_F(IORegistryTest, TerminateStartsEmptyAndAnnouncesUnplugs) {
  const auto device = controlOf(registry).plug({"IOUSBHostDevice", "Mouse", {{"USB Product Name", "Mouse"}}});
  const IOObject removed = add(terminatedNotification);
  EXPECT_TRUE(drain(removed).empty());
  controlOf(registry).unplug(device);
  controlOf(registry).unplug(device);  // already gone
  loop.runPending();
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(drain(removed), std::vector<std::uint64_t>{device});
}

// A null port gives badArgument, iterator 0 and an inactive token, and registers nothing. Object 0
// yields no entry and no ID, and the 5 in id is left as it was.
TEST_F(IORegistryTest, RefusedPortsAndBadArguments) {
  controlOf(registry).refusePorts(true);
  EXPECT_EQ(registry.createNotificationPort(), nullptr);
  const auto refused =
      registry.addMatchingNotification(nullptr, firstMatchNotification, "IOUSBHostDevice", [](IOObject) {});
  EXPECT_EQ(refused.status, ioReturn::badArgument);
  EXPECT_EQ(refused.iterator, 0u);
  EXPECT_FALSE(refused.token.isActive());
  EXPECT_EQ(controlOf(registry).notifications(), 0u);
  EXPECT_EQ(registry.iteratorNext(0), 0u);
  std::uint64_t id = 5;
  EXPECT_NE(registry.registryEntryID(0, id), ioReturn::success);
  EXPECT_EQ(id, 5u);
}

// Cancelling one of two tokens leaves one notification. The cancelled one is not called for the
// next plug, and its iterator yields nothing.
TEST_F(IORegistryTest, DroppingTheTokenRemovesTheNotification) {
  const IOObject kept = add(firstMatchNotification);
  const IOObject dropped = add(firstMatchNotification);
  EXPECT_TRUE(drain(kept).empty());
  EXPECT_TRUE(drain(dropped).empty());
  EXPECT_EQ(controlOf(registry).notifications(), 2u);
  tokens.back().cancel();
  EXPECT_EQ(controlOf(registry).notifications(), 1u);
  controlOf(registry).plug({"IOUSBHostDevice", "Stick", {}});
  loop.runPending();
  EXPECT_EQ(calls, std::vector<IOObject>{kept});
  EXPECT_EQ(registry.iteratorNext(dropped), 0u);  // its iterator went with it
  EXPECT_EQ(drain(kept).size(), 1u);

  // A token may outlive the registry.
  auto registry2 = std::make_unique<IORegistry>();
  auto outliving = registry2->addMatchingNotification(port, firstMatchNotification, "IOUSBHostDevice", [](IOObject) {});
  registry2.reset();
  outliving.token.cancel();
}

// getMatchingService returns the first entry of the class in plug order. Failing property reads
// affects only the whole-dictionary read. getMatchingServices takes a snapshot, so the entry
// plugged afterwards is not listed.
TEST_F(IORegistryTest, ServicesOfAClassAreFoundFirstOrAllWithTheirProperties) {
  const std::string battery = "AppleSmartBattery";
  EXPECT_EQ(registry.getMatchingService(battery), 0u) << "a desktop has none";
  controlOf(registry).plug({"IOUSBHostDevice", "Hub", {}});
  controlOf(registry).plug({battery, "first", {{"CycleCount", 120}, {"DesignCapacity", 5000}}});
  controlOf(registry).plug({battery, "second", {}});

  const IOObject first = registry.getMatchingService(battery);
  ASSERT_NE(first, 0u);
  EXPECT_EQ(registry.createCFProperties(first),
            (PlistValue::Dictionary{{"CycleCount", 120}, {"DesignCapacity", 5000}}));
  controlOf(registry).failPropertyReads(true);
  EXPECT_FALSE(registry.createCFProperties(first));
  EXPECT_EQ(registry.createCFProperty(first, "CycleCount"), PlistValue(120)) << "one by one still reads";
  controlOf(registry).failPropertyReads(false);
  registry.objectRelease(first);
  EXPECT_FALSE(registry.createCFProperties(first)) << "a released entry is gone";

  IOObject iterator = 0;
  ASSERT_EQ(registry.getMatchingServices(battery, iterator), ioReturn::success);
  controlOf(registry).plug({battery, "later", {}});
  std::vector<std::string> names;
  while (const IOObject entry = registry.iteratorNext(iterator)) {
    char name[128];
    registry.registryEntryName(entry, name);
    names.emplace_back(name);
    registry.objectRelease(entry);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"first", "second"})) << "what was present when asked, in plug order";
  EXPECT_EQ(controlOf(registry).heldReferences(), 1u) << "the iterator itself";
  EXPECT_EQ(registry.objectRelease(iterator), ioReturn::success);
  EXPECT_EQ(controlOf(registry).heldReferences(), 0u);
}

// A reader thread enumerates entries while the main thread plugs 500. Each plug adds one to
// plugged, and each drained announcement subtracts one, so 0 at the end means every plug was
// announced before the next one. Every other entry is then unplugged.
TEST_F(IORegistryTest, ServicesAreReadOnAnotherThreadWhileDevicesComeAndGo) {
  const IOObject added = add(firstMatchNotification);
  drain(added);
  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  std::thread reader([&] {
    while (!done) {
      IOObject iterator = 0;
      registry.getMatchingServices("IOUSBHostDevice", iterator);
      while (const IOObject entry = registry.iteratorNext(iterator)) {
        (void)registry.createCFProperties(entry);
        registry.objectRelease(entry);
      }
      registry.objectRelease(iterator);
      ++reads;
    }
  });
  int plugged = 0;
  for (int i = 0; i < 500; ++i) {
    const auto id = controlOf(registry).plug({"IOUSBHostDevice", "Stick", {{"n", i}}});
    ++plugged;
    loop.runPending();
    plugged -= static_cast<int>(drain(added).size());
    if (i % 2 == 0) controlOf(registry).unplug(id);
  }
  while (reads == 0) std::this_thread::yield();
  done = true;
  reader.join();
  EXPECT_EQ(plugged, 0) << "every plug was announced";
  EXPECT_EQ(controlOf(registry).heldReferences(), 0u);
}

}  // namespace
}  // namespace platform
