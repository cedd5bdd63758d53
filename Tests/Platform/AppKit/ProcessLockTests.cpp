/*
 * Tests per-name lock files in a lock folder that mark a running program. Each file holds its
 * holder's process id, acquiring the name again reports that live holder, and a file left behind
 * by a lock no longer held counts as no holder. Names and folders that could be misused are
 * refused. The later tests fork children that hold locks. They check that the workspace lists them
 * as running applications and signals only a process that still holds its lock.
 */
#include "Platform/AppKit/ProcessLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/AppKit/Workspace.h"
#include "Platform/AppKit/WorkspaceControl.h"
#include "Support/TempDir.h"

namespace platform {
namespace {

std::string contentsOf(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ProcessLock, OneHolderAtATimeAndAStaleFileIsNoHolder) {
  testing_support::TempDir dir;
  std::optional<ProcessLock> lock = ProcessLock::acquire("net.example.tool", dir.path());
  // acquire returns a lock object whether or not it succeeded; isHeld tells which, and
  // failureReason explains a failure.
  ASSERT_TRUE(lock->isHeld()) << lock->failureReason();
  EXPECT_EQ(lock->path(), dir.file("net.example.tool.lock"));
  EXPECT_EQ(contentsOf(lock->path()), std::to_string(getpid()) + "\n");
  EXPECT_EQ(ProcessLock::holder("net.example.tool", dir.path()), getpid());

  // A second acquire of the same name, even from the same process, is refused as heldElsewhere,
  // and otherHolder gives the pid written in the lock.
  const ProcessLock second = ProcessLock::acquire("net.example.tool", dir.path());
  EXPECT_EQ(second.status(), ProcessLock::Status::heldElsewhere);
  EXPECT_EQ(second.otherHolder(), getpid());
  EXPECT_TRUE(ProcessLock::acquire("net.example.other", dir.path()).isHeld());

  // Moving carries the hold, so resetting the moved-from optional releases nothing.
  ProcessLock moved = std::move(*lock);
  lock.reset();
  EXPECT_EQ(ProcessLock::holder("net.example.tool", dir.path()), getpid()) << "moving keeps the lock";
  // Assigning a new lock over the moved one releases the tool's lock while taking the third name.
  // The tool therefore has no holder, though its file still contains this pid.
  moved = ProcessLock::acquire("net.example.third", dir.path());
  EXPECT_EQ(ProcessLock::holder("net.example.tool", dir.path()), std::nullopt);
  EXPECT_EQ(contentsOf(dir.file("net.example.tool.lock")), std::to_string(getpid()) + "\n")
      << "the stale file stays; its process id means nothing";
  // holders lists only names whose locks are held right now; "other" was a temporary already
  // released and "tool" is stale.
  EXPECT_EQ(ProcessLock::holders(dir.path()), (std::vector<ProcessLock::Holder>{{"net.example.third", getpid()}}));
  EXPECT_TRUE(ProcessLock::acquire("net.example.tool", dir.path()).isHeld());
}

TEST(ProcessLock, UnusableNamesFoldersAndFilesAreRefused) {
  testing_support::TempDir dir;
  // Refused names: empty, leading dot, a slash, "..", a space, a newline, and longer than 200
  // characters; exactly 200 is accepted below.
  const std::vector<std::string> unusable{"", ".hidden", "a/b", "..", "a b", "tool\n", std::string(201, 'a')};
  for (const std::string& name : unusable) {
    const ProcessLock lock = ProcessLock::acquire(name, dir.path());
    EXPECT_EQ(lock.status(), ProcessLock::Status::failed) << name;
    EXPECT_EQ(ProcessLock::holder(name, dir.path()), std::nullopt) << name;
  }
  EXPECT_TRUE(ProcessLock::isValidName(std::string(200, 'a')));

  // Another user's view into the folder would let them plant holders.
  const std::string open = dir.file("open");
  // A folder made with mode 0755 is readable by other users (as far as the umask allows), and
  // acquiring there fails with a reason that says so.
  ASSERT_EQ(mkdir(open.c_str(), 0755), 0);
  const ProcessLock inOpen = ProcessLock::acquire("net.example.tool", open);
  EXPECT_EQ(inOpen.status(), ProcessLock::Status::failed);
  EXPECT_NE(inOpen.failureReason().find("open to other users"), std::string::npos) << inOpen.failureReason();

  // A lock file that is a link is not followed.
  ASSERT_EQ(symlink(dir.file("elsewhere").c_str(), dir.file("net.example.link.lock").c_str()), 0);
  EXPECT_EQ(ProcessLock::acquire("net.example.link", dir.path()).status(), ProcessLock::Status::failed);
  EXPECT_FALSE(std::ifstream(dir.file("elsewhere")).good());

  // Looking in a missing folder finds nobody and makes nothing; a lock
  // taken there makes it private.
  const std::string fresh = dir.file("fresh");
  // Looking up a holder in a missing folder answers nothing and must not create the folder.
  EXPECT_EQ(ProcessLock::holder("net.example.tool", fresh), std::nullopt);
  EXPECT_TRUE(ProcessLock::holders(fresh).empty());
  EXPECT_FALSE(std::filesystem::exists(fresh)) << "looking made the folder";
  EXPECT_TRUE(ProcessLock::acquire("net.example.tool", fresh).isHeld());
  struct stat st {};
  ASSERT_EQ(stat(fresh.c_str(), &st), 0);
  // The folder that acquire creates gets only the owner's permission bits, 0700.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// A child process that holds `name`'s lock in `folder` until it is
// signalled; answers its process id once it holds the lock.
pid_t startHolder(const std::string& name, const std::string& folder) {
  // The pipe lets the parent wait until the child has tried the lock. The child writes 'y' or 'n',
  // then sleeps in pause until a signal ends it, which keeps its lock alive.
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    const ProcessLock lock = ProcessLock::acquire(name, folder);
    const char answer = lock.isHeld() ? 'y' : 'n';
    if (write(ready[1], &answer, 1) != 1) _exit(2);
    for (;;) pause();
  }
  close(ready[1]);
  char answer = 0;
  const bool held = read(ready[0], &answer, 1) == 1 && answer == 'y';
  close(ready[0]);
  // The child is killed and reaped when it could not take the lock or died before answering (read
  // gets no byte), so no stray process outlives the test. The child > 0 check skips this when fork
  // itself failed.
  if (!held && child > 0) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return -1;
  }
  return child;
}

// The child's end: the signal that ended it, or -1.
int endOf(pid_t child) {
  int status = 0;
  // Reaps the child; only a death by signal yields a number, and a normal exit or a failed wait
  // gives -1.
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
}

TEST(ProcessLock, AnotherProcessIsFoundByItsLockAndOnlyItsLiveHolderIsSignalled) {
  testing_support::TempDir dir;
  const pid_t first = startHolder("net.example.tool", dir.path());
  ASSERT_GT(first, 0);
  // The child's lock makes this process's own acquire report the child's pid as the other holder.
  EXPECT_EQ(ProcessLock::acquire("net.example.tool", dir.path()).otherHolder(), first);

  Workspace::Options options;
  options.lockFolder = dir.path();
  options.currentApplication = {"net.example.app", "App"};
  Workspace workspace(options);
  // With a lock folder set, the workspace reports the held lock as a running application carrying
  // the lock's name and the child's process id.
  const std::vector<RunningApplication> found = workspace.runningApplications("net.example.tool");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], (RunningApplication{"net.example.tool", std::nullopt, first}));
  EXPECT_EQ(workspace.runningApplication(first), found[0]);
  // Two entries: the child's lock and the current application given in the options.
  ASSERT_EQ(workspace.runningApplications().size(), 2u);

  // It ends by other means; another copy takes the lock.
  ASSERT_EQ(kill(first, SIGKILL), 0);
  EXPECT_EQ(endOf(first), SIGKILL);
  EXPECT_TRUE(workspace.runningApplications("net.example.tool").empty()) << "a stale lock is no running program";
  EXPECT_EQ(workspace.runningApplication(first), std::nullopt);
  const pid_t second = startHolder("net.example.tool", dir.path());
  ASSERT_GT(second, 0);
  // The stale description holds the first child's pid. terminate must fail rather than signal the
  // second child, which now holds the lock.
  EXPECT_FALSE(found[0].terminate()) << "the first copy's description must not reach the second";

  const auto current = workspace.runningApplications("net.example.tool");
  ASSERT_EQ(current.size(), 1u);
  // terminate sends SIGTERM to the live holder, as endOf confirms, and the control records the
  // pid. Once that holder is gone, a second terminate fails.
  EXPECT_TRUE(current[0].terminate());
  EXPECT_EQ(endOf(second), SIGTERM);
  EXPECT_EQ(controlOf(workspace).terminationRequests(), std::vector<std::int32_t>{second});
  EXPECT_FALSE(current[0].terminate());
}

TEST(ProcessLock, ThisProcesssOwnLockIsNeverSignalled) {
  testing_support::TempDir dir;
  const ProcessLock lock = ProcessLock::acquire("net.example.tool", dir.path());
  ASSERT_TRUE(lock.isHeld());
  // A test playing a second program gives it another process id, so this
  // process's lock shows up as a program of its own.
  Workspace workspace({.currentApplication = {"net.example.app", "App", 4242}, .lockFolder = dir.path()});
  const auto found = workspace.runningApplications("net.example.tool");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].processIdentifier, getpid());
  EXPECT_TRUE(found[0].terminate());
  EXPECT_EQ(controlOf(workspace).terminationRequests(), std::vector<std::int32_t>{getpid()});
  // Still here, and a workspace without a lock folder lists no processes.
  EXPECT_TRUE(Workspace().runningApplications("net.example.tool").empty());
}

}  // namespace
}  // namespace platform
