/*
 * Tests InputDeviceManager against an InputDeviceSystem whose control() connects and disconnects
 * fake devices. The fixture builds managers that match usage 6 or 2. Each manager records a match
 * as (device, true) and a removal as (device, false), and is scheduled on the shared main RunLoop.
 * The tests check what a manager lists right after open, what arrives later on the loop, and that
 * destroying a manager drops its queued reports and closes it.
 */
#include "Platform/Bluetooth/InputDeviceManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace platform {
namespace {

struct InputDeviceManagerTest : ::testing::Test {
  // Drains the shared main loop while calls still exists, so no report queued by this test runs
  // during a later one.
  ~InputDeviceManagerTest() override { RunLoop::main().runPending(); }
  InputDeviceSystem system;
  std::vector<std::pair<InputDeviceRef, bool>> calls;
  std::unique_ptr<InputDeviceManager> make() {
    auto manager = std::make_unique<InputDeviceManager>(system);
    // A device matches if it fits either dictionary.
    manager->setDeviceMatchingMultiple({{{"DeviceUsage", 6}}, {{"DeviceUsage", 2}}});
    manager->registerDeviceMatchingCallback([this](void*, const InputDeviceRef& d) { calls.emplace_back(d, true); },
                                            nullptr);
    manager->registerDeviceRemovalCallback([this](void*, const InputDeviceRef& d) { calls.emplace_back(d, false); },
                                           nullptr);
    manager->scheduleWithRunLoop(RunLoop::main());
    return manager;
  }
};

TEST_F(InputDeviceManagerTest, ListsMatchingDevicesAtOpenAndReportsThemLaterOnTheLoop) {
  const auto keyboard = system.control().connect({{"DeviceUsage", 6}});
  system.control().connect({{"DeviceUsage", 5}});
  auto manager = make();
  // Nothing is listed before open, and the usage 5 device never matches.
  EXPECT_FALSE(manager->copyDevices());
  manager->open();
  EXPECT_EQ(manager->copyDevices(), std::vector<InputDeviceRef>{keyboard});
  // The keyboard's match report for the already-present device arrives only once the loop runs.
  EXPECT_TRUE(calls.empty());
  RunLoop::main().runPending();
  const auto mouse = system.control().connect({{"DeviceUsage", 2}});
  system.control().disconnect(keyboard);
  RunLoop::main().runPending();
  const std::vector<std::pair<InputDeviceRef, bool>> expected{{keyboard, true}, {mouse, true}, {keyboard, false}};
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(system.control().openManagers(), 1);
}

TEST_F(InputDeviceManagerTest, ADestroyedManagerDropsItsPendingReports) {
  auto manager = make();
  manager->open();
  system.control().connect({{"DeviceUsage", 6}});
  manager.reset();
  RunLoop::main().runPending();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(system.control().openManagers(), 0);
}

}  // namespace
}  // namespace platform
