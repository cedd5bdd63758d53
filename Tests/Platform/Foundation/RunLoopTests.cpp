/*
 * Tests RunLoop on a ManualClock, where runUntil and run move virtual time to the next due work or
 * the deadline instead of sleeping, and also live loops fed from other threads. It covers posting
 * order, one-shot and repeating timers, tolerance merging wake-ups, modes and commonModes, nested
 * runs, sources with coalesced signals and stop. It also covers binding a loop to one thread, and
 * cleanup when a callback throws or the loop is destroyed.
 */
#include "Platform/Foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

// A loop over virtual time: nothing here sleeps.
class RunLoopTest : public ::testing::Test {
 protected:
  // Starting at 1000 makes each fire date read as 1000 plus its interval.
  ManualClock clock{1000.0};
  RunLoop loop{clock};
  std::vector<std::string> log;

  // Returns a job that appends its label to log, so tests compare order.
  std::function<void()> note(std::string what) {
    return [this, what = std::move(what)] { log.push_back(what); };
  }
};

TEST_F(RunLoopTest, MainQueueRunsJobsInPostingOrder) {
  loop.post(note("a"));
  loop.post([this] {
    log.push_back("b");
    loop.post(note("d"));  // posted while running: after what was already queued
  });
  loop.post(note("c"));
  // timedOut is the plain result of a run that was not stopped. The second call makes sure "d" has
  // run, and it lands after "c".
  EXPECT_EQ(loop.runPending(), RunLoop::RunResult::timedOut);
  loop.runPending();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_F(RunLoopTest, RunUntilAdvancesVirtualTimeToTheDeadline) {
  // With nothing to do, the clock jumps straight to the deadline.
  EXPECT_EQ(loop.runUntil(1300.0), RunLoop::RunResult::timedOut);
  EXPECT_DOUBLE_EQ(clock.now(), 1300.0);
  // A deadline in the past services what is due and returns at once.
  loop.post(note("late"));
  EXPECT_EQ(loop.runUntil(900.0), RunLoop::RunResult::timedOut);
  EXPECT_EQ(log, std::vector<std::string>{"late"});
  EXPECT_DOUBLE_EQ(clock.now(), 1300.0);
}

TEST_F(RunLoopTest, OneShotTimerFiresOnceAtItsFireDate) {
  std::vector<double> fired;
  auto timer = loop.addTimer(0.5, false, [&] { fired.push_back(clock.now()); });
  // The fire date is now plus the interval: 1000 + 0.5.
  EXPECT_DOUBLE_EQ(timer->fireDate(), 1000.5);
  loop.runUntil(1000.4);
  EXPECT_TRUE(fired.empty());
  loop.runUntil(1010.0);
  EXPECT_EQ(fired, std::vector<double>{1000.5});
  EXPECT_FALSE(timer->isValid());
}

TEST_F(RunLoopTest, RepeatingTimerKeepsItsGridUntilInvalidated) {
  std::vector<double> fired;
  std::shared_ptr<Timer> timer;
  // timer is declared before assignment so the callback can reach it. Firing stops at 1900 even
  // though the run goes on to 4000.
  timer = loop.addTimer(300.0, true, [&] {
    fired.push_back(clock.now());
    if (fired.size() == 3) timer->invalidate();  // from its own callback
  });
  loop.runUntil(1000.0 + 3000.0);
  EXPECT_EQ(fired, (std::vector<double>{1300.0, 1600.0, 1900.0}));
  EXPECT_FALSE(timer->isValid());
}

TEST_F(RunLoopTest, RepeatingTimerSkipsFireDatesMissedWhileBusy) {
  int count = 0;
  auto timer = loop.addTimer(2.0, true, [&] { ++count; });
  clock.advance(7.0);  // the loop was busy elsewhere for 7 s
  loop.runPending();
  EXPECT_EQ(count, 1);
  // The fire dates 1002, 1004 and 1006 were all missed by 1007, but the timer fires once and moves
  // to the next grid point after now, 1008.
  EXPECT_DOUBLE_EQ(timer->fireDate(), 1008.0);
  timer->invalidate();
}

TEST_F(RunLoopTest, InvalidatedTimerNeverFiresAndReleasesItsCallback) {
  auto witness = std::make_shared<int>(0);
  auto timer = loop.addTimer(1.0, true, [witness] { ++*witness; });
  std::weak_ptr<int> weak = witness;
  witness.reset();
  timer->invalidate();
  // Invalidation drops the callback at once, so the witness held only by it expires.
  EXPECT_TRUE(weak.expired());
  loop.runUntil(1100.0);
  EXPECT_FALSE(timer->isValid());
}

TEST_F(RunLoopTest, ToleranceLetsNearbyTimersShareOneWakeUp) {
  std::vector<std::pair<std::string, double>> fired;
  auto battery = loop.addTimer(300.0, false, [&] { fired.emplace_back("battery", clock.now()); });
  battery->setTolerance(30.0);
  loop.addTimer(310.0, false, [&] { fired.emplace_back("status", clock.now()); });
  loop.addTimer(400.0, false, [&] { fired.emplace_back("later", clock.now()); });
  loop.runUntil(2000.0);
  ASSERT_EQ(fired.size(), 3u);
  // With tolerance, battery may fire as late as 1330. status is due at 1310 inside that window, so
  // both fire together at 1310, while later at 1400 falls outside it.
  EXPECT_EQ(fired[0], std::make_pair(std::string("battery"), 1310.0));
  EXPECT_EQ(fired[1], std::make_pair(std::string("status"), 1310.0));
  EXPECT_EQ(fired[2], std::make_pair(std::string("later"), 1400.0));
}

TEST_F(RunLoopTest, ToleranceNeverDelaysATimerAlone) {
  double firedAt = 0;
  auto timer = loop.addTimer(300.0, false, [&] { firedAt = clock.now(); });
  timer->setTolerance(30.0);
  loop.runUntil(2000.0);
  // With nothing else in its window, the timer fires at its due date of 1300.
  EXPECT_DOUBLE_EQ(firedAt, 1300.0);
}

// The input-source switcher's shape: a main-queue job spins the loop in the
// default mode while it waits; a timer, a source and a job posted during the
// wait must all be serviced inside it.
TEST_F(RunLoopTest, NestedRunUntilServicesTimersSourcesAndJobsPostedDuringTheWait) {
  auto tapSource = loop.addSource(note("tap"), RunLoop::commonModes);
  loop.addTimer(0.3, false, note("common timer"), RunLoop::commonModes);
  loop.post([&] {
    log.push_back("switch begins");
    loop.addTimer(0.2, false, note("timer"), RunLoop::defaultMode);
    loop.post(note("job"));
    tapSource->signal();
    // The nested run runs the job and the tap at 1000.0, the default-mode timer at 1000.2 and the
    // common timer at 1000.3, and returns at 1000.5.
    EXPECT_EQ(loop.runUntil(clock.now() + 0.5), RunLoop::RunResult::timedOut);
    log.push_back("switch ends");
  });
  loop.runPending();
  EXPECT_EQ(log, (std::vector<std::string>{"switch begins", "job", "tap", "timer", "common timer", "switch ends"}));
  EXPECT_DOUBLE_EQ(clock.now(), 1000.5);
}

TEST_F(RunLoopTest, CommonModeTimerFiresDuringANestedWaitButAPrivateModeRunsOnlyItsOwnWork) {
  loop.addTimer(1.0, true, note("common"), RunLoop::commonModes);
  loop.addTimer(1.0, true, note("default only"), RunLoop::defaultMode);
  loop.post(note("job"));

  // A menu tracks (event-tracking mode) inside a main-queue job.
  loop.post([&] {
    // In event-tracking mode only the commonModes timer fires, at 1001. The default-only timer,
    // also due then, waits until the outer default-mode run, which fires it late.
    loop.runUntil(1001.5, RunLoop::eventTrackingMode);
    log.push_back("menu closed");
  });
  loop.runPending();  // back in the default mode, the overdue timer fires
  EXPECT_EQ(log, (std::vector<std::string>{"job", "common", "menu closed", "default only"}));

  log.clear();
  loop.addTimer(0.1, false, note("private"), "PommelboxPrivateMode");
  loop.post(note("job"));
  // A custom mode services only what was added to it: the job and the common timer due at 1002
  // both wait, so commonModes does not cover it.
  loop.runUntil(1003.0, "PommelboxPrivateMode");
  EXPECT_EQ(log, std::vector<std::string>{"private"});

  log.clear();
  loop.runUntil(1003.0);  // both repeating timers are due at 1002, in the order they were added
  EXPECT_EQ(log, (std::vector<std::string>{"job", "common", "default only"}));
}

TEST_F(RunLoopTest, ATimerIsNotReenteredByANestedRunInItsOwnCallback) {
  int depth = 0;
  int maxDepth = 0;
  int fires = 0;
  auto timer = loop.addTimer(1.0, true, [&] {
    ++fires;
    maxDepth = std::max(maxDepth, ++depth);
    // The nested run spans 5 s, during which this 1 s timer is due several times, yet it fires
    // only once: a timer is not fired while its own callback runs.
    if (fires == 1) loop.runUntil(clock.now() + 5.0);
    --depth;
  });
  loop.runUntil(1001.0);
  EXPECT_EQ(fires, 1);
  EXPECT_EQ(maxDepth, 1);
  timer->invalidate();
}

TEST_F(RunLoopTest, SignalsCoalesceAndRemovedModesAreNotServiced) {
  int performed = 0;
  auto source = loop.addSource([&] { ++performed; });
  source->signal();
  source->signal();
  loop.runPending();
  // Two signals before a run give one perform.
  EXPECT_EQ(performed, 1);

  loop.removeSource(source, RunLoop::defaultMode);
  source->signal();
  loop.runPending();
  EXPECT_EQ(performed, 1);
  // A signal made while the source was out of the mode is kept and performed once the source is
  // re-added.
  loop.addSource(source, RunLoop::defaultMode);
  loop.runPending();  // the signal was kept
  EXPECT_EQ(performed, 2);

  source->invalidate();
  // After invalidate, signals are ignored.
  source->signal();
  loop.runPending();
  EXPECT_EQ(performed, 2);
}

TEST_F(RunLoopTest, StopEndsTheInnermostRunOnly) {
  RunLoop::RunResult inner{};
  loop.post([&] {
    loop.post([&] { loop.stop(); });
    // The posted stop ends only this nested run, with stopped. The outer run goes on to 1005 and
    // returns timedOut.
    inner = loop.runUntil(RunLoop::distantFuture);
    log.push_back("inner returned");
  });
  EXPECT_EQ(loop.runUntil(1005.0), RunLoop::RunResult::timedOut);
  EXPECT_EQ(inner, RunLoop::RunResult::stopped);
  EXPECT_EQ(log, std::vector<std::string>{"inner returned"});
}

TEST_F(RunLoopTest, StopBeforeRunMakesTheNextRunReturnAtOnce) {
  loop.stop();
  loop.post(note("job"));
  // A stop with no run active is kept. The next run returns stopped at once, without running the
  // job or moving the clock.
  EXPECT_EQ(loop.runUntil(2000.0), RunLoop::RunResult::stopped);
  EXPECT_TRUE(log.empty());
  EXPECT_DOUBLE_EQ(clock.now(), 1000.0);
}

TEST_F(RunLoopTest, RunWithAPredicateDrivesVirtualTimeUntilItHolds) {
  int ticks = 0;
  auto timer = loop.addTimer(2.0, true, [&] { ++ticks; });
  // Ticks come at 1002, 1004 and 1006, and the run ends as soon as the third makes the predicate
  // true.
  EXPECT_EQ(loop.run([&] { return ticks == 3; }), RunLoop::RunResult::finished);
  EXPECT_DOUBLE_EQ(clock.now(), 1006.0);
  timer->invalidate();
}

TEST_F(RunLoopTest, CurrentModeFollowsNesting) {
  EXPECT_EQ(loop.currentMode(), std::nullopt);
  std::vector<RunLoopMode> seen;
  loop.post([&] {
    seen.push_back(*loop.currentMode());
    loop.addTimer(
        0.0, false, [&] { seen.push_back(*loop.currentMode()); }, RunLoop::commonModes);
    loop.runPending(RunLoop::modalPanelMode);
  });
  loop.runPending();
  EXPECT_EQ(seen, (std::vector<RunLoopMode>{RunLoop::defaultMode, RunLoop::modalPanelMode}));
}

TEST_F(RunLoopTest, DestroyingTheLoopReleasesCallbacksThatHoldTheirOwnTimer) {
  auto other = std::make_unique<RunLoop>(clock);
  std::shared_ptr<Timer> timer;
  auto witness = std::make_shared<int>(0);
  // The callback captures the witness and refers to the timer. Destroying the loop must release
  // the callback, which expires the witness, and invalidate the timer, which the test still holds.
  timer = other->addTimer(1.0, true, [witness, &timer] { timer->invalidate(); });
  std::weak_ptr<int> weak = witness;
  witness.reset();
  other.reset();
  EXPECT_TRUE(weak.expired());
  EXPECT_FALSE(timer->isValid());
  timer->invalidate();  // harmless after the loop is gone
}

TEST_F(RunLoopTest, ATimerThatThrowsStillFiresNextTime) {
  int fires = 0;
  auto timer = loop.addTimer(1.0, true, [&] {
    if (++fires == 1) throw std::runtime_error("first tick fails");
  });
  // The exception leaves runUntil, the run's mode is cleared, and the repeating timer stays
  // scheduled and fires again at 1002.
  EXPECT_THROW(loop.runUntil(1001.0), std::runtime_error);
  EXPECT_EQ(loop.currentMode(), std::nullopt);
  loop.runUntil(1002.0);
  EXPECT_EQ(fires, 2);
  timer->invalidate();
}

TEST_F(RunLoopTest, RunningOnAnotherThreadIsRefused) {
  bool refused = false;
  std::thread([&] {
    try {
      // The loop belongs to the thread that built it, so a run from any other thread throws
      // logic_error.
      loop.runPending();
    } catch (const std::logic_error&) {
      refused = true;
    }
  }).join();
  EXPECT_TRUE(refused);
}

// Live loops: the only waits here end on work posted from another thread.
TEST(LiveRunLoopTest, PostFromAnotherThreadWakesASleepingLoop) {
  RunLoop loop;
  std::atomic<bool> done{false};
  // The default loop runs on the real clock, and a post from another thread must wake it while it
  // sleeps.
  std::thread poster([&] { loop.post([&] { done = true; }); });
  EXPECT_EQ(loop.run([&] { return done.load(); }), RunLoop::RunResult::finished);
  poster.join();
}

TEST(LiveRunLoopTest, SourceSignalledFromAnotherThreadRunsOnTheLoopThread) {
  RunLoop loop;
  std::thread::id performedOn;
  bool performed = false;
  auto source = loop.addSource(
      [&] {
        performedOn = std::this_thread::get_id();
        performed = true;
      },
      RunLoop::commonModes);
  std::thread signaller([&] { source->signal(); });
  loop.run([&] { return performed; });
  signaller.join();
  EXPECT_EQ(performedOn, std::this_thread::get_id());
  EXPECT_TRUE(loop.isCurrent());
  EXPECT_FALSE(loop.usesManualClock());
}

TEST(LiveRunLoopTest, StopFromAnotherThreadEndsAnOpenEndedRun) {
  RunLoop loop;
  std::thread stopper([&] { loop.stop(); });
  // run without a predicate lasts until stopped. Because a stop made before the run is kept,
  // either order of the two threads gives stopped.
  EXPECT_EQ(loop.run(), RunLoop::RunResult::stopped);
  stopper.join();
}

TEST(LiveRunLoopTest, AnUnboundLoopBelongsToTheThreadThatBindsIt) {
  // An Unbound loop has no owner thread, so running it throws until bindToCurrentThread. After
  // that, a second bind on the same thread changes nothing, binding from another thread throws,
  // and jobs posted before binding are kept for the owner.
  RunLoop loop{RunLoop::Unbound{}};
  bool ran = false;
  loop.post([&] { ran = true; });
  EXPECT_FALSE(loop.isCurrent());
  EXPECT_THROW(loop.runPending(), std::logic_error);  // no thread may run it yet
  EXPECT_FALSE(ran);

  loop.bindToCurrentThread();
  loop.bindToCurrentThread();  // again on the same thread: nothing changes
  EXPECT_TRUE(loop.isCurrent());
  bool onOther = true;
  bool otherMayBind = true;
  std::thread([&] {
    onOther = loop.isCurrent();
    try {
      loop.bindToCurrentThread();
    } catch (const std::logic_error&) {
      otherMayBind = false;
    }
  }).join();
  EXPECT_FALSE(onOther);
  EXPECT_FALSE(otherMayBind);
  loop.runPending();
  EXPECT_TRUE(ran);  // what was posted before binding waited for it
}

}  // namespace
}  // namespace platform
