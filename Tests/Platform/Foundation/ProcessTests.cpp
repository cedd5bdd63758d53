/*
 * Tests Process::run and Process::launch by starting real programs, mostly /bin/sh through the
 * shell helper, and checking the Result. The checks cover how the child ended, captured streams,
 * input, environment, PATH lookup, launch errors, timeouts escalating from SIGTERM to SIGKILL,
 * capture limits and launches that are not waited for. Many tests end with noChildrenLeft, so run
 * and launch must reap every child they start, including on failure.
 */
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/Process.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

using platform::Process;
using Output = Process::Output;
using Termination = Process::Result::Termination;

namespace {

// True when this process has no child left, reaped or not.
bool noChildrenLeft() {
  errno = 0;
  // With pid -1 and WNOHANG, waitpid returns 0 while a child runs and a pid when it reaps an ended
  // one. It returns -1 with ECHILD only when no child exists at all. A call that finds a zombie
  // reaps it and reports false.
  return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

// Overwrites the request's program and arguments with /bin/sh -c script, so callers set only
// streams, input and limits.
Process::Result shell(const std::string& script, Process::Request request = {}) {
  request.program = "/bin/sh";
  request.arguments = {"-c", script};
  return Process::run(request);
}

}  // namespace

TEST(ProcessTests, ExitStatusAndSignals) {
  struct Case {
    const char* script;
    Termination termination;
    int exitCode;
    int signal;
  };
  // Shells that exit report exited with signal 0. Shells that kill themselves through $$ report
  // signalled with exit code 0. succeeded holds only for exit 0 with no signal.
  const Case cases[] = {
      {"exit 0", Termination::exited, 0, 0},
      {"exit 3", Termination::exited, 3, 0},
      {"exit 255", Termination::exited, 255, 0},
      {"kill -USR1 $$", Termination::signalled, 0, SIGUSR1},
      {"kill -KILL $$", Termination::signalled, 0, SIGKILL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const auto result = shell(c.script);
    EXPECT_EQ(result.termination, c.termination);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.signal, c.signal);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.succeeded(), c.exitCode == 0 && c.signal == 0);
  }
  // All five children must already have been reaped by run itself.
  EXPECT_TRUE(noChildrenLeft());
}

TEST(ProcessTests, ArgumentsReachTheProgramVerbatim) {
  // No shell is involved, so printf gets each argument as one word. Spaces, $HOME, globs,
  // backquotes and quotes come back unchanged, and the empty argument shows as "||".
  const auto result = Process::run({.program = "/usr/bin/printf",
                                    .arguments = {"%s|", "a b", "$HOME", ";", "*", "`id`", "", "'q'"},
                                    .standardOutput = Output::capture});
  EXPECT_TRUE(result.succeeded());
  EXPECT_EQ(result.standardOutput, "a b|$HOME|;|*|`id`||'q'|");
}

TEST(ProcessTests, CapturesBothStreamsWithoutDeadlockWhateverTheOrder) {
  // Each stream carries far more than a pipe buffer, so a reader that waits
  // for one stream to end before reading the other would hang.
  for (const char* script : {"head -c 1000000 /dev/zero | tr '\\0' o; head -c 700000 /dev/zero | tr '\\0' e >&2",
                             "head -c 700000 /dev/zero | tr '\\0' e >&2; head -c 1000000 /dev/zero | tr '\\0' o"}) {
    SCOPED_TRACE(script);
    // Both orders are run, and each stream must arrive whole: 1,000,000 'o' bytes and 700,000 'e'
    // bytes.
    const auto result = shell(script, {.standardOutput = Output::capture, .standardError = Output::capture});
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(result.standardOutput, std::string(1000000, 'o'));
    EXPECT_EQ(result.standardError, std::string(700000, 'e'));
  }
  // Only one stream captured: the other goes to /dev/null.
  const auto onlyError = shell("echo out; echo err >&2", {.standardError = Output::capture});
  EXPECT_EQ(onlyError.standardOutput, "");
  EXPECT_EQ(onlyError.standardError, "err\n");
}

