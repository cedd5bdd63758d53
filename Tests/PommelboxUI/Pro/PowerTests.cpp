/*
 * Exercises the power pieces against a PowerManagement double whose control records assertion
 * events, refuses chosen types, reports a providing power source and schedules change
 * notifications on a run loop. LiveKeepAwake is checked for the assertion types each option pair
 * maps to, for skipping a repeated hold, for release-before-create ordering, for partial and total
 * refusals, and for releasing on release() and on destruction. LivePower::isOnACPower is checked
 * against exact source type strings. PowerSourceWatcher is checked for delivering changes only
 * between start() and stop(), for installing one source per start, for its run loop modes, and for
 * dropping changes that arrive after it stops or is destroyed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Power/PowerManagementControl.h"
#include "PommelboxUI/Pro/LiveKeepAwake.h"
#include "PommelboxUI/Pro/PowerSource.h"

namespace pommelbox {
namespace {

using platform::PowerManagement;
using Event = PowerManagement::Control::Event;
using Kind = Event::Kind;
namespace types = platform::pm_assertion_types;

// The cases below show the mapping: display=true asks for this type, display=false asks for
// kSystem instead, and lid=true adds kLid after either one.
const std::string kDisplay{types::preventUserIdleDisplaySleep};
const std::string kSystem{types::preventUserIdleSystemSleep};
const std::string kLid{types::preventSystemSleep};

class LiveKeepAwakeTest : public ::testing::Test {
 protected:
  // Each event is (kind, assertion id, type), in the order the control saw them; ids count up from
  // 1 across the whole power object.
  const std::vector<Event>& events() { return controlOf(*power).events(); }
  // Types of the assertions still held, in the order the control lists them, so the expected
  // vectors also check creation order.
  std::vector<std::string> activeTypes() {
    std::vector<std::string> active;
    for (const auto& assertion : controlOf(*power).activeAssertions()) active.push_back(assertion.type);
    return active;
  }

  std::shared_ptr<PowerManagement> power = std::make_shared<PowerManagement>();
  // Shares the fixture's power object, so tests can read its events; tests that need a clean
  // object make their own.
  std::shared_ptr<LiveKeepAwake> keepAwake = LiveKeepAwake::create(power);
};

// Walks all four option pairs; each pair must yield exactly its types, each under the product name
// at level 255.
TEST_F(LiveKeepAwakeTest, TakesTheAssertionsOfTheOptionsUnderTheProductNameAtLevelOn) {
  struct Case {
    bool display, lid;
    std::vector<std::string> types;
  };
  const Case cases[] = {
      {true, false, {kDisplay}},
      {false, false, {kSystem}},
      {true, true, {kDisplay, kLid}},
      {false, true, {kSystem, kLid}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "display " << c.display << " lid " << c.lid);
    // fresh is destroyed at the end of each iteration, so each case starts with nothing active and
    // activeTypes() shows only this case's assertions.
    auto fresh = LiveKeepAwake::create(power);
    EXPECT_TRUE(fresh->hold(c.display, c.lid));
    EXPECT_EQ(activeTypes(), c.types);
    for (const auto& assertion : controlOf(*power).activeAssertions()) {
      EXPECT_EQ(assertion.name, "Pommelbox keep awake");
      EXPECT_EQ(assertion.level, 255u);
    }
  }
  // Each object let go of its assertions when it was destroyed.
  EXPECT_TRUE(controlOf(*power).activeAssertions().empty());
}

// A hold with the options already held returns true and makes no new call: one created event in
// all.
TEST_F(LiveKeepAwakeTest, HoldingTheSameOptionsAgainCreatesNothing) {
  EXPECT_TRUE(keepAwake->hold(true, false));
  EXPECT_TRUE(keepAwake->hold(true, false));
  EXPECT_EQ(events(), (std::vector<Event>{{Kind::created, 1, kDisplay}}));
}

// Changing options first releases id 1, then creates ids 2 and 3, so the old and new assertions
// are never held together.
TEST_F(LiveKeepAwakeTest, OtherOptionsReleaseTheHeldAssertionsBeforeCreatingTheNewOnes) {
  ASSERT_TRUE(keepAwake->hold(true, false));
  EXPECT_TRUE(keepAwake->hold(false, true));
  EXPECT_EQ(events(), (std::vector<Event>{{Kind::created, 1, kDisplay},
                                          {Kind::released, 1, kDisplay},
                                          {Kind::created, 2, kSystem},
                                          {Kind::created, 3, kLid}}));
  EXPECT_EQ(activeTypes(), (std::vector<std::string>{kSystem, kLid}));
}

// Both requested types are refused with different codes; hold returns false and records no event,
// so nothing counts as held.
TEST_F(LiveKeepAwakeTest, WhenEveryCreationFailsNothingIsHeldAndTheNextHoldTriesAgain) {
  controlOf(*power).refuseAssertions(kDisplay, platform::io_return::notPrivileged);
  controlOf(*power).refuseAssertions(kLid, platform::io_return::noMemory);
  EXPECT_FALSE(keepAwake->hold(true, true));
  EXPECT_TRUE(events().empty());

  // nullopt lifts a refusal; the same hold now goes through because the failed one left no options
  // marked as held.
  controlOf(*power).refuseAssertions(kDisplay, std::nullopt);
  controlOf(*power).refuseAssertions(kLid, std::nullopt);
  EXPECT_TRUE(keepAwake->hold(true, true));
  EXPECT_EQ(activeTypes(), (std::vector<std::string>{kDisplay, kLid}));
}

// The old display assertion is released even though both new types are refused; with nothing held
// the first options can be taken again.
TEST_F(LiveKeepAwakeTest, FailingToTakeNewOptionsStillLetsGoOfTheOldOnes) {
  ASSERT_TRUE(keepAwake->hold(true, false));
  controlOf(*power).refuseAssertions(kSystem, platform::io_return::error);
  controlOf(*power).refuseAssertions(kLid, platform::io_return::error);
  EXPECT_FALSE(keepAwake->hold(false, true));
  EXPECT_TRUE(activeTypes().empty());
  // Nothing is held, so asking for the first options again takes them anew.
  EXPECT_TRUE(keepAwake->hold(true, false));
  EXPECT_EQ(activeTypes(), (std::vector<std::string>{kDisplay}));
}

// With kLid refused, kSystem alone is enough for hold to return true and the pair counts as held;
// after the refusal is lifted, the same hold adds nothing, so events stays at one.
TEST_F(LiveKeepAwakeTest, APartialSuccessHoldsTheOptionsWithoutRetryingTheRefusedType) {
  controlOf(*power).refuseAssertions(kLid, platform::io_return::notPrivileged);
  EXPECT_TRUE(keepAwake->hold(false, true));
  EXPECT_EQ(activeTypes(), (std::vector<std::string>{kSystem}));

  controlOf(*power).refuseAssertions(kLid, std::nullopt);
  EXPECT_TRUE(keepAwake->hold(false, true));
  EXPECT_EQ(events().size(), 1u);
}

// release() with nothing held records nothing; after a hold it releases ids 1 and 2 in creation
// order, a second release adds nothing, and a later hold takes the types again.
TEST_F(LiveKeepAwakeTest, ReleaseLetsGoOfEveryAssertionInOrderAndIsHarmlessWhenNothingIsHeld) {
  keepAwake->release();
  EXPECT_TRUE(events().empty());

  ASSERT_TRUE(keepAwake->hold(true, true));
  keepAwake->release();
  EXPECT_TRUE(activeTypes().empty());
  EXPECT_EQ(events(), (std::vector<Event>{{Kind::created, 1, kDisplay},
                                          {Kind::created, 2, kLid},
                                          {Kind::released, 1, kDisplay},
                                          {Kind::released, 2, kLid}}));
  keepAwake->release();
  EXPECT_EQ(events().size(), 4u);
  // Released means held no more: the same options are taken again.
  EXPECT_TRUE(keepAwake->hold(true, true));
  EXPECT_EQ(activeTypes(), (std::vector<std::string>{kDisplay, kLid}));
}

// Resetting the test's pointer destroys the object, and its destructor releases the kLid and
// kSystem assertions it held.
TEST_F(LiveKeepAwakeTest, DestroyingTheObjectReleasesWhatItHolds) {
  ASSERT_TRUE(keepAwake->hold(false, true));
  keepAwake.reset();
  EXPECT_TRUE(activeTypes().empty());
}

// The null keep-awake refuses every hold, and release() on it does nothing observable.
TEST(NoKeepAwakeTest, HoldsNothing) {
  NoKeepAwake none;
  EXPECT_FALSE(none.hold(true, true));
  none.release();
}

// Only the exact string "AC Power" counts when the info is readable: other case, a trailing space,
// battery or UPS do not. A missing type counts as AC, and so does unreadable info whatever type is
// set, e.g. unreadable with "Battery Power" gives true.
TEST(LivePowerTest, OnlyTheMainsAdapterOrMissingInformationCountsAsACPower) {
  struct Case {
    bool readable;
    std::optional<std::string> type;
    bool onAC;
  };
  const Case cases[] = {
      {true, "AC Power", true},       {true, "Battery Power", false}, {true, "UPS Power", false},
      {true, "ac power", false},      {true, "AC Power ", false},     {true, std::nullopt, true},
      {false, "Battery Power", true},
  };
  PowerManagement power;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.type.value_or("(none)") << " readable " << c.readable);
    controlOf(power).setPowerSourcesInfoReadable(c.readable);
    controlOf(power).setProvidingPowerSource(c.type);
    EXPECT_EQ(LivePower::isOnACPower(power), c.onAC);
  }
}

// The watcher sits in an optional so a test can destroy it while a change is still pending on the
// loop.
class PowerSourceWatcherTest : public ::testing::Test {
 protected:
  std::size_t scheduled() { return controlOf(*power).scheduledNotifications().size(); }
  // Setting the source to battery again still posts a change, so every call delivers one change to
  // a started watcher once the loop runs.
  void unplug() {
    controlOf(*power).setProvidingPowerSource(std::string(platform::power_source_types::battery));
    loop.runPending();
  }

  platform::ManualClock clock;
  platform::RunLoop loop{clock};
  std::shared_ptr<PowerManagement> power = std::make_shared<PowerManagement>();
  int changes = 0;
  // Built in place with a callback that only counts, so each test reads how many changes reached
  // it.
  std::optional<PowerSourceWatcher> watcher{std::in_place, [this] { ++changes; }, power, loop};
};

// No change counts before start(); after stop() none counts and no notification stays scheduled; a
// second stop() is harmless.
TEST_F(PowerSourceWatcherTest, ReportsAChangeOnlyWhileStarted) {
  unplug();
  EXPECT_EQ(changes, 0);

  watcher->start();
  unplug();
  EXPECT_EQ(changes, 1);
  controlOf(*power).powerSourcesChanged();
  loop.runPending();
  EXPECT_EQ(changes, 2);

  watcher->stop();
  unplug();
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(scheduled(), 0u);
  watcher->stop();
}

// A second start() while started creates no new source; stop() then start() creates a fresh one
// that differs from the first and still delivers.
TEST_F(PowerSourceWatcherTest, StartingTwiceInstallsOneSourceAndRestartingInstallsANewOne) {
  watcher->start();
  watcher->start();
  EXPECT_EQ(controlOf(*power).notificationsCreated(), 1);
  EXPECT_EQ(scheduled(), 1u);
  unplug();
  EXPECT_EQ(changes, 1);

  const auto first = controlOf(*power).scheduledNotifications().front();
  watcher->stop();
  watcher->start();
  EXPECT_EQ(controlOf(*power).notificationsCreated(), 2);
  ASSERT_EQ(scheduled(), 1u);
  EXPECT_NE(controlOf(*power).scheduledNotifications().front(), first);
  unplug();
  EXPECT_EQ(changes, 2);
}

// The source is scheduled in the common modes only, so running the loop in the event tracking mode
// still delivers the change.
TEST_F(PowerSourceWatcherTest, IsInstalledInTheCommonModes) {
  watcher->start();
  const auto notification = controlOf(*power).scheduledNotifications().front();
  EXPECT_EQ(notification->modes(), std::vector<platform::RunLoopMode>{platform::RunLoop::commonModes});
  // A menu being tracked does not hold the change back.
  controlOf(*power).powerSourcesChanged();
  loop.runPending(platform::RunLoop::eventTrackingMode);
  EXPECT_EQ(changes, 1);
}

// When the source is refused, start() schedules nothing and the watcher counts as stopped, so a
// later start() tries again and works.
TEST_F(PowerSourceWatcherTest, ARefusedSourceLeavesTheWatcherStoppedAndStartableAgain) {
  controlOf(*power).refuseNotificationSources(true);
  watcher->start();
  EXPECT_EQ(scheduled(), 0u);
  unplug();
  EXPECT_EQ(changes, 0);

  controlOf(*power).refuseNotificationSources(false);
  watcher->start();
  unplug();
  EXPECT_EQ(changes, 1);
}

// A change posted before stop() or before the watcher's destruction is not delivered, and
// destruction leaves no notification scheduled.
TEST_F(PowerSourceWatcherTest, AChangeStillOnItsWayReachesNoStoppedOrDestroyedWatcher) {
  watcher->start();
  controlOf(*power).powerSourcesChanged();
  watcher->stop();
  loop.runPending();
  EXPECT_EQ(changes, 0);

  watcher->start();
  controlOf(*power).powerSourcesChanged();
  watcher.reset();
  loop.runPending();
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(scheduled(), 0u);
}

}  // namespace
}  // namespace pommelbox
