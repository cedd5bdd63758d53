#include "Platform/IOKit/IORegistry.h"

#include <gtest/gtest.h>

#include <vector>

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/IOKit/IORegistryControl.h"

namespace platform {
namespace {

struct IORegistryTest : ::testing::Test {
  ~IORegistryTest() override { loop.runPending(); }
  RunLoop loop;
  DispatchQueue main{"test.main", loop};
  IORegistry registry;
  std::shared_ptr<IONotificationPort> port = [this] {
    auto made = registry.createNotificationPort();
    made->setDispatchQueue(main);
    return made;
  }();
  std::vector<IOObject> calls;
  std::vector<Subscription> tokens;
  IOObject add(const char* type) {
    auto added =
        registry.addMatchingNotification(port, type, "IOUSBHostDevice", [this](IOObject it) { calls.push_back(it); });
    EXPECT_EQ(added.status, ioReturn::success);
    tokens.push_back(std::move(added.token));
    return added.iterator;
  }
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

}  // namespace
}  // namespace platform
