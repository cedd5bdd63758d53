#include "Platform/Foundation/ChildProcess.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <thread>

#include "Platform/Foundation/Process.h"
#include "Platform/Foundation/WaitableClock.h"
#include "Support/TempDir.h"

namespace platform {
namespace {

using Exit = ChildProcess::Exit;

// Generous: a child that ends at once has this long to be seen ending.
constexpr double kPatience = 30.0;

// The grandchildren of a group are reaped by whoever adopts them, a moment
// after they die; wait (bounded) for that.
bool groupIsGone(pid_t group) {
  for (int i = 0; i < 3000; ++i) {
    if (::kill(-group, 0) != 0 && errno == ESRCH) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

std::unique_ptr<ChildProcess> shell(const std::string& script) {
  return ChildProcess::launch({.program = "/bin/sh", .arguments = {"-c", script}});
}

TEST(ChildProcess, AnswersHowTheChildEnded) {
  const struct {
    const char* script;
    Exit exit;
  } cases[] = {
      {"exit 0", {Exit::Termination::exited, 0, 0}},
      {"exit 3", {Exit::Termination::exited, 3, 0}},
      {"kill -TERM $$", {Exit::Termination::signalled, 0, SIGTERM}},
  };
  for (const auto& c : cases) {
    auto child = shell(c.script);
    EXPECT_GT(child->pid(), 0);
    EXPECT_EQ(child->waitFor(kPatience), c.exit) << c.script;
    EXPECT_EQ(child->exit(), c.exit) << c.script;
  }
}

TEST(ChildProcess, TheEnvironmentIsTheOneGiven) {
  auto child = ChildProcess::launch({.program = "/bin/sh",
                                     .arguments = {"-c", "test \"$GREETING\" = hello"},
                                     .environment = std::vector<std::string>{"GREETING=hello"}});
  EXPECT_EQ(child->waitFor(kPatience)->exitCode, 0);
}

TEST(ChildProcess, AWaitThatRunsOutAnswersNoneAndTheChildCanBeToldToStop) {
  ManualWaitableClock clock;
  auto child = shell("while :; do sleep 1; done");
  std::thread advancer([&clock] {
    while (clock.waiters() == 0) std::this_thread::yield();
    clock.advance(5.0);
  });
  EXPECT_FALSE(child->waitFor(5.0, &clock));
  advancer.join();
  EXPECT_FALSE(child->exit());
  child->terminate();
  const auto exit = child->waitFor(kPatience);
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->termination, Exit::Termination::signalled);
  EXPECT_EQ(exit->signal, SIGTERM);
}

TEST(ChildProcess, DroppingARunningChildKillsItsGroupAndReapsIt) {
  // The shell leaves a grandchild in its group: that goes too.
  auto child = shell("sleep 1000 & wait");
  const pid_t pid = child->pid();
  child.reset();
  // Reaped, not a zombie: the pid names nothing any more.
  EXPECT_NE(::kill(pid, 0), 0);
  EXPECT_TRUE(groupIsGone(pid));
}

// A program nobody waits for any more (a file manager as the app quits):
// the wait is called off, and the child runs on without its object.
TEST(ChildProcess, AWaitCanBeCalledOffAndADetachedChildRunsOnYetIsReapedWhenItEnds) {
  ManualWaitableClock clock;
  std::atomic<bool> stop{false};
  auto child = shell("sleep 1000");
  const pid_t pid = child->pid();
  std::thread caller([&] {
    while (clock.waiters() == 0) std::this_thread::yield();
    stop = true;
    clock.wake();
  });
  EXPECT_FALSE(child->waitFor(100.0, &clock, [&] { return stop.load(); }));
  caller.join();
  EXPECT_DOUBLE_EQ(clock.now(), 1000.0) << "called off, not timed out";

  child->detach();
  child.reset();
  EXPECT_EQ(::kill(pid, 0), 0) << "still running";
  ASSERT_EQ(::kill(-pid, SIGKILL), 0);
  // Reaped, not left a zombie: the group is gone once it is.
  EXPECT_TRUE(groupIsGone(pid));
}

TEST(ChildProcess, RefusesWhatCannotStart) {
  testing_support::TempDir dir;
  const std::string notExecutable = dir.file("script");
  std::ofstream(notExecutable) << "#!/bin/sh\nexit 0\n";
  ::chmod(notExecutable.c_str(), 0644);
  const struct {
    ChildProcess::Request request;
    int code;
  } cases[] = {
      {{.program = "no-such-program-anywhere"}, ENOENT},
      {{.program = dir.file("missing")}, ENOENT},
      {{.program = notExecutable}, EACCES},
      {{.program = "/bin/sh", .arguments = {std::string("-c\0rm", 5)}}, EINVAL},
      {{.program = "/bin/sh", .environment = std::vector<std::string>{std::string("A=1\0B=2", 7)}}, EINVAL},
  };
  for (const auto& c : cases) {
    try {
      ChildProcess::launch(c.request);
      ADD_FAILURE() << c.request.program << " started";
    } catch (const Process::LaunchError& error) {
      EXPECT_EQ(error.code(), c.code) << c.request.program;
    }
  }
}

}  // namespace
}  // namespace platform
