/*
 * Tests LiveFileEventSource: first its translation of platform event flags, then, through the
 * WatchedTree fixture, the whole path from changes on disk to a LiveIndex that answers queries.
 * The callback applies each delivered batch to the index, records under mutex_ whether a rebuild
 * was asked, and wakes waiters on changed_. Further tests cover stop without start, repeated stop,
 * a failed start, and replay from a saved event ID.
 */
#include "PommelboxCore/Search/LiveFileEventSource.h"

#include <pthread.h>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include <gtest/gtest.h>

#include "Platform/FileEvents/FileSystemEventStream.h"
#include "Platform/FileEvents/FileSystemEventStreamControl.h"
#include "PommelboxCore/Search/LiveFileEventSourceControl.h"
#include "PommelboxCore/Search/LiveIndex.h"
#include "PommelboxCore/Search/ParallelWalker.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

namespace fs = std::filesystem;
namespace pf = platform::fs_event_flags;

TEST(LiveFileEventSourceTests, MapsPlatformFlags) {
  EXPECT_EQ(LiveFileEventSource::flags(pf::itemCreated | pf::itemIsFile),
            FileEventFlags(FileEventFlags::created | FileEventFlags::isFile));
  EXPECT_EQ(LiveFileEventSource::flags(pf::itemRemoved | pf::itemIsDir),
            FileEventFlags(FileEventFlags::removed | FileEventFlags::isDirectory));
  EXPECT_EQ(LiveFileEventSource::flags(pf::itemRenamed | pf::itemModified),
            FileEventFlags(FileEventFlags::renamed | FileEventFlags::modified));
  EXPECT_EQ(LiveFileEventSource::flags(pf::mustScanSubDirs | pf::kernelDropped),
            FileEventFlags(FileEventFlags::mustScanSubDirs | FileEventFlags::dropped));
  // Kernel drops, user drops and wrapped event IDs all collapse into the single dropped flag.
  EXPECT_EQ(LiveFileEventSource::flags(pf::userDropped), FileEventFlags(FileEventFlags::dropped));
  EXPECT_EQ(LiveFileEventSource::flags(pf::eventIdsWrapped), FileEventFlags(FileEventFlags::dropped));
  EXPECT_EQ(LiveFileEventSource::flags(pf::historyDone | pf::rootChanged),
            FileEventFlags(FileEventFlags::historyDone | FileEventFlags::rootChanged));
  // A change to metadata alone maps to no flags at all.
  EXPECT_EQ(LiveFileEventSource::flags(pf::itemMetadataChanged), FileEventFlags());
}

// The search stack end to end: a walked temporary tree, the live source on
// its own queue, batches applied as they come.
class WatchedTree : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_.path() + "/docs");
    std::ofstream(dir_.path() + "/docs/report.txt") << "x";
    const RegionClassifier classifier(dir_.path(), RegionClassifier::defaultNoisyNames(), {});
    ParallelWalker walker(WalkOptions(dir_.path(), {}, {}, 2, QualityOfService::utility, 20), classifier);
    // The index starts at the source's current event ID, so the stream picks up after the walk. In
    // LiveIndexTests the 200000 is passed as the rescan limit.
    live_ = LiveIndex::create(walker.run([] { return false; }), {}, classifier, source_.currentEventID(), 200000, 5000,
                              100000);
    // The callback runs on the source's queue, not on the test thread, so the shared fields are
    // written under mutex_ and waiters are woken after every batch.
    ASSERT_TRUE(source_.start(dir_.path(), std::nullopt, [this](std::vector<FileEvent> batch) {
      const bool rebuild = live_->apply(batch);
      std::lock_guard lock(mutex_);
      // Once any batch asks for a rebuild, the flag stays set.
      rebuildAsked_ = rebuildAsked_ || rebuild;
      ++batches_;
      changed_.notify_all();
    }));
  }
  // Stopping here comes before member destruction: live_ is destroyed before source_, and the
  // callback uses live_.
  void TearDown() override { source_.stop(); }

  std::vector<std::string> find(const std::string& text) {
    std::vector<std::string> out;
    for (const SearchResult& r : live_->search(*SearchQuery::parse(text), 100, [] { return false; })) {
      out.push_back(r.path);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  // Waits until the query answers `expected` after some batch was applied.
  bool eventually(const std::string& text, const std::vector<std::string>& expected) {
    std::unique_lock lock(mutex_);
    // The predicate is checked at once and again after each notify, for up to 20 seconds.
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] {
      // The lock is released during the search so the callback can record batches meanwhile.
      // wait_for needs it held again when the predicate returns.
      lock.unlock();
      const bool ok = find(text) == expected;
      lock.lock();
      return ok;
    });
  }
  bool rebuildAsked() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return rebuildAsked_; });
  }

  testing_support::TempDir dir_;
  LiveFileEventSource source_{0.02};
  std::shared_ptr<LiveIndex> live_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool rebuildAsked_ = false;
  int batches_ = 0;
};

