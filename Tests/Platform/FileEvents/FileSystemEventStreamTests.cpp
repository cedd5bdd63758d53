/*
 * Runs FileSystemEventStream on a real temporary tree. A stream started with no id reports
 * creations, renames and removals anywhere below its root, with flags and ids that grow, and it
 * also watches folders created later. A stream started from a saved id replays what the process
 * recorded since then, or, when that history is unknown, sends a must-scan event for the root
 * followed by historyDone. The control object pauses reading to overflow the kernel queue and caps
 * the number of watches. Collector gathers the handler's batches under a mutex and lets each case
 * wait up to 20 seconds for an event it wants.
 */
#include "Platform/FileEvents/FileSystemEventStream.h"
#include "Platform/FileEvents/FileSystemEventStreamControl.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include <gtest/gtest.h>

#include "Support/TempDir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
namespace f = fs_event_flags;

// Collects delivered events; waits (with a generous bound, never asserted as
// a speed) until a wanted event has arrived.
class Collector {
 public:
  // Each batch is stored whole under the lock and every waiter is woken, so waitFor checks again
  // against all events so far.
  FileSystemEventStream::Handler handler() {
    return [this](std::vector<FileSystemEvent> batch) {
      std::lock_guard lock(mutex_);
      batches_.push_back(std::move(batch));
      arrived_.notify_all();
    };
  }
  // The predicate scans every batch, so an event that arrived before the call also counts; false
  // comes back only after 20 seconds with no match.
  bool waitFor(const std::function<bool(const FileSystemEvent&)>& wanted) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::seconds(20), [&] {
      for (const auto& b : batches_) {
        for (const auto& e : b) {
          if (wanted(e)) return true;
        }
      }
      return false;
    });
  }
  // Flattens the batches in arrival order, copied under the lock.
  std::vector<FileSystemEvent> all() {
    std::lock_guard lock(mutex_);
    std::vector<FileSystemEvent> out;
    for (const auto& b : batches_) out.insert(out.end(), b.begin(), b.end());
    return out;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::vector<FileSystemEvent>> batches_;
};

// Runs each delivery job at once on the calling thread; for replays this means the events are
// already collected by the time start() returns.
const auto direct = [](std::function<void()> job) { job(); };

TEST(FileSystemEventStreamTests, ReportsChangesAnywhereInTheTreeIncludingNewFolders) {
  testing_support::TempDir dir;
  fs::create_directories(dir.path() + "/a/b");
  Collector collector;
  FileSystemEventStream stream(dir.path(), std::nullopt, 0.02, direct, collector.handler());
  ASSERT_TRUE(stream.start());
  std::ofstream(dir.path() + "/a/b/deep.txt") << "x";
  ASSERT_TRUE(collector.waitFor([&](const auto& e) {
    return e.path == dir.path() + "/a/b/deep.txt" && (e.flags & f::itemCreated) && (e.flags & f::itemIsFile);
  }));
  // new and inner come from one call; only new is awaited here, and the write below shows that
  // inner is watched as well.
  fs::create_directories(dir.path() + "/new/inner");
  ASSERT_TRUE(collector.waitFor([&](const auto& e) {
    return e.path == dir.path() + "/new" && (e.flags & f::itemCreated) && (e.flags & f::itemIsDir);
  }));
  // The new folder is watched from now on.
  std::ofstream(dir.path() + "/new/inner/x.txt") << "x";
  ASSERT_TRUE(collector.waitFor([&](const auto& e) { return e.path == dir.path() + "/new/inner/x.txt"; }));
  fs::rename(dir.path() + "/a/b/deep.txt", dir.path() + "/moved.txt");
  ASSERT_TRUE(collector.waitFor(
      [&](const auto& e) { return e.path == dir.path() + "/moved.txt" && (e.flags & f::itemRenamed); }));
  fs::remove(dir.path() + "/moved.txt");
  ASSERT_TRUE(collector.waitFor(
      [&](const auto& e) { return e.path == dir.path() + "/moved.txt" && (e.flags & f::itemRemoved); }));
  // Ids grow and the current id is the newest handed out.
  const auto events = collector.all();
  // Ids rise strictly across all batches, in arrival order.
  for (std::size_t i = 1; i < events.size(); ++i) EXPECT_LT(events[i - 1].id, events[i].id);
  EXPECT_GE(FileSystemEventStream::currentEventID(), events.back().id);
}

TEST(FileSystemEventStreamTests, ReplayFromASavedIdReportsLostHistory) {
  testing_support::TempDir dir;
  Collector collector;
  // The process never watched id 12345, so start() reports the lost history on the spot: a
  // must-scan for the root marked userDropped, then historyDone.
  FileSystemEventStream stream(dir.path(), 12345, 0.02, direct, collector.handler());
  ASSERT_TRUE(stream.start());
  const auto events = collector.all();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].path, dir.path());
  EXPECT_EQ(events[0].flags, f::mustScanSubDirs | f::userDropped);
  EXPECT_EQ(events[1].flags, f::historyDone);
}

