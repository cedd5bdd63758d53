#include "Platform/Foundation/AdvisoryLock.h"

#include "Platform/Foundation/Clock.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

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
  std::string error;
  auto lock = AdvisoryLock::acquire(dir.path(), virtualWait.wait(2), &error);
  ASSERT_TRUE(lock) << error;
  EXPECT_EQ(virtualWait.pauses, 0);
  // Released with the object: the next writer gets it at once.
  lock.reset();
  EXPECT_TRUE(AdvisoryLock::acquire(dir.path(), virtualWait.wait(2)));
  EXPECT_EQ(virtualWait.pauses, 0);
}

TEST(AdvisoryLockTests, AHolderThatNeverLetsGoFailsTheWaitAfterTheTimeOut) {
  testing_support::TempDir dir;
  auto holder = AdvisoryLock::acquire(dir.path());
  ASSERT_TRUE(holder);
  VirtualWait virtualWait;
  std::string error;
  EXPECT_FALSE(AdvisoryLock::acquire(dir.path(), virtualWait.wait(2), &error));
  EXPECT_DOUBLE_EQ(virtualWait.clock.now(), 102);
  EXPECT_GT(virtualWait.pauses, 1);
  EXPECT_NE(error.find(dir.path()), std::string::npos) << error;
  EXPECT_NE(error.find("2 s"), std::string::npos) << error;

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
  std::string error;
  EXPECT_FALSE(AdvisoryLock::acquire(dir.file("absent"), {}, &error));
  EXPECT_NE(error.find("absent"), std::string::npos) << error;
}

}  // namespace
}  // namespace platform
