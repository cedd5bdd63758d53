/*
 * Checks that a ManualWaitableClock waiter returns only once advance reaches its deadline or a
 * wake finds its predicate true. It also checks that neither clock blocks when the predicate
 * already holds or the deadline is not ahead. The tests spin on waiters() to know a thread is
 * parked.
 */
#include "Platform/Foundation/WaitableClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace platform {
namespace {

// Waits until the clock has a waiter parked on it.
void untilWaiting(const ManualWaitableClock& clock) {
  while (clock.waiters() == 0) std::this_thread::yield();
}

TEST(ManualWaitableClock, AWaiterWakesOnlyOnceTheClockPassesItsDeadline) {
  ManualWaitableClock clock{100};
  std::atomic<bool> returned{false};
  std::thread waiter([&] {
    clock.waitUntil(110, {});
    returned = true;
  });
  untilWaiting(clock);
  clock.advance(5);
  untilWaiting(clock);  // woken, looked, and went back to sleep
  // 105 is still short of 110, so the waiter has not returned.
  EXPECT_FALSE(returned);
  clock.advance(5);
  waiter.join();
  EXPECT_TRUE(returned);
  EXPECT_EQ(clock.now(), 110);
}

TEST(ManualWaitableClock, WakeMakesAWaiterAskAgainWhetherItIsDone) {
  ManualWaitableClock clock;
  std::atomic<bool> done{false};
  // A deadline 1e9 ahead means only the predicate can end this wait.
  std::thread waiter([&] { clock.waitUntil(clock.now() + 1e9, [&] { return done.load(); }); });
  untilWaiting(clock);
  clock.wake();
  untilWaiting(clock);  // not done yet: back to sleep
  done = true;
  clock.wake();
  waiter.join();
}

TEST(WaitableClock, NoWaitWhenDoneOrPastTheDeadline) {
  LiveWaitableClock live;
  live.waitUntil(live.now() + 1e9, [] { return true; });
  live.waitUntil(live.now() - 1, {});
  ManualWaitableClock manual{5};
  manual.waitUntil(5, {});
  manual.waitUntil(1e9, [] { return true; });
  EXPECT_EQ(manual.waiters(), 0u);
}

}  // namespace
}  // namespace platform