TEST_F(WatchedTree, QueriesSeeCreatedDeletedAndRenamedFiles) {
  const std::string docs = dir_.path() + "/docs";
  std::ofstream(docs + "/budget-2024.xlsx") << "x";
  ASSERT_TRUE(eventually("budget", {docs + "/budget-2024.xlsx"}));
  fs::rename(docs + "/report.txt", docs + "/summary.txt");
  ASSERT_TRUE(eventually("summary", {docs + "/summary.txt"}));
  // Checked without waiting: once the new name shows, the test expects the old one gone as well.
  EXPECT_EQ(find("report"), std::vector<std::string>{});
  fs::remove(docs + "/budget-2024.xlsx");
  ASSERT_TRUE(eventually("budget", {}));
  fs::create_directories(docs + "/new/inner");
  std::ofstream(docs + "/new/inner/deep.md") << "x";
  ASSERT_TRUE(eventually("deep", {docs + "/new/inner/deep.md"}));
  std::lock_guard lock(mutex_);
  // None of these ordinary changes, including a new nested folder, asked for a rebuild.
  EXPECT_FALSE(rebuildAsked_);
}

TEST_F(WatchedTree, KernelQueueOverflowForcesARescan) {
  platform::FileSystemEventStream* stream = controlOf(source_).runningStream();
  ASSERT_NE(stream, nullptr);
  // While reading is paused, events pile up in the kernel queue.
  controlOf(*stream).setReadingPaused(true);
  int limit = 16384;
  // The limit comes from the kernel's inotify setting, and 16384 stays if the file cannot be
  // opened.
  std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> limit;
  // Writes limit / 2 + 11 files, for example 8203 when the limit is 16384.
  for (int i = 0; i <= limit / 2 + 10; ++i) std::ofstream(dir_.path() + "/f" + std::to_string(i)) << "x";
  controlOf(*stream).setReadingPaused(false);
  // The overflow must end in a rebuild request.
  EXPECT_TRUE(rebuildAsked());
}

// stop is harmless on a stopped source, as is repeated stop. A start that fails leaves
// runningStream null.
TEST(LiveFileEventSourceTests, StopWhenStoppedDoesNothing) {
  testing_support::TempDir dir;
  LiveFileEventSource source;
  source.stop();
  EXPECT_EQ(controlOf(source).runningStream(), nullptr);
  ASSERT_TRUE(source.start(dir.path(), std::nullopt, [](std::vector<FileEvent>) {}));
  source.stop();
  source.stop();
  EXPECT_EQ(controlOf(source).runningStream(), nullptr);
  // A root that cannot be watched leaves the source stopped.
  EXPECT_FALSE(source.start(dir.path() + "/missing", std::nullopt, [](std::vector<FileEvent>) {}));
  EXPECT_EQ(controlOf(source).runningStream(), nullptr);
}

TEST(LiveFileEventSourceReplayTests, StartingFromASavedIdAsksForARebuild) {
  testing_support::TempDir dir;
  LiveFileEventSource source(0.02);
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<FileEvent> first;
  std::string thread;
  // Starts from the saved event ID 77 instead of the present.
  ASSERT_TRUE(source.start(dir.path(), 77, [&](std::vector<FileEvent> batch) {
    char name[16] = {};
    // Linux caps thread names at 16 bytes including the terminator, which sets the buffer size.
    pthread_getname_np(pthread_self(), name, sizeof(name));
    std::lock_guard lock(mutex);
    // Only the first batch is kept; later batches just notify.
    if (first.empty()) {
      first = std::move(batch);
      thread = name;
    }
    cv.notify_all();
  }));
  std::unique_lock lock(mutex);
  ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return !first.empty(); }));
  // The first batch holds exactly two events: a drop that requests a full rescan, then the end of
  // history.
  ASSERT_EQ(first.size(), 2u);
  EXPECT_TRUE(first[0].flags.contains(FileEventFlags::dropped | FileEventFlags::mustScanSubDirs));
  EXPECT_TRUE(first[1].flags.contains(FileEventFlags::historyDone));
  // Delivered on the source's own serial queue, whose thread carries (the
  // first 15 bytes of) its label.
  EXPECT_EQ(thread, std::string("pommelbox.search.fsevents").substr(0, 15));
}

}  // namespace
}  // namespace pommelbox
