// What a link to a dispatch queue promises once the queue, or the loop its
// jobs run on, is gone, one row per promise of DispatchQueue.h, each row's
// calls made through a link
//   - after the queue (or its loop) went;
//   - over and over from another thread while the queue works and its owner
//     lets it go, and once more after: a sync in flight returns, whether
//     its job ran or was dropped, and nothing races the teardown;
//   - for a queue bound to a loop, from a job on the loop's thread in a run
//     that the owner ended by letting the queue and the loop go;
//   - through a link to no queue.
// Over a background queue with its own worker, over a queue bound to a
// loop that runs on a thread of its own (its owner lets the queue go, then
// the loop, as a program's composition root does), and over the same with
// only the loop let go.

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"

namespace platform {
namespace {
namespace weak_dispatch_queue_tests {

// What the jobs a row submits capture: once the queue is gone and the
// row's calls are over, nothing but the test may hold it.
using Held = std::shared_ptr<int>;

struct LinkPromise {
  const char* name;
  // Made while the queue may live (`gone` false: nothing to check but that
  // it returns, and answers consistently), or once it is known to be gone.
  std::function<void(const WeakDispatchQueue& link, bool gone, const Held& held)> use;
};

const std::vector<LinkPromise>& promises() {
  static const std::vector<LinkPromise> all = {
      {"AJobIsDroppedAtOnce",
       [](const WeakDispatchQueue& link, bool gone, const Held& held) {
         auto job = std::make_shared<int>();
         link.async([job, held] {});
         if (gone) {
           EXPECT_EQ(job.use_count(), 1) << "a job kept that can never run";
         }
       }},
      {"AWorkItemIsDroppedAtOnce",
       [](const WeakDispatchQueue& link, bool gone, const Held& held) {
         auto item = WorkItem::make([held] {});
         link.async(item);
         if (gone) {
           EXPECT_EQ(item.use_count(), 1) << "a work item kept that can never run";
         }
       }},
      {"ADelayedJobIsDroppedAtOnce",
       [](const WeakDispatchQueue& link, bool gone, const Held& held) {
         auto job = std::make_shared<int>();
         link.asyncAfter(0.001, [job, held] {});
         if (gone) {
           EXPECT_EQ(job.use_count(), 1) << "a delayed job kept that can never run";
         }
       }},
      {"ADelayedWorkItemIsDroppedAtOnce",
       [](const WeakDispatchQueue& link, bool gone, const Held& held) {
         auto item = WorkItem::make([held] {});
         link.asyncAfter(0.001, item);
         if (gone) {
           EXPECT_EQ(item.use_count(), 1) << "a delayed work item kept that can never run";
         }
       }},
      {"SyncAnswersWhetherTheJobRan",
       [](const WeakDispatchQueue& link, bool gone, const Held& held) {
         bool ran = false;
         const bool answered = link.sync([&ran, held] { ran = true; });
         EXPECT_EQ(answered, ran);
         if (gone) {
           EXPECT_FALSE(answered);
         }
       }},
      {"ItIsNobodysAndItsLoopWent",
       [](const WeakDispatchQueue& link, bool gone, const Held&) {
         const bool current = link.isCurrent();
         const WeakRunLoop loop = link.runLoop();
         if (!gone) return;
         EXPECT_FALSE(current);
         EXPECT_TRUE(link.expired());
         EXPECT_TRUE(loop.expired());
       }},
  };
  return all;
}

enum class QueueKind {
  background,  // a worker of its own
  bound,       // on a loop; the queue goes, then the loop
  loopGoes,    // on a loop; only the loop goes
};

// A queue as its owner holds it. A bound queue's loop belongs to no thread
// until one binds it.
struct Owned {
  explicit Owned(QueueKind queueKind) : kind(queueKind) {
    if (kind == QueueKind::background) {
      queue = std::make_unique<DispatchQueue>("com.pommelbox.test.weakqueue");
    } else {
      loop = std::make_unique<RunLoop>(RunLoop::Unbound{});
      queue = std::make_unique<DispatchQueue>("com.pommelbox.test.weakqueue", WeakRunLoop(*loop));
    }
  }
  void letGo() {
    if (kind != QueueKind::loopGoes) queue.reset();
    loop.reset();
  }
  QueueKind kind;
  std::unique_ptr<RunLoop> loop;
  std::unique_ptr<DispatchQueue> queue;
};

// Runs a bound queue's loop on a thread of its own, through a link, until
// the loop goes; answers what the last run answered.
std::thread runOnItsOwnThread(RunLoop& loop, RunLoop::RunResult& result) {
  std::promise<void> bound;
  auto isBound = bound.get_future();
  std::thread runner([&loop, &result, bound = std::move(bound)]() mutable {
    loop.bindToCurrentThread();
    const WeakRunLoop link = loop;
    bound.set_value();
    do {
      result = link.run();
    } while (!link.expired());
  });
  isBound.wait();
  return runner;
}

class WeakDispatchQueueOnceGone : public ::testing::TestWithParam<std::tuple<LinkPromise, QueueKind>> {
 protected:
  const LinkPromise& promise() const { return std::get<0>(GetParam()); }
  QueueKind queueKind() const { return std::get<1>(GetParam()); }
  Held held = std::make_shared<int>();
};

TEST_P(WeakDispatchQueueOnceGone, AfterItWent) {
  Owned owned(queueKind());
  if (owned.loop) owned.loop->bindToCurrentThread();
  const WeakDispatchQueue link = *owned.queue;
  owned.letGo();
  promise().use(link, true, held);
  EXPECT_EQ(held.use_count(), 1);
}

TEST_P(WeakDispatchQueueOnceGone, WhileItsOwnerLetsItGo) {
  for (int round = 0; round < 20; ++round) {
    Owned owned(queueKind());
    const WeakDispatchQueue link = *owned.queue;
    RunLoop::RunResult result = RunLoop::RunResult::stopped;
    std::thread runner;
    if (owned.loop) runner = runOnItsOwnThread(*owned.loop, result);
    std::promise<void> started;
    std::promise<void> lettingGo;
    std::thread user([&, letting = lettingGo.get_future()] {
      started.set_value();
      // A use or two while it surely lives, then over and over as it goes.
      promise().use(link, false, held);
      letting.wait();
      while (!link.expired()) {
        promise().use(link, false, held);
        // However busy the machine, the owner gets on with it.
        std::this_thread::yield();
      }
      promise().use(link, true, held);
    });
    started.get_future().wait();
    lettingGo.set_value();
    owned.letGo();
    user.join();
    if (runner.joinable()) runner.join();
    EXPECT_EQ(result, RunLoop::RunResult::stopped) << "round " << round;
    owned.queue.reset();
    EXPECT_EQ(held.use_count(), 1) << "round " << round;
  }
}

TEST_P(WeakDispatchQueueOnceGone, ThroughALinkToNoQueue) {
  for (const WeakDispatchQueue& link : {WeakDispatchQueue(), WeakDispatchQueue(static_cast<DispatchQueue*>(nullptr))}) {
    promise().use(link, true, held);
    EXPECT_EQ(held.use_count(), 1);
  }
}

std::string nameOf(QueueKind kind) {
  switch (kind) {
    case QueueKind::background: return "BackgroundQueue";
    case QueueKind::bound: return "BoundQueue";
    case QueueKind::loopGoes: return "BoundQueueWhoseLoopGoes";
  }
  return "";
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<LinkPromise, QueueKind>>& instance) {
  return std::string(std::get<0>(instance.param).name) + "_" + nameOf(std::get<1>(instance.param));
}

INSTANTIATE_TEST_SUITE_P(EveryPromise, WeakDispatchQueueOnceGone,
                         ::testing::Combine(::testing::ValuesIn(promises()),
                                            ::testing::Values(QueueKind::background, QueueKind::bound,
                                                              QueueKind::loopGoes)),
                         caseName);

// A job of a bound queue is running on its loop's thread when the owner lets
// the queue and the loop go: the job's own calls through the link find them
// gone, and the run ends.
using BoundQueueOnceGone = WeakDispatchQueueOnceGone;

TEST_P(BoundQueueOnceGone, InAJobOfARunItsOwnerEnded) {
  Owned owned(queueKind());
  const WeakDispatchQueue link = *owned.queue;
  RunLoop::RunResult result = RunLoop::RunResult::finished;
  std::promise<void> inJob;
  std::promise<void> wentAway;
  std::thread runner = runOnItsOwnThread(*owned.loop, result);
  link.async([&, gone = wentAway.get_future().share()] {
    inJob.set_value();
    gone.wait();
    promise().use(link, true, held);
  });
  inJob.get_future().wait();
  owned.letGo();
  wentAway.set_value();
  runner.join();
  EXPECT_EQ(result, RunLoop::RunResult::stopped);
  owned.queue.reset();
  EXPECT_EQ(held.use_count(), 1);
}

INSTANTIATE_TEST_SUITE_P(EveryPromise, BoundQueueOnceGone,
                         ::testing::Combine(::testing::ValuesIn(promises()),
                                            ::testing::Values(QueueKind::bound, QueueKind::loopGoes)),
                         caseName);

TEST(WeakDispatchQueue, NoQueueAndAQueueThatWentAreTwoThings) {
  const WeakDispatchQueue none;
  EXPECT_TRUE(none.isNull());
  EXPECT_TRUE(none.expired());
  EXPECT_TRUE(none.runLoop().isNull());

  auto queue = std::make_unique<DispatchQueue>("com.pommelbox.test.weakqueue");
  const WeakDispatchQueue link = *queue;
  EXPECT_FALSE(link.isNull());
  EXPECT_FALSE(link.expired());
  EXPECT_FALSE(link.runLoop().expired());

  queue.reset();
  EXPECT_FALSE(link.isNull());
  EXPECT_TRUE(link.expired());
  EXPECT_FALSE(link.runLoop().isNull()) << "a queue that went has a loop that went, not none";
  EXPECT_TRUE(link.runLoop().expired());
}

}  // namespace weak_dispatch_queue_tests
}  // namespace
}  // namespace platform