TEST(FileSystemEventStreamTests, RestartSinceAWatchedIdReplaysInsteadOfDroppingHistory) {
  testing_support::TempDir dir;
  fs::create_directories(dir.path() + "/sub");
  Collector first;
  FileSystemEventStream watching(dir.path(), std::nullopt, 0.02, direct, first.handler());
  ASSERT_TRUE(watching.start());
  // Read after start and before the write, so the write's event gets a larger id.
  const std::uint64_t since = FileSystemEventStream::currentEventID();
  std::ofstream(dir.path() + "/sub/after.txt") << "x";
  ASSERT_TRUE(first.waitFor([&](const auto& e) { return e.path == dir.path() + "/sub/after.txt"; }));
  watching.stop();

  // A client restarting its stream from an id the process watched.
  Collector second;
  // Restarted on the subfolder only: its first replayed event is the file written after since, and
  // the replay ends with historyDone without any userDropped flag.
  FileSystemEventStream restarted(dir.path() + "/sub", since, 0.02, direct, second.handler());
  ASSERT_TRUE(restarted.start());
  const auto replayed = second.all();
  ASSERT_FALSE(replayed.empty());
  EXPECT_EQ(replayed.front().path, dir.path() + "/sub/after.txt");
  EXPECT_GT(replayed.front().id, since);
  EXPECT_EQ(replayed.back().flags, f::historyDone);
  for (const auto& e : replayed) EXPECT_EQ(e.flags & f::userDropped, 0u);
  restarted.stop();

  // Older than anything watched: the history is lost.
  Collector third;
  // An id a million below since comes before anything watched, so the history is reported lost
  // again in two events.
  FileSystemEventStream unwatched(dir.path(), since - 1'000'000, 0.02, direct, third.handler());
  ASSERT_TRUE(unwatched.start());
  ASSERT_EQ(third.all().size(), 2u);
  EXPECT_EQ(third.all()[0].flags, f::mustScanSubDirs | f::userDropped);
}

TEST(FileSystemEventStreamTests, KernelQueueOverflowAsksForARescan) {
  testing_support::TempDir dir;
  Collector collector;
  FileSystemEventStream stream(dir.path(), std::nullopt, 0.02, direct, collector.handler());
  ASSERT_TRUE(stream.start());
  // With reading paused the kernel queue fills up. limit/2 + 11 files make two events each, e.g.
  // 16384 → 8203 files → 16406 events, which is more than the queue holds.
  controlOf(stream).setReadingPaused(true);
  int limit = 16384;
  // Uses the system's queue limit when it can be read; otherwise 16384 stays.
  std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> limit;
  for (int i = 0; i <= limit / 2 + 10; ++i) {
    const std::string p = dir.path() + "/f" + std::to_string(i);
    std::ofstream(p) << "x";  // create + close-write: two events each
  }
  controlOf(stream).setReadingPaused(false);
  // The overflow comes as one event on the root, flagged with mustScanSubDirs and kernelDropped.
  ASSERT_TRUE(collector.waitFor([&](const auto& e) {
    return e.path == dir.path() && (e.flags & f::mustScanSubDirs) && (e.flags & f::kernelDropped);
  }));
}

TEST(FileSystemEventStreamTests, RemovedRootAndUnwatchableRoot) {
  testing_support::TempDir dir;
  fs::create_directories(dir.path() + "/root");
  Collector collector;
  FileSystemEventStream stream(dir.path() + "/root", std::nullopt, 0.02, direct, collector.handler());
  ASSERT_TRUE(stream.start());
  fs::remove(dir.path() + "/root");
  // Removing the watched root is reported with rootChanged.
  ASSERT_TRUE(collector.waitFor([&](const auto& e) { return (e.flags & f::rootChanged) != 0; }));
  FileSystemEventStream missing(dir.path() + "/nope", std::nullopt, 0.02, direct, collector.handler());
  // A root that does not exist cannot start.
  EXPECT_FALSE(missing.start());
}

// Folders left unwatched at start are not reported: the client has just
// walked them, and a rescan would run out of watches again, for ever.
TEST(FileSystemEventStreamTests, OutOfWatchesAsksForARescanOnlyOfFoldersThatAppearLater) {
  testing_support::TempDir dir;
  fs::create_directories(dir.path() + "/a");
  fs::create_directories(dir.path() + "/b");
  Collector collector;
  FileSystemEventStream stream(dir.path(), std::nullopt, 0.02, direct, collector.handler());
  controlOf(stream).setWatchLimit(2);  // the root and one of its two folders
  ASSERT_TRUE(stream.start());
  fs::create_directories(dir.path() + "/c");
  // c appears when no watch is left, so it is reported for a rescan with exactly these two flags.
  ASSERT_TRUE(collector.waitFor(
      [&](const auto& e) { return e.path == dir.path() + "/c" && e.flags == (f::mustScanSubDirs | f::userDropped); }));
  // The folder left unwatched at start, a or b, never gets a must-scan event.
  for (const auto& e : collector.all()) {
    if (e.flags & f::mustScanSubDirs) {
      EXPECT_EQ(e.path, dir.path() + "/c");
    }
  }
}

TEST(FileSystemEventStreamTests, NoDeliveryAfterStop) {
  testing_support::TempDir dir;
  Collector collector;
  FileSystemEventStream stream(dir.path(), std::nullopt, 0.02, direct, collector.handler());
  ASSERT_TRUE(stream.start());
  stream.stop();
  std::ofstream(dir.path() + "/late.txt") << "x";
  // A second stop is allowed; after the first one, no event is delivered.
  stream.stop();
  EXPECT_TRUE(collector.all().empty());
}

}  // namespace
}  // namespace platform
