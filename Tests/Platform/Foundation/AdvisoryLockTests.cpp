#include "Platform/Foundation/AdvisoryLock.h"

#include "Platform/Foundation/Clock.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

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

TEST(AdvisoryLockTests, APathThatCannotBeOpenedIsAnError) {
  testing_support::TempDir dir;
  const auto refused = AdvisoryLock::acquire(dir.file("absent"), {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, ENOENT);
  EXPECT_NE(refused.error().message.find("absent"), std::string::npos) << refused.error().message;
}

}  // namespace
}  // namespace platform