TEST(ProcessTests, StandardInputIsGivenBytesOrNull) {
  std::string big(2000000, '\0');
  // At 2,000,000 bytes of a repeating a-to-z pattern, the input is far larger than a pipe buffer.
  // Cat's output must therefore be drained while input is still being written, and a lost or
  // reordered chunk would break the equality.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  const auto echoed = Process::run({.program = "/bin/cat", .input = big, .standardOutput = Output::capture});
  EXPECT_TRUE(echoed.succeeded());
  EXPECT_EQ(echoed.standardOutput, big);

  // An empty string gives cat end of file at once.
  const auto empty = Process::run({.program = "/bin/cat", .input = std::string(), .standardOutput = Output::capture});
  EXPECT_EQ(empty.standardOutput, "");
  // With no input at all, the child reads nothing and still succeeds.
  const auto null = Process::run({.program = "/bin/cat", .standardOutput = Output::capture});
  EXPECT_TRUE(null.succeeded());
  EXPECT_EQ(null.standardOutput, "");

  // A child that stops reading early does not break the caller.
  const auto partial = shell("head -c 5", {.input = big, .standardOutput = Output::capture});
  EXPECT_TRUE(partial.succeeded());
  // The child quits after five bytes while much of the input is still unwritten. run must still
  // report success and the first five pattern bytes.
  EXPECT_EQ(partial.standardOutput, "abcde");
}

TEST(ProcessTests, EnvironmentIsReplacedWhenGiven) {
  // A given environment replaces the inherited one entirely. env prints just these two entries,
  // and the spaced value stays intact.
  const auto result = Process::run({.program = "/usr/bin/env",
                                    .environment = std::vector<std::string>{"A=1", "B=two words"},
                                    .standardOutput = Output::capture});
  EXPECT_EQ(result.standardOutput, "A=1\nB=two words\n");

  // Without an environment the child inherits the caller's: the variable is empty here and "yes"
  // after setenv. unsetenv runs before the check so a failure cannot leak the variable.
  const auto inherited = shell("printf %s \"$POMMELBOX_PROCESS_TEST\"", {.standardOutput = Output::capture});
  EXPECT_EQ(inherited.standardOutput, "");
  ::setenv("POMMELBOX_PROCESS_TEST", "yes", 1);
  const auto withVariable = shell("printf %s \"$POMMELBOX_PROCESS_TEST\"", {.standardOutput = Output::capture});
  ::unsetenv("POMMELBOX_PROCESS_TEST");
  EXPECT_EQ(withVariable.standardOutput, "yes");
}

TEST(ProcessTests, BareNamesAreFoundOnThePath) {
  // A program name without a slash is resolved through PATH.
  const auto result = Process::run({.program = "printf", .arguments = {"found"}, .standardOutput = Output::capture});
  EXPECT_EQ(result.standardOutput, "found");
  // The child's own PATH decides when an environment is given.
  testing_support::TempDir dir;
  // Mode 0755 makes the script executable. With the child's PATH set to only this directory,
  // "hello" resolves there and not through the caller's PATH.
  ASSERT_TRUE(platform::files::writeAtomically(dir.file("hello"), "#!/bin/sh\necho from-dir\n", 0755));
  const auto own = Process::run({.program = "hello",
                                 .environment = std::vector<std::string>{"PATH=" + dir.path()},
                                 .standardOutput = Output::capture});
  EXPECT_EQ(own.standardOutput, "from-dir\n");
}

