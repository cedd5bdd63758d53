#include "Platform/Foundation/DispatchQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "Support/Threads.h"

namespace platform {
namespace {

// A queue bound to a loop over virtual time, as product code gets in tests.
class BoundQueueTest : public ::testing::Test {
 protected:
  ManualClock clock{0.0};
  RunLoop loop{clock};
  DispatchQueue queue{"test.main", loop};
  std::vector<std::string> log;

  std::function<void()> note(std::string what) {
    return [this, what = std::move(what)] { log.push_back(what); };
  }
};

TEST_F(BoundQueueTest, AsyncAfterRunsWhenVirtualTimeArrives) {
  queue.asyncAfter(1.0, note("what's new"));
  queue.asyncAfter(0.5, note("tap window"));
  queue.async(note("now"));
  loop.runUntil(0.9);
  EXPECT_EQ(log, (std::vector<std::string>{"now", "tap window"}));
  loop.runUntil(5.0);
  EXPECT_EQ(log, (std::vector<std::string>{"now", "tap window", "what's new"}));
}

TEST_F(BoundQueueTest, CancelledWorkItemNeverRuns) {
  auto delayed = WorkItem::make(note("delayed"));
  auto queued = WorkItem::make(note("queued"));
  auto kept = WorkItem::make(note("kept"));
  queue.asyncAfter(300.0, delayed);
  queue.async(queued);
  queue.asyncAfter(300.0, kept);
  delayed->cancel();
  queued->cancel();
  loop.runUntil(1000.0);
  EXPECT_EQ(log, std::vector<std::string>{"kept"});
  EXPECT_TRUE(delayed->isCancelled());
  EXPECT_FALSE(kept->isCancelled());

  // Submitting an item that is already cancelled schedules nothing.
  queue.asyncAfter(1.0, delayed);
  loop.runUntil(2000.0);
  EXPECT_EQ(log, std::vector<std::string>{"kept"});
}

TEST_F(BoundQueueTest, CancellingFromAnEarlierJobStopsALaterOne) {
  auto replay = WorkItem::make(note("replay"));
  queue.asyncAfter(0.06, replay);
  queue.asyncAfter(0.01, [&] { replay->cancel(); });
  loop.runUntil(1.0);
  EXPECT_TRUE(log.empty());
}

TEST_F(BoundQueueTest, AsyncAfterFromAnotherThreadIsScheduledOnTheLoopsClock) {
  std::thread([&] { queue.asyncAfter(2.0, note("from worker")); }).join();
  loop.runPending();  // picks up the scheduling at t = 0
  EXPECT_TRUE(log.empty());
  loop.runUntil(10.0);
  EXPECT_EQ(log, std::vector<std::string>{"from worker"});
}

TEST_F(BoundQueueTest, SyncOntoTheCurrentQueueIsRefused) {
  EXPECT_TRUE(queue.isCurrent());
  EXPECT_THROW((void)queue.sync([] {}), std::logic_error);
}

TEST(BackgroundQueueTest, RunsJobsInOrderOnItsOwnThread) {
  DispatchQueue queue{"com.pommelbox.test.serial"};
  EXPECT_EQ(queue.label(), "com.pommelbox.test.serial");
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  for (int i = 0; i < 100; ++i) {
    queue.async([&, i] {
      order.push_back(i);
      threads.push_back(std::this_thread::get_id());
    });
  }
  ASSERT_TRUE(queue.sync([] {}));
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
  for (const auto& id : threads) EXPECT_EQ(id, threads.front());
  EXPECT_NE(threads.front(), std::this_thread::get_id());
  EXPECT_FALSE(queue.isCurrent());
}

TEST(BackgroundQueueTest, SyncRunsOnTheQueueAndRethrows) {
  DispatchQueue queue{"com.pommelbox.test.sync"};
  bool current = false;
  EXPECT_TRUE(queue.sync([&] { current = queue.isCurrent(); }));
  EXPECT_TRUE(current);
  EXPECT_THROW((void)queue.sync([] { throw std::runtime_error("disk full"); }), std::runtime_error);
  bool refused = false;
  EXPECT_TRUE(queue.sync([&] {
    try {
      (void)queue.sync([] {});
    } catch (const std::logic_error&) {
      refused = true;
    }
  }));
  EXPECT_TRUE(refused);
}

TEST(BackgroundQueueTest, DestructionDrainsSubmittedJobsAndDropsDelayedOnes) {
  std::vector<std::string> log;
  std::mutex gate;
  std::unique_lock hold(gate);
  {
    DispatchQueue queue{"com.pommelbox.test.drain"};
    queue.async([&] { std::lock_guard wait(gate); });  // keeps the worker busy until released
    queue.async([&] { log.push_back("write history"); });
    queue.async([&] { log.push_back("flush"); });
    queue.asyncAfter(3600.0, [&] { log.push_back("hourly"); });
    hold.unlock();
  }
  EXPECT_EQ(log, (std::vector<std::string>{"write history", "flush"}));
}

// Let go of on purpose by its own last job, so that nobody waits: the
// destruction does not wait for itself, what was submitted before still
// runs, and the worker ends.
TEST(BackgroundQueueTest, LetGoOfByItsOwnJobItRunsWhatWasSubmittedAndItsThreadEnds) {
  constexpr const char* label = "test.letGo";
  const int before = testing_support::threadsNamed(label);
  std::mutex logLock;
  std::vector<std::string> log;
  const auto note = [&](const char* what) {
    std::lock_guard guard(logLock);
    log.push_back(what);
  };
  std::mutex gate;
  std::unique_lock hold(gate);
  auto queue = std::make_shared<DispatchQueue>(label);
  DispatchQueue& q = *queue;
  q.async([&] { std::lock_guard wait(gate); });  // keeps the worker busy until released
  q.async([&note, last = std::move(queue)]() mutable {
    last.reset();
    note("let go");
  });
  q.async([&] { note("submitted before"); });
  // The worker may start after the queue is made: see it running first, or
  // its end could not be told from its not having begun.
  ASSERT_TRUE(testing_support::awaitThreadsNamed(label, before + 1));
  hold.unlock();
  ASSERT_TRUE(testing_support::awaitThreadsNamed(label, before));
  std::lock_guard guard(logLock);
  EXPECT_EQ(log, (std::vector<std::string>{"let go", "submitted before"}));
}

// A queue takes jobs as soon as it is made, before its thread has started,
// and its end still waits for them.
TEST(BackgroundQueueTest, JobsPostedAsItIsMadeRunBeforeItEnds) {
  for (int round = 0; round < 20; ++round) {
    std::vector<std::string> log;
    {
      DispatchQueue queue{"com.pommelbox.test.early"};
      queue.async([&] { log.push_back(queue.isCurrent() ? "first, on the queue" : "first, elsewhere"); });
      queue.async([&] { log.push_back("second"); });
    }
    EXPECT_EQ(log, (std::vector<std::string>{"first, on the queue", "second"}));
  }
}

TEST(BackgroundQueueTest, DelayedJobRunsOnTheWorker) {
  DispatchQueue queue{"com.pommelbox.test.delayed"};
  std::mutex mutex;
  std::condition_variable ran;
  bool done = false;
  bool onQueue = false;
  queue.asyncAfter(0.001, [&] {
    std::lock_guard lock(mutex);
    onQueue = queue.isCurrent();
    done = true;
    ran.notify_all();
  });
  std::unique_lock lock(mutex);
  ASSERT_TRUE(ran.wait_for(lock, std::chrono::seconds(30), [&] { return done; }));
  EXPECT_TRUE(onQueue);
}

// A program's main queue: bound to a loop that the main thread binds.
class MainQueueTest : public ::testing::Test {
 protected:
  MainQueueTest() { loop.bindToCurrentThread(); }

