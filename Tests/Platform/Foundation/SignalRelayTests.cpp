#include "Platform/Foundation/SignalRelay.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace platform {
namespace {

// Counts arrivals, which come on the relay's thread.
struct Counter {
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;

  void add() {
    std::lock_guard lock(mutex);
    ++count;
    changed.notify_all();
  }
  // Waits, bounded and generous, for `n` arrivals.
  bool reaches(int n) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(30), [&] { return count >= n; });
  }
};

void (*handlerOf(int signal))(int) {
  struct sigaction now {};
  sigaction(signal, nullptr, &now);
  return now.sa_handler;
}

TEST(SignalRelay, EveryObserverHearsTheSignalOnTheRelaysThread) {
  Counter first;
  Counter second;
  const auto mainThread = std::this_thread::get_id();
  std::thread::id heardOn;
  auto a = SignalRelay::observe(SIGUSR2, [&] {
    heardOn = std::this_thread::get_id();
    first.add();
  });
  auto b = SignalRelay::observe(SIGUSR2, [&] { second.add(); });
  ASSERT_EQ(raise(SIGUSR2), 0);
  EXPECT_TRUE(first.reaches(1));
  EXPECT_TRUE(second.reaches(1));
  EXPECT_NE(heardOn, mainThread);

  b.cancel();
  ASSERT_EQ(raise(SIGUSR2), 0);
  EXPECT_TRUE(first.reaches(2));
  EXPECT_EQ(second.count, 1) << "a cancelled observer hears no more";
}

TEST(SignalRelay, TheProcessGetsItsDispositionBackWhenTheLastObserverGoes) {
  const auto before = handlerOf(SIGUSR2);
  {
    auto a = SignalRelay::observe(SIGUSR2, [] {});
    auto b = SignalRelay::observe(SIGUSR2, [] {});
    EXPECT_NE(handlerOf(SIGUSR2), before);
    a.cancel();
    EXPECT_NE(handlerOf(SIGUSR2), before) << "one observer is left";
  }
  EXPECT_EQ(handlerOf(SIGUSR2), before);

  for (const int uncatchable : {SIGKILL, SIGSTOP, 0, NSIG}) {
    // It throws, so there is no observation to keep.
    EXPECT_THROW((void)SignalRelay::observe(uncatchable, [] {}), std::invalid_argument) << uncatchable;
  }
}

// What a program may have done with a signal before it ends by it.
enum class Taken { held, observed, ignored };

[[noreturn]] void endAfter(Taken taken, int signal) {
  std::optional<Subscription> observing;
  switch (taken) {
    case Taken::held: SignalRelay::holdAtStart({signal}); break;
    case Taken::observed:
      SignalRelay::holdAtStart({signal});
      observing = SignalRelay::observe(signal, [] {});
      break;
    case Taken::ignored: ::signal(signal, SIG_IGN); break;
  }
  SignalRelay::endProcessBy(signal);
}

// The render tool, stopped by SIGINT or SIGTERM, cleans up and then ends as
// the signal would have ended it, so that a shell sees 130 or 143 and stops
// a script: whatever the program did with the signal meanwhile.
TEST(SignalRelay, EndingTheProcessByASignalEndsItAsThatSignalWould) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const Taken taken : {Taken::held, Taken::observed, Taken::ignored}) {
    for (const int signal : {SIGINT, SIGTERM}) {
      SCOPED_TRACE(::testing::Message() << "taken " << static_cast<int>(taken) << ", " << strsignal(signal));
      EXPECT_EXIT(endAfter(taken, signal), ::testing::KilledBySignal(signal), "");
    }
  }
  // One whose default leaves the process alone still ends it, with the
  // status a shell would give that signal.
  EXPECT_EXIT(SignalRelay::endProcessBy(SIGWINCH), ::testing::ExitedWithCode(128 + SIGWINCH), "");
}

// A program started with `ignored` at SIG_IGN (none when 0), as nohup
// starts one with SIGHUP ignored, that observes SIGHUP, SIGINT, SIGTERM and
// SIGPIPE, holding the first three from its start or not, raises `raised`
// and then SIGTERM. Exits with the number of the first signal its observers
// heard; 100 when the ignored signal did not stay ignored as it was taken.
[[noreturn]] void startThenRaise(int ignored, bool held, int raised) {
  // Whatever the test itself started with (a test run under nohup).
  for (const int s : {SIGHUP, SIGINT, SIGTERM, SIGPIPE}) ::signal(s, s == ignored ? SIG_IGN : SIG_DFL);
  if (held) SignalRelay::holdAtStart({SIGHUP, SIGINT, SIGTERM});
  std::vector<Subscription> observing;
  for (const int s : {SIGHUP, SIGINT, SIGTERM, SIGPIPE}) {
    observing.push_back(SignalRelay::observe(s, [s] { _exit(s); }));
    if (s == ignored && (observing.back().isActive() || handlerOf(s) != SIG_IGN)) _exit(100);
  }
  const Subscription taking = SignalRelay::unblock({SIGHUP, SIGINT, SIGTERM});
  if (ignored != 0 && handlerOf(ignored) != SIG_IGN) _exit(100);
  raise(raised);
  raise(SIGTERM);
  for (;;) pause();
}

// `nohup Pommelbox &` used to end at the SIGHUP nohup had it ignore. What
// the program started ignoring stays ignored, read before the program's own
// start changes anything (holdAtStart ignores SIGPIPE), or at the first
// observe of a signal not held; every other signal is taken as before.
TEST(SignalRelay, ASignalIgnoredWhenTheProgramStartedStaysIgnored) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* name;
    int ignored;
    bool held;
    int raised;
    int heard;
  } cases[] = {
      {"nothing ignored", 0, true, SIGHUP, SIGHUP},
      {"under nohup", SIGHUP, true, SIGHUP, SIGTERM},
      {"under nohup, interrupted", SIGHUP, true, SIGINT, SIGINT},
      {"a background job", SIGINT, true, SIGINT, SIGTERM},
      {"under nohup, not held", SIGHUP, false, SIGHUP, SIGTERM},
      {"SIGPIPE, ignored by the start itself", 0, true, SIGPIPE, SIGPIPE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(startThenRaise(c.ignored, c.held, c.raised), ::testing::ExitedWithCode(c.heard), "");
  }
}

}  // namespace
}  // namespace platform
