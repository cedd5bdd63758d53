// What a link to a run loop promises once its loop is gone, one row per
// promise of RunLoop.h, each row's calls made through a link
//   - after the loop went, when nothing holds any of it;
//   - from a timer's callback on the loop's own thread, in a run through a
//     link that the loop's owner ended by letting the loop go from another
//     thread: the run still holds what the loop was made of, the callback
//     keeps what it captured until it returns, and the run answers
//     `stopped`;
//   - over and over from another thread while the loop runs on its own and
//     its owner lets it go, or while the loop's own thread runs it and then
//     lets it go, and once more after: under the sanitizers a call that
//     races the loop's service or teardown, or reads its clock once the
//     clock went, is reported;
//   - through a link to no loop.
// Each over a live clock and over a virtual one, which its owner lets go
// right after the loop (the loop asks no more of a clock than to outlive
// it).

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"

namespace platform {
namespace {
namespace weak_run_loop_tests {

using Result = RunLoop::RunResult;

// What the callbacks a row hands the loop capture: once the loop is gone
// and the row's calls are over, nothing but the test may hold it.
using Held = std::shared_ptr<int>;

// A use of the link: made while the loop may live (`gone` false, nothing
// to check but that it returns), or once it is known to be gone (`gone`
// true: what the call answers is checked).
using Use = std::function<void(bool gone, const Held& held)>;

struct LinkPromise {
  const char* name;
  // Runs while the loop lives, on the thread that then uses the link, and
  // answers the use; what it makes of the loop (a timer, a source) the use
  // keeps.
  std::function<Use(const WeakRunLoop& link, const Held& held)> prepare;
};

// The runs a thread other than the loop's is refused while the loop lives.
template <class Run>
void runRefusedUnlessGone(bool gone, Run run) {
  if (gone) {
    EXPECT_EQ(run(), Result::stopped);
    return;
  }
  try {
    (void)run();
  } catch (const std::logic_error&) {
    // Not this thread's loop: refused while it lives.
  }
}

const std::vector<LinkPromise>& promises() {
  static const std::vector<LinkPromise> all = {
      {"APostedJobIsDroppedAtOnce",
       [](const WeakRunLoop& link, const Held&) -> Use {
         return [link](bool gone, const Held& held) {
           auto job = std::make_shared<int>();
           link.post([job, held] {});
           if (gone) {
             EXPECT_EQ(job.use_count(), 1) << "the loop kept a job it can never run";
           }
         };
       }},
      {"ATimerAddedIsBornInvalidAndHoldsNothing",
       [](const WeakRunLoop& link, const Held&) -> Use {
         return [link](bool gone, const Held& held) {
           auto captured = std::make_shared<int>();
           const auto timer = link.addTimer(
               0, false, [captured, held] {}, RunLoop::commonModes);
           if (gone) {
             EXPECT_FALSE(timer->isValid());
             EXPECT_EQ(captured.use_count(), 1) << "a timer born invalid kept its callback";
           }
           // Invalidated as its loop fires it, or goes.
           timer->invalidate();
           EXPECT_FALSE(timer->isValid());
         };
       }},
      {"ASourceAddedIsBornInvalidAndHoldsNothing",
       [](const WeakRunLoop& link, const Held&) -> Use {
         return [link](bool gone, const Held& held) {
           auto captured = std::make_shared<int>();
           const auto source = link.addSource([captured, held] {}, RunLoop::commonModes);
           source->signal();
           if (gone) {
             EXPECT_FALSE(source->isValid());
             EXPECT_EQ(captured.use_count(), 1) << "a source born invalid kept its callback";
           }
           source->invalidate();
           EXPECT_FALSE(source->isValid());
         };
       }},
      {"ATimerOfTheLoopIsInertOnceItWent",
       [](const WeakRunLoop& link, const Held& held) -> Use {
         // Fires over and over while the loop runs, moving its fire date as
         // another thread reads it.
         auto timer = link.addTimer(
             0.001, true, [held] {}, RunLoop::commonModes);
         return [link, timer](bool gone, const Held&) {
           (void)timer->fireDate();
           (void)timer->tolerance();
           timer->setTolerance(0.0005);
           link.addTimer(timer, RunLoop::eventTrackingMode);
           if (gone) {
             EXPECT_FALSE(timer->isValid());
             timer->invalidate();
             EXPECT_FALSE(timer->isValid());
           }
         };
       }},
      {"ASourceOfTheLoopIsInertOnceItWent",
       [](const WeakRunLoop& link, const Held& held) -> Use {
         auto source = link.addSource([held] {}, RunLoop::commonModes);
         return [link, source](bool gone, const Held&) {
           source->signal();
           link.addSource(source, RunLoop::eventTrackingMode);
           link.removeSource(source, RunLoop::eventTrackingMode);
           if (gone) {
             EXPECT_FALSE(source->isValid());
             source->invalidate();
             EXPECT_FALSE(source->isValid());
           }
         };
       }},
      {"StopChangesNothing",
       [](const WeakRunLoop& link, const Held&) -> Use {
         return [link](bool gone, const Held&) {
           link.stop();
           if (gone) {
             EXPECT_TRUE(link.expired());
           }
         };
       }},
      {"ARunAnswersStopped",
       [](const WeakRunLoop& link, const Held&) -> Use {
         return [link](bool gone, const Held&) {
           runRefusedUnlessGone(gone, [&] { return link.runUntil(link.now() + 0.001); });
           runRefusedUnlessGone(gone, [&] { return link.runPending(RunLoop::eventTrackingMode); });
           if (gone) {
             EXPECT_EQ(link.run(), Result::stopped);
             EXPECT_EQ(link.run([] { return false; }), Result::stopped);
           }
         };
       }},
      {"NowAnswersZero",
       [](const WeakRunLoop& link, const Held&) -> Use {
         return [link](bool gone, const Held&) {
           const double now = link.now();
           if (gone) {
             EXPECT_EQ(now, 0);
           }
         };
       }},
      {"ItIsNobodysAndRunsInNoMode",
       [](const WeakRunLoop& link, const Held&) -> Use {
         return [link](bool gone, const Held&) {
           const bool current = link.isCurrent();
           const bool manual = link.usesManualClock();
           const std::optional<RunLoopMode> mode = link.currentMode();
           if (!gone) return;
           EXPECT_FALSE(current);
           EXPECT_FALSE(manual);
           EXPECT_EQ(mode, std::nullopt);
         };
       }},
  };
  return all;
}

enum class ClockKind { live, manual };

// A loop and the clock it reads, as their owner holds them: the loop
// belongs to no thread until one binds it.
struct Owned {
  explicit Owned(ClockKind kind) {
    if (kind == ClockKind::manual) {
      clock = std::make_unique<ManualClock>(1000.0);
      loop = std::make_unique<RunLoop>(RunLoop::Unbound{}, *clock);
    } else {
      loop = std::make_unique<RunLoop>(RunLoop::Unbound{});
    }
  }
  // The loop first, then its clock at once.
  void letGo() {
    loop.reset();
    clock.reset();
  }
  std::unique_ptr<ManualClock> clock;
  std::unique_ptr<RunLoop> loop;
};

class WeakRunLoopOnceGone : public ::testing::TestWithParam<std::tuple<LinkPromise, ClockKind>> {
 protected:
  const LinkPromise& promise() const { return std::get<0>(GetParam()); }
  ClockKind clockKind() const { return std::get<1>(GetParam()); }
  Held held = std::make_shared<int>();
};

TEST_P(WeakRunLoopOnceGone, AfterItWent) {
  Owned owned(clockKind());
  owned.loop->bindToCurrentThread();
  const WeakRunLoop link = *owned.loop;
  const Use use = promise().prepare(link, held);
  owned.letGo();
  use(true, held);
  EXPECT_EQ(held.use_count(), 1);
}

TEST_P(WeakRunLoopOnceGone, InARunItsOwnerEnded) {
  Owned owned(clockKind());
  RunLoop* const loop = owned.loop.get();
  const WeakRunLoop link = *loop;
  std::promise<void> inJob;
  std::promise<void> wentAway;
  Use use;
  Result result = Result::finished;
  std::thread runner([&] {
    loop->bindToCurrentThread();
    use = promise().prepare(link, held);
    link.post([&, gone = wentAway.get_future().share()] {
      inJob.set_value();
      gone.wait();
      use(true, held);
    });
    result = link.run();
  });
  inJob.get_future().wait();
  owned.letGo();
  wentAway.set_value();
  runner.join();
  EXPECT_EQ(result, Result::stopped);
  EXPECT_EQ(held.use_count(), 1);
}

TEST_P(WeakRunLoopOnceGone, WhileItsOwnerLetsItGo) {
  for (int round = 0; round < 20; ++round) {
    Owned owned(clockKind());
    RunLoop* const loop = owned.loop.get();
    const WeakRunLoop link = *loop;
    std::promise<void> running;
    std::promise<void> prepared;
    std::promise<void> lettingGo;
    Use use;
    Result result = Result::finished;
    std::thread runner([&] {
      loop->bindToCurrentThread();
      running.set_value();
      // Stopped now and then by the row that stops it; a run over the loop
      // that went answers at once.
      do {
        result = link.run();
      } while (!link.expired());
    });
    std::thread user([&, letting = lettingGo.get_future()] {
      use = promise().prepare(link, held);
      prepared.set_value();
      letting.wait();
      while (!link.expired()) {
        use(false, held);
        // However busy the machine, the owner gets on with it.
        std::this_thread::yield();
      }
      use(true, held);
    });
    running.get_future().wait();
    prepared.get_future().wait();
    lettingGo.set_value();
    owned.letGo();
    runner.join();
    user.join();
    EXPECT_EQ(result, Result::stopped) << "round " << round;
    EXPECT_EQ(held.use_count(), 1) << "round " << round;
  }
}

TEST_P(WeakRunLoopOnceGone, WhileItsOwnThreadRunsItAndLetsItGo) {
  for (int round = 0; round < 20; ++round) {
    Owned owned(clockKind());
    owned.loop->bindToCurrentThread();
    const WeakRunLoop link = *owned.loop;
    std::promise<void> prepared;
    Use use;
    std::thread user([&] {
      use = promise().prepare(link, held);
      prepared.set_value();
      while (!link.expired()) {
        use(false, held);
        std::this_thread::yield();
      }
      use(true, held);
    });
    prepared.get_future().wait();
    // A few passes of its timers, sources and jobs, as a program's main
    // thread runs its loop before it lets its machine go.
    owned.loop->runUntil(owned.loop->now() + 0.002);
    owned.letGo();
    user.join();
    EXPECT_EQ(held.use_count(), 1) << "round " << round;
  }
}

TEST_P(WeakRunLoopOnceGone, ThroughALinkToNoLoop) {
  for (const WeakRunLoop& link : {WeakRunLoop(), WeakRunLoop(static_cast<RunLoop*>(nullptr))}) {
    const Use use = promise().prepare(link, held);
    use(true, held);
    EXPECT_EQ(held.use_count(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryPromise, WeakRunLoopOnceGone,
                         ::testing::Combine(::testing::ValuesIn(promises()),
                                            ::testing::Values(ClockKind::live, ClockKind::manual)),
                         [](const auto& instance) {
                           return std::string(std::get<0>(instance.param).name) +
                                  (std::get<1>(instance.param) == ClockKind::manual ? "_VirtualClock" : "_LiveClock");
                         });

// A timer's or a source's callback is running on the loop's thread when the
// owner lets the loop go from another: what the callback captured lives
// until it returns, and goes then.
TEST(WeakRunLoop, ACallbackRunningAsItsLoopGoesKeepsWhatItCapturedUntilItReturns) {
  for (const bool timer : {true, false}) {
    auto loop = std::make_unique<RunLoop>(RunLoop::Unbound{});
    RunLoop* const raw = loop.get();
    const WeakRunLoop link = *loop;
    std::promise<void> inCallback;
    std::promise<void> wentAway;
    auto captured = std::make_shared<std::string>("still here");
    const std::weak_ptr<std::string> watched = captured;
    Result result = Result::finished;
    bool once = false;
    std::function<void()> callback = [&, captured, gone = wentAway.get_future().share()] {
      if (std::exchange(once, true)) return;
      inCallback.set_value();
      gone.wait();
      EXPECT_EQ(*captured, "still here");
    };
    captured.reset();
    std::thread runner([&] {
      raw->bindToCurrentThread();
      // Repeating, or a source: the loop keeps either while it runs it.
      std::shared_ptr<RunLoopSource> source;
      if (timer) {
        link.addTimer(0.001, true, std::move(callback), RunLoop::commonModes);
      } else {
        source = link.addSource(std::move(callback), RunLoop::commonModes);
        source->signal();
      }
      result = link.run();
    });
    inCallback.get_future().wait();
    loop.reset();
    EXPECT_FALSE(watched.expired()) << (timer ? "timer" : "source") << ": released while it ran";
    wentAway.set_value();
    runner.join();
    EXPECT_EQ(result, Result::stopped);
    EXPECT_TRUE(watched.expired()) << (timer ? "timer" : "source") << ": kept after it returned";
  }
}

// The loop's owner lets the loop go, then its virtual clock, while another
// thread asks the time through a link: the clock is never read once the
// loop is gone.
TEST(WeakRunLoop, NowNeverReadsAClockLetGoAfterItsLoop) {
  for (int round = 0; round < 1000; ++round) {
    Owned owned(ClockKind::manual);
    const WeakRunLoop link = *owned.loop;
    std::promise<void> started;
    double last = -1;
    std::thread asking([&] {
      started.set_value();
      while (!link.expired()) (void)link.now();
      last = link.now();
    });
    started.get_future().wait();
    owned.letGo();
    asking.join();
    ASSERT_EQ(last, 0) << "round " << round;
  }
}

TEST(WeakRunLoop, NoLoopAndALoopThatWentAreTwoThings) {
  const WeakRunLoop none;
  EXPECT_TRUE(none.isNull());
  EXPECT_TRUE(none.expired());
  EXPECT_EQ(none, WeakRunLoop(static_cast<RunLoop*>(nullptr)));

  auto loop = std::make_unique<RunLoop>();
  const WeakRunLoop link = *loop;
  const WeakRunLoop copy = link;
  EXPECT_FALSE(link.isNull());
  EXPECT_FALSE(link.expired());
  EXPECT_TRUE(link.refersTo(*loop));
  EXPECT_EQ(link, copy);
  EXPECT_NE(link, none);

  loop.reset();
  EXPECT_FALSE(link.isNull());
  EXPECT_TRUE(link.expired());
  EXPECT_EQ(link, copy);
  EXPECT_NE(link, none);
}

}  // namespace weak_run_loop_tests
}  // namespace
}  // namespace platform