  RunLoop loop{RunLoop::Unbound{}};
  DispatchQueue main{"com.apple.main-thread", loop};
};

TEST_F(MainQueueTest, IsBoundToTheMainLoopAndTheMainThread) {
  EXPECT_TRUE(main.runLoop().refersTo(loop));
  EXPECT_TRUE(main.isCurrent());

  bool workerIsMain = true;
  bool ranOnMain = false;
  DispatchQueue worker{"com.pommelbox.test.worker"};
  worker.async([&] {
    workerIsMain = main.isCurrent();
    main.async([&] { ranOnMain = main.isCurrent(); });
  });
  loop.run([&] { return ranOnMain; });
  EXPECT_FALSE(workerIsMain);
  EXPECT_TRUE(ranOnMain);
}

TEST_F(MainQueueTest, BackgroundSyncOntoTheMainQueueWaitsForTheMainLoop) {
  DispatchQueue worker{"com.pommelbox.test.syncmain"};
  std::atomic<bool> synced{false};
  bool ranOnMain = false;
  bool ran = false;
  worker.async([&] {
    ran = main.sync([&] { ranOnMain = main.isCurrent(); });
    synced = true;
    main.async([] {});  // wakes the main loop to see `synced`
  });
  loop.run([&] { return synced.load(); });
  EXPECT_TRUE(ran);
  EXPECT_TRUE(ranOnMain);
}

}  // namespace
}  // namespace platform
