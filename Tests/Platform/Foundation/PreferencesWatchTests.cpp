/*
 * Tests PreferencesWatch, which keeps a stamp for each watched settings file. watch(path) starts
 * watching the file's folder and returns the first stamp, and stamp(path) returns the current one,
 * which changes only when something happens to that file. There is no stamp for a path never
 * watched, a missing folder, a file that is a symbolic link, or a folder replaced since the watch
 * was set. isOneReplacement tells a single atomic write between two stamps apart from anything
 * more. Further tests check that lost kernel events change every stamp and that a forked child
 * takes no event from its parent's watch.
 */
#include "Platform/Foundation/PreferencesWatch.h"

#include "Platform/Foundation/Files.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

using platform::PreferencesWatch;
namespace files = platform::files;

namespace {

// A folder with a settings file in it, and a watch of its own.
struct WatchedFolder {
  testing_support::TempDir dir;
  // folder and path are initialized after dir in declaration order, so each one builds on the
  // temporary folder.
  std::string folder = dir.file("Preferences");
  std::string path = folder + "/test.json";
  // Each WatchedFolder has its own watch, so one case's stamps never see another case's files.
  PreferencesWatch watch;

  WatchedFolder() {
    std::filesystem::create_directories(folder);
    put(path, "{}");
  }
  static void put(const std::string& path, const std::string& content) {
    // The cases treat this as replacing the file by a rename, unlike writeInPlace, which truncates
    // and rewrites the same file.
    EXPECT_TRUE(files::writeAtomically(path, content, 0600));
  }
};

void writeInPlace(const std::string& path, const std::string& content) {
  // O_TRUNC without O_CREAT means the file must already exist, and it keeps the same inode.
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  // ASSERT in a void helper only returns from the helper; the test goes on after it.
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
  ::close(fd);
}

}  // namespace

TEST(PreferencesWatchTests, AFilesStampChangesWithEveryChangeToItAndWithNothingElse) {
  struct Case {
    const char* name;
    std::function<void(const WatchedFolder&)> act;
    bool changes;
  };
  const Case cases[] = {
      {"replaced by a rename", [](const WatchedFolder& w) { WatchedFolder::put(w.path, "{\"a\":1}"); }, true},
      {"written in place", [](const WatchedFolder& w) { writeInPlace(w.path, "{\"b\":2}"); }, true},
      {"removed", [](const WatchedFolder& w) { ::unlink(w.path.c_str()); }, true},
      {"moved away", [](const WatchedFolder& w) { ::rename(w.path.c_str(), (w.folder + "/elsewhere").c_str()); }, true},
      {"made unreadable", [](const WatchedFolder& w) { ::chmod(w.path.c_str(), 0); }, true},
      {"touched", [](const WatchedFolder& w) { ::utimensat(AT_FDCWD, w.path.c_str(), nullptr, 0); }, true},
      {"read", [](const WatchedFolder& w) { (void)files::readFile(w.path); }, false},
      {"another file written", [](const WatchedFolder& w) { WatchedFolder::put(w.folder + "/other.json", "{}"); },
       false},
      {"a file of the same name elsewhere",
       [](const WatchedFolder& w) { WatchedFolder::put(w.dir.file("test.json"), "{}"); }, false},
  };
  // A fresh folder and watch for each case, so no case's changes leak into the next one's stamps.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WatchedFolder w;
    const auto before = w.watch.watch(w.path);
    ASSERT_TRUE(before);
    // Asking for a stamp with nothing in between gives the same stamp watch returned.
    EXPECT_EQ(w.watch.stamp(w.path), before);
    c.act(w);
    const auto after = w.watch.stamp(w.path);
    ASSERT_TRUE(after);
    // changes says whether act must alter the stamp: reads, other files and a file of the same
    // name outside the folder must not.
    EXPECT_EQ(*after != *before, c.changes);
    EXPECT_EQ(w.watch.stamp(w.path), after) << "a stamp stays while nothing happens";
  }
}