TEST(ProcessTests, LaunchFailuresAreReportedDistinctly) {
  testing_support::TempDir dir;
  ASSERT_TRUE(platform::files::writeAtomically(dir.file("plain"), "#!/bin/sh\n", 0644));
  struct Case {
    std::string program;
    std::vector<std::string> path;
    int code;
  };
  // ENOENT covers a name not on PATH, a missing absolute path and the empty program. EACCES covers
  // a non-executable file (0644), found directly or through PATH, and a directory.
  const Case cases[] = {
      {"pommelbox-no-such-program", {}, ENOENT}, {"/nonexistent/program", {}, ENOENT},      {"", {}, ENOENT},
      {dir.file("plain"), {}, EACCES},           {"plain", {"PATH=" + dir.path()}, EACCES}, {dir.path(), {}, EACCES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    try {
      Process::Request request{.program = c.program};
      // Only the PATH case replaces the environment; the others inherit the caller's.
      if (!c.path.empty()) request.environment = c.path;
      Process::run(request);
      ADD_FAILURE() << "launched";
    } catch (const Process::LaunchError& error) {
      EXPECT_EQ(error.code(), c.code) << error.what();
      // notFound holds for ENOENT and for no other code.
      EXPECT_EQ(error.notFound(), c.code == ENOENT);
    }
  }
  // A failed launch must leave no child behind.
  EXPECT_TRUE(noChildrenLeft());
}

TEST(ProcessTests, AHangingChildIsTerminatedAtItsTimeoutAndReaped) {
  // sleep dies from the SIGTERM sent at 0.2 s, so the result is signalled with SIGTERM and marked
  // timedOut.
  const auto result = Process::run({.program = "/bin/sleep", .arguments = {"30"}, .timeout = 0.2});
  EXPECT_TRUE(result.timedOut);
  EXPECT_FALSE(result.succeeded());
  EXPECT_EQ(result.termination, Termination::signalled);
  EXPECT_EQ(result.signal, SIGTERM);
  EXPECT_TRUE(noChildrenLeft());
}

TEST(ProcessTests, AChildIgnoringTerminationIsKilledAfterTheGracePeriod) {
  // The shell and its own child both ignore SIGTERM; the whole group dies.
  // The time-out leaves the shell far more time than it needs to set its
  // trap on a busy machine: a SIGTERM before that would end it at once.
  const auto result = shell("trap '' TERM; echo started; sleep 30; echo survived",
                            {.standardOutput = Output::capture, .timeout = 5, .terminationGrace = 0.2});
  EXPECT_TRUE(result.timedOut);
  EXPECT_EQ(result.termination, Termination::signalled);
  EXPECT_EQ(result.signal, SIGKILL);
  EXPECT_EQ(result.standardOutput, "started\n");
  EXPECT_TRUE(noChildrenLeft());
}

TEST(ProcessTests, AChildFinishingInTimeIsNotMarkedTimedOut) {
  // A generous timeout that the child never reaches leaves timedOut false.
  const auto result = shell("echo quick", {.standardOutput = Output::capture, .timeout = 30});
  EXPECT_FALSE(result.timedOut);
  EXPECT_TRUE(result.succeeded());
  EXPECT_EQ(result.standardOutput, "quick\n");
}

TEST(ProcessTests, OutputLeftByAnExitedChildIsCollectedEvenWhenADescendantHoldsThePipe) {
  // The background sleep keeps the pipe open long after the shell is gone.
  const auto result = shell("echo before; sleep 3 & exit 0", {.standardOutput = Output::capture, .timeout = 10});
  EXPECT_FALSE(result.timedOut);
  EXPECT_TRUE(result.succeeded());
  // Output written before the shell exited is kept, and the result is a success without timedOut
  // even though the sleep still holds the pipe.
  EXPECT_EQ(result.standardOutput, "before\n");
}

// "safe\0--dangerous" would reach the child as "safe": refused before
// anything starts.
TEST(ProcessTests, ANulByteInAnArgumentOrTheEnvironmentIsRefused) {
  // The explicit length of 16 keeps the embedded NUL; the char pointer constructor would stop at
  // it.
  const std::string withNul("safe\0--dangerous", 16);
  // A NUL is tried in an argument, in an environment entry and in the program path, where length
  // 11 keeps "\0x".
  const Process::Request requests[] = {
      {.program = "/bin/echo", .arguments = {"fine", withNul}},
      {.program = "/bin/echo", .environment = std::vector<std::string>{"A=1", "B=" + withNul}},
      {.program = std::string("/bin/echo\0x", 11)},
  };
  for (const Process::Request& request : requests) {
    try {
      Process::run(request);
      ADD_FAILURE() << "launched";
    } catch (const Process::LaunchError& error) {
      EXPECT_EQ(error.code(), EINVAL);
      // Each refusal is EINVAL, names NUL in its message and is not a not-found error.
      EXPECT_NE(std::string(error.what()).find("NUL"), std::string::npos) << error.what();
      EXPECT_FALSE(error.notFound());
    }
  }
  EXPECT_TRUE(noChildrenLeft());
  // Bytes on standard input are data, NUL included.
  const auto echoed = Process::run({.program = "/bin/cat", .input = withNul, .standardOutput = Output::capture});
  EXPECT_EQ(echoed.standardOutput, withNul);
}

TEST(ProcessTests, EndlessOutputIsCappedAndTheChildKilled) {
  struct Case {
    const char* script;
    Output out, err;
    bool truncated;
  };
  // The cap of 4096 bytes is checked on either stream. Exactly 4096 bytes is not truncated, 4097
  // bytes is, and yes never stops, so it is always truncated.
  const Case cases[] = {
      {"exec yes", Output::capture, Output::null, true},
      {"exec yes >&2", Output::null, Output::capture, true},
      {"head -c 4096 /dev/zero", Output::capture, Output::null, false},  // exactly the cap
      {"head -c 4097 /dev/zero", Output::capture, Output::null, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const auto result =
        shell(c.script, {.standardOutput = c.out, .standardError = c.err, .timeout = 60, .maximumCapturedBytes = 4096});
    EXPECT_EQ(result.truncated, c.truncated);
    EXPECT_FALSE(result.timedOut);
    // In every case the two streams together hold exactly the cap; bytes past it are dropped.
    EXPECT_EQ(result.standardOutput.size() + result.standardError.size(), 4096u);
    // A truncated run never counts as succeeded, even if the child's own exit was clean.
    EXPECT_EQ(result.succeeded(), !c.truncated);
    // A child that never stops writing is killed (one that had ended already is not).
    if (std::string(c.script).starts_with("exec yes")) {
      EXPECT_EQ(result.termination, Termination::signalled);
      EXPECT_EQ(result.signal, SIGKILL);
    }
  }
  EXPECT_TRUE(noChildrenLeft());
}

// A program that lives on its own: started in the folder asked for, not
// waited for, and reaped all the same once it ends.
TEST(ProcessTests, ALaunchedProgramStartsInItsFolderAndIsReapedWithoutWaiting) {
  testing_support::TempDir dir;
  // The folder name holds quotes, a semicolon, $(id) and a newline. It must be used as a plain
  // path with no shell expansion.
  const std::string folder = dir.file("a \"b\"; $(id)\nc");
  ASSERT_TRUE(platform::files::createDirectories(folder));
  const std::string done = dir.file("done");
  // sh -c sets $0 to the first argument after the script, here done, so pwd is written into that
  // file. launch returns the pid without waiting for the child.
  const int pid = Process::launch({.program = "/bin/sh",
                                   .arguments = {"-c", "pwd > \"$0\"", done},
                                   .workingDirectory = folder,
                                   .standardOutput = Output::capture,
                                   .timeout = 0});
  EXPECT_GT(pid, 0);
  // Polls for up to 20 s while the launch reaps the child in the background.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!noChildrenLeft() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(noChildrenLeft()) << "reaped by the launch's own thread";
  // pwd prints the folder plus a newline, so equal content shows the child started in it.
  EXPECT_EQ(platform::files::readFile(done).value_or(""), folder + "\n");

  // A missing working directory and a working directory with a NUL both throw LaunchError, from
  // launch and from run alike.
  EXPECT_THROW(Process::launch({.program = "/bin/true", .workingDirectory = dir.file("missing")}),
               Process::LaunchError);
  EXPECT_THROW(Process::run({.program = "/bin/true", .workingDirectory = std::string("/tmp\0/etc", 9)}),
               Process::LaunchError);
  EXPECT_TRUE(noChildrenLeft());
}
