/*
 * Drives PowerManagement through its control face, reached with controlOf, to check assertions,
 * power-source snapshots and change notifications. Assertion ids count up from 1 and are never
 * handed out again. The control face can refuse a type, change or hide parts of the snapshot, and
 * each setting shows in the next copyPowerSourcesInfo. A notification fires only once its source
 * is in a run loop, and only when runPending runs the mode it was added with.
 */
#include "Platform/Power/PowerManagement.h"
#include "Platform/Power/PowerManagementControl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>

namespace platform {
namespace {

namespace types = pm_assertion_types;

// Ids are counted per PowerManagement: the third assertion gets 3 even after 1 is released, so a
// stale id can never release a newer assertion.
TEST(PowerManagementTest, AssertionsAreNumberedOnceAndReleasedByID) {
  PowerManagement power;
  const auto first = power.createAssertionWithName(types::preventSystemSleep, assertionLevelOn, "a");
  const auto second = power.createAssertionWithName(types::preventUserIdleDisplaySleep, assertionLevelOn, "b");
  ASSERT_EQ(first.status, io_return::success);
  ASSERT_EQ(second.status, io_return::success);
  EXPECT_EQ(first.id, 1u);
  EXPECT_EQ(second.id, 2u);

  EXPECT_EQ(power.releaseAssertion(first.id), io_return::success);
  // A second release of the same id, like an id never given, answers badArgument and leaves the
  // active list alone.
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

  // The refusal binds only the named type; a refused request returns id 0, which no assertion
  // holds since ids start at 1, while another type still succeeds.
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
  // With no providing source set, the snapshot still reads but names no type.
  controlOf(power).setProvidingPowerSource(std::nullopt);
  EXPECT_EQ(PowerManagement::providingPowerSourceType(*power.copyPowerSourcesInfo()), std::nullopt);
  controlOf(power).setPowerSourcesInfoReadable(false);
  EXPECT_FALSE(power.copyPowerSourcesInfo());
}

TEST(PowerManagementTest, PowerSourcesAreListedInOrderAsTheControlFaceSetsThem) {
  PowerManagement power;
  // Each call takes a new snapshot, so the list reflects control-face changes made since the
  // previous call.
  auto descriptions = [&] { return PowerManagement::powerSourceDescriptions(*power.copyPowerSourcesInfo()); };
  ASSERT_TRUE(descriptions());
  EXPECT_TRUE(descriptions()->empty()) << "a fresh machine has no battery";

  const PlistValue::Dictionary battery{{"Type", "InternalBattery"}, {"Current Capacity", 57}};
  // The order of setting is ups, battery, ups again, nameless: resetting ups keeps its first
  // place, and a nullopt description still takes a slot, giving broken, battery, nullopt.
  controlOf(power).setPowerSource("ups", PlistValue::Dictionary{{"Type", "UPS"}});
  controlOf(power).setPowerSource("battery", battery);
  controlOf(power).setPowerSource("ups", PlistValue("broken"));
  controlOf(power).setPowerSource("nameless", std::nullopt);
  EXPECT_EQ(descriptions(), (std::vector<std::optional<PlistValue>>{PlistValue("broken"), battery, std::nullopt}))
      << "a change keeps the source's place";

  controlOf(power).removePowerSource("ups");
  controlOf(power).removePowerSource("unknown");
  EXPECT_EQ(descriptions(), (std::vector<std::optional<PlistValue>>{battery, std::nullopt}));

  // Only the list of sources is hidden; descriptions then yields no list at all rather than an
  // empty one.
  controlOf(power).setPowerSourcesListReadable(false);
  ASSERT_TRUE(power.copyPowerSourcesInfo()) << "the rest of the snapshot stays readable";
  EXPECT_FALSE(descriptions());
}

// Counts callback runs; the callback captures this, so a Counter must outlive every notification
// source made from it.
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

  // Two changes before a run give one call, and only a run of the mode the source was added in
  // delivers it; the defaultMode run leaves it pending.
  controlOf(power).powerSourcesChanged();
  controlOf(power).powerSourcesChanged();
  loop.runPending(RunLoop::defaultMode);
  EXPECT_EQ(counter.calls, 0);
  loop.runPending(RunLoop::modalPanelMode);
  EXPECT_EQ(counter.calls, 1);

  RunLoop other{clock};
  // A source belongs to one run loop; adding it to a second throws std::logic_error.
  EXPECT_THROW(notification->addToRunLoop(other, RunLoop::defaultMode), std::logic_error);

  // Removing it from its loop and mode unschedules it, so later changes reach no callback.
  notification->removeFromRunLoop(loop, RunLoop::modalPanelMode);
  EXPECT_TRUE(controlOf(power).scheduledNotifications().empty());
  controlOf(power).powerSourcesChanged();
  loop.runPending(RunLoop::modalPanelMode);
  EXPECT_EQ(counter.calls, 1);
}

// Sources are refused while the control face says so and for an empty callback;
// notificationsCreated counts only the one made at the end.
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

// Setting a source and removing it each signal a change, so two runs give two calls.
TEST(PowerManagementTest, ChangingASourceSignalsEveryNotification) {
  ManualClock clock;
  RunLoop loop{clock};
  PowerManagement power;
  Counter counter;
  auto notification = power.createNotificationRunLoopSource(counter.callback());
  notification->addToRunLoop(loop, RunLoop::defaultMode);
  controlOf(power).setPowerSource("battery", PlistValue::Dictionary{});
  loop.runPending();
  controlOf(power).removePowerSource("battery");
  loop.runPending();
  EXPECT_EQ(counter.calls, 2);
}

// A reader thread copies snapshots while this thread sets, switches and removes sources 2000
// times; no values are checked, and the test fails only if the concurrent use crashes.
TEST(PowerManagementTest, SourcesAreReadOnAnotherThreadWhileTheMachineChanges) {
  PowerManagement power;
  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  std::thread reader([&] {
    while (!done) {
      if (const auto info = power.copyPowerSourcesInfo(); info && info->sources) ++reads;
    }
  });
  for (int i = 0; i < 2000; ++i) {
    controlOf(power).setPowerSource("battery", PlistValue::Dictionary{{"Current Capacity", i}});
    controlOf(power).setProvidingPowerSource(std::string(i % 2 ? power_source_types::ac : power_source_types::battery));
    if (i % 3 == 0) controlOf(power).removePowerSource("battery");
  }
  while (reads == 0) std::this_thread::yield();
  done = true;
  reader.join();
  SUCCEED();
}

}  // namespace
}  // namespace platform