// A writer's own atomic write need not be read back; anyone else's must.
TEST(PreferencesWatchTests, OneAtomicWriteIsToldApartFromAnythingMore) {
  WatchedFolder w;
  const auto before = w.watch.watch(w.path);
  ASSERT_TRUE(before);
  WatchedFolder::put(w.path, "{\"a\":1}");
  const auto one = w.watch.stamp(w.path);
  ASSERT_TRUE(one);
  // A single atomic write between before and one counts as one replacement.
  EXPECT_TRUE(PreferencesWatch::isOneReplacement(*before, *one));

  WatchedFolder::put(w.path, "{\"a\":2}");
  const auto two = w.watch.stamp(w.path);
  // From before to two spans two writes, so it is not one replacement, while from one to two is.
  EXPECT_FALSE(PreferencesWatch::isOneReplacement(*before, *two)) << "two writes";
  EXPECT_TRUE(PreferencesWatch::isOneReplacement(*one, *two));

  writeInPlace(w.path, "{\"a\":3}");
  // A write in place is not a replacement at all.
  EXPECT_FALSE(PreferencesWatch::isOneReplacement(*two, *w.watch.stamp(w.path))) << "written in place";

  const auto three = w.watch.stamp(w.path);
  WatchedFolder::put(w.path, "{\"a\":4}");
  ::chmod(w.path.c_str(), 0644);
  // The chmod after the write is a further change, so this span holds more than one replacement.
  EXPECT_FALSE(PreferencesWatch::isOneReplacement(*three, *w.watch.stamp(w.path))) << "a write, then more";

  const auto four = w.watch.stamp(w.path);
  ::unlink(w.path.c_str());
  // A removal does not count as a replacement either.
  EXPECT_FALSE(PreferencesWatch::isOneReplacement(*four, *w.watch.stamp(w.path))) << "a removal";
}

// A watch follows the folder it was set on: once the folder at the path is
// another, or none, the watch vouches for nothing until it is set again.
TEST(PreferencesWatchTests, WhereTheWatchCannotVouchItGivesNoStamp) {
  {
    WatchedFolder w;
    const std::string missing = w.dir.file("Missing/test.json");
    // A folder that does not exist cannot be watched, and gives no stamp.
    EXPECT_EQ(w.watch.watch(missing), std::nullopt);
    EXPECT_EQ(w.watch.stamp(missing), std::nullopt);
    // w.path exists but was never passed to watch, so it has no stamp.
    EXPECT_EQ(w.watch.stamp(w.path), std::nullopt) << "never asked to watch";
  }
  {
    SCOPED_TRACE("a file that is a link to another folder");
    WatchedFolder w;
    const std::string target = w.dir.file("target.json");
    WatchedFolder::put(target, "{}");
    ::unlink(w.path.c_str());
    ASSERT_EQ(::symlink(target.c_str(), w.path.c_str()), 0);
    // The file itself is a symbolic link, so watch refuses it.
    EXPECT_EQ(w.watch.watch(w.path), std::nullopt);
  }
  {
    SCOPED_TRACE("the folder removed, then made again");
    WatchedFolder w;
    const auto before = w.watch.watch(w.path);
    ASSERT_TRUE(before);
    std::filesystem::remove_all(w.folder);
    // Once the folder is removed the watch gives nothing, even after the folder and file are made
    // again, until watch is called anew.
    EXPECT_EQ(w.watch.stamp(w.path), std::nullopt);
    std::filesystem::create_directories(w.folder);
    WatchedFolder::put(w.path, "{}");
    EXPECT_EQ(w.watch.stamp(w.path), std::nullopt);
    const auto again = w.watch.watch(w.path);
    ASSERT_TRUE(again);
    // The new watch starts from a stamp different from the old one, so anyone comparing stamps
    // sees a change.
    EXPECT_NE(*again, *before);
    WatchedFolder::put(w.path, "{\"a\":1}");
    EXPECT_NE(w.watch.stamp(w.path), again);
  }
  {
    SCOPED_TRACE("the folder moved away and another put in its place");
    WatchedFolder w;
    const auto before = w.watch.watch(w.path);
    ASSERT_TRUE(before);
    ASSERT_EQ(::rename(w.folder.c_str(), w.dir.file("Old").c_str()), 0);
    std::filesystem::create_directories(w.folder);
    WatchedFolder::put(w.path, "{}");
    EXPECT_EQ(w.watch.stamp(w.path), std::nullopt);
    const auto again = w.watch.watch(w.path);
    ASSERT_TRUE(again);
    EXPECT_NE(*again, *before);
    WatchedFolder::put(w.dir.file("Old/test.json"), "{\"old\":1}");
    // Writes in the moved-away folder no longer touch the stamp; a write at the path still does.
    EXPECT_EQ(w.watch.stamp(w.path), again) << "the old folder is no longer watched";
    WatchedFolder::put(w.path, "{\"a\":1}");
    EXPECT_NE(w.watch.stamp(w.path), again);
  }
}

