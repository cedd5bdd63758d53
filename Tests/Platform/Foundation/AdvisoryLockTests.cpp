#include "Platform/Foundation/AdvisoryLock.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/WaitableClock.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>

namespace platform {
namespace {

// Locks are per open file: two acquisitions in one process contend like
// two processes do, and the wait runs on a hand-driven clock.
struct VirtualWait {
  ManualClock clock{100};
  int pauses = 0;
  AdvisoryLock::Wait wait(double timeout) {
    return {timeout, clock.function(), [this](double seconds) {
              ++pauses;
              clock.advance(seconds);
            }};
  }
};

TEST(AdvisoryLockTests, AFreeLockIsTakenWithoutWaiting) {
  testing_support::TempDir dir;
  VirtualWait virtualWait;
  auto acquired = AdvisoryLock::acquire(dir.path(), virtualWait.wait(2));
  ASSERT_TRUE(acquired) << acquired.error().message;
  std::optional<AdvisoryLock> lock(std::move(*acquired));
  EXPECT_EQ(virtualWait.pauses, 0);
  // Released with the object: the next writer gets it at once.
  lock.reset();
  EXPECT_TRUE(AdvisoryLock::acquire(dir.path(), virtualWait.wait(2)));
  EXPECT_EQ(virtualWait.pauses, 0);
}

TEST(AdvisoryLockTests, AHolderThatNeverLetsGoFailsTheWaitAfterTheTimeOut) {
  testing_support::TempDir dir;
  auto acquired = AdvisoryLock::acquire(dir.path());
  ASSERT_TRUE(acquired) << acquired.error().message;
  std::optional<AdvisoryLock> holder(std::move(*acquired));
  VirtualWait virtualWait;
  const auto refused = AdvisoryLock::acquire(dir.path(), virtualWait.wait(2));
  ASSERT_FALSE(refused);
  EXPECT_DOUBLE_EQ(virtualWait.clock.now(), 102);
  EXPECT_GT(virtualWait.pauses, 1);
  EXPECT_EQ(refused.error().code, EWOULDBLOCK);
  EXPECT_NE(refused.error().message.find(dir.path()), std::string::npos) << refused.error().message;
  EXPECT_NE(refused.error().message.find("2 s"), std::string::npos) << refused.error().message;

  // A holder that lets go while the other waits hands the lock over.
  VirtualWait handOver;
  AdvisoryLock::Wait wait = handOver.wait(2);
  wait.pause = [&](double seconds) {
    handOver.clock.advance(seconds);
    holder.reset();
  };
  EXPECT_TRUE(AdvisoryLock::acquire(dir.path(), wait));
  EXPECT_LT(handOver.clock.now(), 101);
}

// A holder that let go and asked again at once used to take the lock back
// before the one waiting looked again.
TEST(AdvisoryLockTests, WaitersTakeTheLockInTheOrderTheyCame) {
  testing_support::TempDir dir;
  auto acquired = AdvisoryLock::acquire(dir.path());
  ASSERT_TRUE(acquired) << acquired.error().message;
  std::optional<AdvisoryLock> holder(std::move(*acquired));

  VirtualWait first;
  AdvisoryLock::Wait wait = first.wait(2);
  std::optional<Result<AdvisoryLock>> again;
  wait.pause = [&](double seconds) {
    first.clock.advance(seconds);
    if (again) return;
    // While the first waits, the holder lets go and asks again: the lock is
    // free, yet it waits behind the first, which never looks again here.
    holder.reset();
    VirtualWait behind;
    again = AdvisoryLock::acquire(dir.path(), behind.wait(2));
    EXPECT_DOUBLE_EQ(behind.clock.now(), 102);
  };
  EXPECT_TRUE(AdvisoryLock::acquire(dir.path(), wait)) << "the first has its turn";
  ASSERT_TRUE(again);
  ASSERT_FALSE(*again) << "it never jumped the line";
  EXPECT_EQ(again->error().code, EWOULDBLOCK);
}

// Threads that wait on a clock the test moves a step at a time, each of
// them looking once per step.
class SteppedWaits {
 public:
  AdvisoryLock::Wait wait(double timeout) {
    return {timeout, [this] { return clock_.now(); },
            [this](double seconds) {
              const double until = clock_.now() + seconds;
              looked();
              clock_.waitUntil(until, nullptr);
            }};
  }
  // A waiter has looked for the last time (it has the lock, or gave up).
  void looked() {
    std::lock_guard lock(mutex_);
    ++looks_;
    changed_.notify_all();
  }
  // Waits until `waiters` have each looked once more.
  void awaitLooks(std::size_t waiters) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return looks_ >= waiters; });
    looks_ -= waiters;
  }
  void step(double seconds) { clock_.advance(seconds); }

 private:
  ManualWaitableClock clock_{0};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t looks_ = 0;
};

// The time-out used to run from the moment a waiter came: behind a line of
// slow holders it gave up though each of them was done in time.
TEST(AdvisoryLockTests, AWaiterWhoseLineMovesWaitsPastTheTimeOut) {
  testing_support::TempDir dir;
  auto acquired = AdvisoryLock::acquire(dir.path());
  ASSERT_TRUE(acquired) << acquired.error().message;
  std::optional<AdvisoryLock> holder(std::move(*acquired));

  SteppedWaits waits;
  std::optional<Result<AdvisoryLock>> first;
  std::optional<Result<AdvisoryLock>> second;
  std::atomic<int> done{0};
  const auto waiter = [&](std::optional<Result<AdvisoryLock>>& result) {
    return std::thread([&, out = &result] {
      *out = AdvisoryLock::acquire(dir.path(), waits.wait(2));
      ++done;
      waits.looked();
    });
  };
  std::thread firstWaiter = waiter(first);
  waits.awaitLooks(1);
  std::thread secondWaiter = waiter(second);
  waits.awaitLooks(1);

  // Each holder keeps the lock 1.5 s of the 2 s any one may: the second
  // waiter has its turn 3.25 s after it came.
  bool firstHadItsTurn = false;
  for (int quarter = 1; quarter <= 13 && done < 2; ++quarter) {
    if (quarter == 7) holder.reset();
    if (quarter == 13 && done == 1) {
      firstHadItsTurn = first && first->has_value();
      first.reset();
    }
    const int waiting = 2 - done;
    waits.step(0.25);
    waits.awaitLooks(static_cast<std::size_t>(waiting));
  }
  firstWaiter.join();
  secondWaiter.join();
  EXPECT_TRUE(firstHadItsTurn);
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->has_value()) << second->error().message;
}

TEST(AdvisoryLockTests, APathThatCannotBeOpenedIsAnError) {
  testing_support::TempDir dir;
  const auto refused = AdvisoryLock::acquire(dir.file("absent"), {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, ENOENT);
  EXPECT_NE(refused.error().message.find("absent"), std::string::npos) << refused.error().message;
}

}  // namespace
}  // namespace platform
