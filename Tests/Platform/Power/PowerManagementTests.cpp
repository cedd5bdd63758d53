#include "Platform/Power/PowerManagement.h"
#include "Platform/Power/PowerManagementControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace platform {
namespace {

namespace types = pm_assertion_types;

TEST(PowerManagementTest, AssertionsAreNumberedOnceAndReleasedByID) {
  PowerManagement power;
  const auto first = power.createAssertionWithName(types::preventSystemSleep, assertionLevelOn, "a");
  const auto second = power.createAssertionWithName(types::preventUserIdleDisplaySleep, assertionLevelOn, "b");
  ASSERT_EQ(first.status, io_return::success);
  ASSERT_EQ(second.status, io_return::success);
  EXPECT_EQ(first.id, 1u);
  EXPECT_EQ(second.id, 2u);

  EXPECT_EQ(power.releaseAssertion(first.id), io_return::success);
  EXPECT_EQ(power.releaseAssertion(first.id), io_return::badArgument);
  EXPECT_EQ(power.releaseAssertion(99), io_return::badArgument);
  ASSERT_EQ(controlOf(power).activeAssertions().size(), 1u);
  EXPECT_EQ(controlOf(power).activeAssertions().front().name, "b");
  EXPECT_EQ(power.createAssertionWithName(types::preventSystemSleep, assertionLevelOn, "c").id, 3u);
}

TEST(PowerManagementTest, RefusesUnknownTypesBadLevelsAndWhatTheControlFaceRefuses) {
  PowerManagement power;
  EXPECT_EQ(power.createAssertionWithName("PreventSleepForever", assertionLevelOn, "x").status, io_return::badArgument);
  EXPECT_EQ(power.createAssertionWithName(types::preventSystemSleep, 7, "x").status, io_return::badArgument);

  controlOf(power).refuseAssertions(types::preventSystemSleep, io_return::notPrivileged);
  const auto refused = power.createAssertionWithName(types::preventSystemSleep, assertionLevelOn, "x");
  EXPECT_EQ(refused.status, io_return::notPrivileged);
  EXPECT_EQ(refused.id, 0u);
  EXPECT_EQ(power.createAssertionWithName(types::preventUserIdleSystemSleep, assertionLevelOn, "x").status,
            io_return::success);
  EXPECT_EQ(controlOf(power).events().size(), 1u);

  controlOf(power).refuseAssertions(types::preventSystemSleep, std::nullopt);
  EXPECT_EQ(power.createAssertionWithName(types::preventSystemSleep, assertionLevelOn, "x").status, io_return::success);
}

TEST(PowerManagementTest, PowerSourcesInformation) {
  PowerManagement power;
  auto info = power.copyPowerSourcesInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(PowerManagement::providingPowerSourceType(*info), "AC Power");

  controlOf(power).setProvidingPowerSource(std::string(power_source_types::battery));
  EXPECT_EQ(PowerManagement::providingPowerSourceType(*power.copyPowerSourcesInfo()), "Battery Power");
  controlOf(power).setProvidingPowerSource(std::nullopt);
  EXPECT_EQ(PowerManagement::providingPowerSourceType(*power.copyPowerSourcesInfo()), std::nullopt);
  controlOf(power).setPowerSourcesInfoReadable(false);
  EXPECT_FALSE(power.copyPowerSourcesInfo());
}

struct Counter {
  int calls = 0;
  PowerSourceCallback callback() {
    return [this] { ++calls; };
  }
};

TEST(PowerManagementTest, NotificationsRunInTheModesTheyAreScheduledIn) {
  ManualClock clock;
  RunLoop loop{clock};
  PowerManagement power;
  Counter counter;
  auto notification = power.createNotificationRunLoopSource(counter.callback());
  ASSERT_TRUE(notification);

  // Made but not yet in a loop: a change is not remembered for later.
  controlOf(power).powerSourcesChanged();
  notification->addToRunLoop(loop, RunLoop::modalPanelMode);
  loop.runPending(RunLoop::modalPanelMode);
  EXPECT_EQ(counter.calls, 0);

  controlOf(power).powerSourcesChanged();
  controlOf(power).powerSourcesChanged();
  loop.runPending(RunLoop::defaultMode);
  EXPECT_EQ(counter.calls, 0);
  loop.runPending(RunLoop::modalPanelMode);
  EXPECT_EQ(counter.calls, 1);

  RunLoop other{clock};
  EXPECT_THROW(notification->addToRunLoop(other, RunLoop::defaultMode), std::logic_error);

  notification->removeFromRunLoop(loop, RunLoop::modalPanelMode);
  EXPECT_TRUE(controlOf(power).scheduledNotifications().empty());
  controlOf(power).powerSourcesChanged();
  loop.runPending(RunLoop::modalPanelMode);
  EXPECT_EQ(counter.calls, 1);
}

TEST(PowerManagementTest, RefusedNotificationSources) {
  PowerManagement power;
  Counter counter;
  controlOf(power).refuseNotificationSources(true);
  EXPECT_FALSE(power.createNotificationRunLoopSource(counter.callback()));
  controlOf(power).refuseNotificationSources(false);
  EXPECT_FALSE(power.createNotificationRunLoopSource({}));
  EXPECT_TRUE(power.createNotificationRunLoopSource(counter.callback()));
  EXPECT_EQ(controlOf(power).notificationsCreated(), 1);
}

}  // namespace
}  // namespace platform