// The kernel keeps a bounded queue of events; when it overflows, which
// files changed is lost, so every stamp changes.
TEST(PreferencesWatchTests, LostEventsChangeEveryStamp) {
  // Reads the kernel's limit on queued inotify events; the test skips if the limit cannot be read
  // or is above 1 << 20, which would take over a million events to reach.
  std::ifstream limitFile("/proc/sys/fs/inotify/max_queued_events");
  long limit = 0;
  if (!(limitFile >> limit) || limit <= 0 || limit > (1 << 20))
    GTEST_SKIP() << "the kernel's queue of events has no limit this test can reach";
  WatchedFolder w;
  const auto before = w.watch.watch(w.path);
  ASSERT_TRUE(before);
  // Events for other files; two in turn, as repeats of one event are merged.
  const std::string a = w.folder + "/a", b = w.folder + "/b";
  WatchedFolder::put(a, "");
  WatchedFolder::put(b, "");
  // Each round touches two files, and limit/2 + 2 rounds overflow the queue; with a limit of 16384
  // that is 8194 rounds, or 16388 events.
  for (long i = 0; i <= limit / 2 + 1; ++i) {
    ::utimensat(AT_FDCWD, a.c_str(), nullptr, 0);
    ::utimensat(AT_FDCWD, b.c_str(), nullptr, 0);
  }
  const auto after = w.watch.stamp(w.path);
  ASSERT_TRUE(after);
  // Only other files were touched, yet after the overflow w.path's stamp must change, and then
  // hold.
  EXPECT_NE(*after, *before);
  EXPECT_EQ(w.watch.stamp(w.path), after);
}

// A child made by fork shares its parent's inotify instance: events it read
// there would be lost to the parent.
TEST(PreferencesWatchTests, AForkedChildTakesNoEventOfItsParent) {
  WatchedFolder w;
  const auto before = w.watch.watch(w.path);
  ASSERT_TRUE(before);
  const pid_t child = ::fork();
  if (child == 0) {
    WatchedFolder::put(w.path, "{\"child\":1}");
    // The watch was set in the parent, so the child's first stamp must be absent, and watching
    // again in the child must give one; only then does the child exit 0.
    const bool ownWatch = !w.watch.stamp(w.path) && w.watch.watch(w.path).has_value();
    // The child writes again and reads a stamp; if it took events from the shared queue, the
    // parent would lose them.
    WatchedFolder::put(w.path, "{\"child\":2}");
    (void)w.watch.stamp(w.path);
    ::_exit(ownWatch ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // WIFEXITED fails when the child was ended by a signal rather than by _exit.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child has no stamp until it watches by itself";
  const auto after = w.watch.stamp(w.path);
  ASSERT_TRUE(after);
  // The parent must still see the child's writes as a change to its own stamp.
  EXPECT_NE(*after, *before);
}
