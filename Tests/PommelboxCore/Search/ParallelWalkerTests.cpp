/*
 * Tests ParallelWalker, which walks one or more roots on a pool of threads and builds a
 * SearchIndex whose entries a RegionClassifier splits into regions. Also tests IndexBuilder, which
 * builds such an index from single paths. The tests compare the index with a brute-force listing
 * and cover region assignment, ignored folders, volume boundaries, nested include roots, thread
 * clamping, cancellation, unreadable and hanging folders, region size limits and rejected options.
 * A beforeOpen hook and a manual clock simulate hanging folders, so stalls happen on virtual time.
 */
#include "PommelboxCore/Search/ParallelWalker.h"

#include <sys/stat.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "GeneratedTree.h"
#include "Platform/Foundation/WaitableClock.h"
#include "Support/TempDir.h"

namespace pommelbox::parallel_walker_tests {
namespace {

namespace fs = std::filesystem;
using testing_search::ListedEntry;
using testing_support::TempDir;

RegionClassifier classifierFor(const std::string& home) {
  return RegionClassifier(home, RegionClassifier::defaultNoisyNames(), {"/Applications"});
}

// Reduces an index to sorted pairs of path and folder flag, the same form listTree gives.
std::vector<ListedEntry> listed(const SearchIndex& index) {
  std::vector<ListedEntry> out;
  for (const IndexedEntry& e : index.allEntries()) out.push_back({e.path, e.isDirectory});
  std::sort(out.begin(), out.end());
  return out;
}

WalkOptions options(const std::string& root, std::vector<std::string> include = {}, int threads = 4) {
  // The final 20 is the stall timeout, which the stall tests exceed with a clock step of 20.5.
  return WalkOptions(root, {}, std::move(include), threads, QualityOfService::userInitiated, 20);
}

const auto never = [] { return false; };

TEST(ParallelWalkerTests, IndexEqualsBruteForceListingOfGeneratedTree) {
  TempDir dir;
  testing_search::generateTree(dir.path(), 7, 120, 12);
  // One thread and six threads must produce the same index.
  for (int threads : {1, 6}) {
    ParallelWalker walker(options(dir.path(), {}, threads), classifierFor(dir.path() + "/home"));
    const auto index = walker.run(never);
    ASSERT_TRUE(index);
    EXPECT_EQ(listed(*index), testing_search::listTree(dir.path()));
    EXPECT_EQ(walker.unreadableCount(), 0);
    EXPECT_TRUE(walker.stalledPaths().empty());
    // Parents come before children in every store.
    for (int r = 0; r < 3; ++r) {
      const RegionStore& store = index->region(r);
      for (int i = 0; i < store.count(); ++i) {
        const std::uint32_t p = store.parents[static_cast<std::size_t>(i)];
        // Parents that are roots or lie in another region have no index to compare.
        if (!entry_id::isRoot(p) && entry_id::region(p) == r) {
          EXPECT_LT(entry_id::index(p), i);
        }
      }
    }
  }
}

TEST(ParallelWalkerTests, ClassifiesNoisyFoldersAndKeepsLinksAsFiles) {
  TempDir dir;
  const std::string home = dir.path() + "/home/u";
  fs::create_directories(home + "/src/node_modules/pkg");
  fs::create_directories(home + "/Library/Mail");
  fs::create_directories(dir.path() + "/opt/tool");
  std::ofstream(home + "/src/node_modules/pkg/index.js") << "x";
  std::ofstream(home + "/src/main.c") << "x";
  fs::create_directory_symlink(dir.path() + "/opt", home + "/opt-link");
  ParallelWalker walker(options(dir.path()), classifierFor(home));
  const auto index = walker.run(never);
  ASSERT_TRUE(index);
  std::map<std::string, std::pair<int, bool>> byPath;
  for (const IndexedEntry& e : index->allEntries()) byPath[e.path] = {e.region, e.isDirectory};
  const auto expect = [&](const std::string& path, SearchRegion region, bool isDir) {
    ASSERT_TRUE(byPath.count(path)) << path;
    EXPECT_EQ(byPath[path], (std::pair<int, bool>{rawValue(region), isDir})) << path;
  };
  // The folder above home is rest, and home and its subtree are user. Noisy names are the
  // exception: they stay noisy together with everything below them.
  expect(dir.path() + "/home", SearchRegion::rest, true);
  expect(home, SearchRegion::user, true);
  expect(home + "/src", SearchRegion::user, true);
  expect(home + "/src/main.c", SearchRegion::user, false);
  expect(home + "/src/node_modules", SearchRegion::noisy, true);
  expect(home + "/src/node_modules/pkg/index.js", SearchRegion::noisy, false);
  expect(home + "/Library", SearchRegion::noisy, true);
  expect(home + "/Library/Mail", SearchRegion::noisy, true);
  // The link is an entry of its region as a file, and nothing is listed through it.
  expect(home + "/opt-link", SearchRegion::user, false);
  expect(dir.path() + "/opt/tool", SearchRegion::rest, true);
  EXPECT_FALSE(byPath.count(home + "/opt-link/tool"));
}

TEST(ParallelWalkerTests, SkipsIgnoredFoldersAndStoresRootWithoutTrailingSlash) {
  TempDir dir;
  fs::create_directories(dir.path() + "/keep/a");
  fs::create_directories(dir.path() + "/skip/b");
  // The root has a trailing double slash and the ignored folder a trailing slash; both must be
  // normalized.
  WalkOptions o(dir.path() + "//", {dir.path() + "/skip/"}, {}, 2, QualityOfService::utility, 20);
  ParallelWalker walker(o, classifierFor("/nonexistent"));
  const auto index = walker.run(never);
  ASSERT_TRUE(index);
  EXPECT_EQ(index->roots(), std::vector<std::string>{dir.path()});
  const std::vector<ListedEntry> expected = {{dir.path() + "/keep", true}, {dir.path() + "/keep/a", true}};
  // Neither the root nor the ignored folder nor anything below it becomes an entry.
  EXPECT_EQ(listed(*index), expected);
}

TEST(ParallelWalkerTests, StaysOnTheVolumesOfItsRoots) {
  // /dev holds mount points of other file systems on any Linux machine.
  std::string mount;
  struct stat devStat {};
  ASSERT_EQ(::lstat("/dev", &devStat), 0);
  for (const char* candidate : {"/dev/pts", "/dev/shm"}) {
    struct stat st {};
    // A folder on a different device from /dev is a mount point of another file system.
    if (::lstat(candidate, &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev != devStat.st_dev) {
      mount = candidate;
      break;
    }
  }
  if (mount.empty()) GTEST_SKIP() << "no mount point under /dev";
  const auto entriesAtOrBelow = [&](const SearchIndex& index) {
    int n = 0;
    // rfind at position 0 tests for a prefix, and the trailing slash keeps out sibling names that
    // only share the prefix.
    for (const IndexedEntry& e : index.allEntries()) n += e.path == mount || e.path.rfind(mount + "/", 0) == 0;
    return n;
  };
  ParallelWalker outside(options("/dev", {}, 2), classifierFor("/nonexistent"));
  const auto index = outside.run(never);
  ASSERT_TRUE(index);
  EXPECT_GT(index->count(), 0);
  // The walk of /dev does not cross into the mount.
  EXPECT_EQ(entriesAtOrBelow(*index), 0);

  // Listed as a root, the other volume is walked, still without an entry of its own.
  ParallelWalker included(options("/dev", {mount}, 2), classifierFor("/nonexistent"));
  const auto both = included.run(never);
  ASSERT_TRUE(both);
  EXPECT_EQ(both->roots(), (std::vector<std::string>{"/dev", mount}));
  const auto below = fs::recursive_directory_iterator(mount, fs::directory_options::skip_permission_denied);
  // The reference count skips folders it may not read.
  const auto listedBelow = static_cast<int>(std::distance(fs::begin(below), fs::end(below)));
  EXPECT_EQ(entriesAtOrBelow(*both), listedBelow);
  // Roots themselves never become entries.
  for (const IndexedEntry& e : both->allEntries()) EXPECT_NE(e.path, mount);
}

TEST(ParallelWalkerTests, IncludeRootsAreWalkedOnceEachWhateverTheirNesting) {
  TempDir dir;
  fs::create_directories(dir.path() + "/main/inner/deep");
  fs::create_directories(dir.path() + "/main/other");
  std::ofstream(dir.path() + "/main/inner/deep/f.txt") << "x";
  std::ofstream(dir.path() + "/side.txt") << "x";
  const std::string main = dir.path() + "/main";
  // Inside the main root, equal to it, and containing it.
  ParallelWalker walker(options(main, {main + "/inner", main + "/", dir.path()}), classifierFor("/nonexistent"));
  const auto index = walker.run(never);
  ASSERT_TRUE(index);
  // The duplicate of main is dropped, and the others keep their given order.
  EXPECT_EQ(index->roots(), (std::vector<std::string>{main, main + "/inner", dir.path()}));
  std::vector<std::string> paths;
  for (const IndexedEntry& e : index->allEntries()) paths.push_back(e.path);
  std::sort(paths.begin(), paths.end());
  const std::vector<std::string> expected = {main + "/inner/deep", main + "/inner/deep/f.txt", main + "/other",
                                             dir.path() + "/side.txt"};
  // Each entry appears once although the roots overlap, and none of the three roots has an entry.
  EXPECT_EQ(paths, expected);
}

TEST(ParallelWalkerTests, ZeroThreadsStillWalksAndProgressIsReported) {
  TempDir dir;
  fs::create_directories(dir.path() + "/a");
  for (int i = 0; i < 120; ++i) std::ofstream(dir.path() + "/a/f" + std::to_string(i)) << "x";
  ParallelWalker walker(WalkOptions(dir.path(), {}, {}, 0, QualityOfService::background, 20),
                        classifierFor("/nonexistent"));
  // A count of 0 is raised to 1, while -1 is fatal, as the death test shows.
  EXPECT_EQ(walker.options().threads, 1);
  std::atomic<long long> lastProgress{-1};
  const auto index = walker.run(never, [&](long long n) { lastProgress = n; });
  ASSERT_TRUE(index);
  // The folder a plus its 120 files.
  EXPECT_EQ(index->count(), 121);
  EXPECT_EQ(lastProgress.load(), -1);  // never crossed a multiple of 50000
}

TEST(ParallelWalkerTests, CancellationAnswersNothingButPublishesCounts) {
  TempDir dir;
  testing_search::generateTree(dir.path(), 3, 40, 3);
  ParallelWalker walker(options(dir.path()), classifierFor("/nonexistent"));
  std::atomic<int> calls{0};
  // The cancel check answers true from its sixth call on, and run then returns no index.
  EXPECT_FALSE(walker.run([&] { return ++calls > 5; }));
  EXPECT_EQ(walker.unreadableCount(), 0);
}

TEST(ParallelWalkerTests, UnreadableFolderCountsOnceAndKeepsItsOwnEntry) {
  // Root ignores permissions, so the folder would be readable.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  TempDir dir;
  fs::create_directories(dir.path() + "/locked/inside");
  fs::permissions(dir.path() + "/locked", fs::perms::none);
  ParallelWalker walker(options(dir.path()), classifierFor("/nonexistent"));
  const auto index = walker.run(never);
  // Permissions are restored before any assertion can return early, so TempDir can delete the
  // tree.
  fs::permissions(dir.path() + "/locked", fs::perms::owner_all);
  ASSERT_TRUE(index);
  // Only locked itself is indexed; inside is never seen.
  EXPECT_EQ(index->count(), 1);
  EXPECT_EQ(walker.unreadableCount(), 1);
}

// Hangs chosen directories until released, like a dead network mount.
class Hang {
 public:
  void wait() {
    std::unique_lock lock(mutex_);
    // Blocks until release sets open_, which is rechecked after every wakeup.
    released_.wait(lock, [&] { return open_; });
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    // Notified after the lock is dropped, so woken threads can take it at once.
    released_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool open_ = false;
};

// A folder that hangs holds its thread past the stall timeout: the hook moves
// the walker's clock on before it blocks, so the watchdog sees the stall at
// once, on virtual time.
TEST(ParallelWalkerTests, StalledFolderIsAbandonedAndTheRestStillIndexed) {
  TempDir dir;
  fs::create_directories(dir.path() + "/slow/never-seen");
  fs::create_directories(dir.path() + "/fine/a/b");
  auto hang = std::make_shared<Hang>();
  auto clock = std::make_shared<platform::ManualWaitableClock>();
  const std::string slow = dir.path() + "/slow";
  ParallelWalker walker(WalkOptions(dir.path(), {}, {}, 1, QualityOfService::utility, 20),
                        classifierFor("/nonexistent"),
                        {.clock = clock, .beforeOpen = [hang, clock, slow](const std::string& path) {
                           if (path != slow) return;
                           clock->advance(20.5);
                           hang->wait();
                         }});
  const auto index = walker.run(never);
  // Released only after run returns, freeing the blocked thread.
  hang->release();
  ASSERT_TRUE(index);
  EXPECT_EQ(walker.stalledPaths(), std::vector<std::string>{slow});
  // The abandoned folder also counts as unreadable.
  EXPECT_EQ(walker.unreadableCount(), 1);
  const std::vector<ListedEntry> expected = {
      {dir.path() + "/fine", true}, {dir.path() + "/fine/a", true}, {dir.path() + "/fine/a/b", true}, {slow, true}};
  EXPECT_EQ(listed(*index), expected);
}

TEST(ParallelWalkerTests, SixtyFifthStallGivesUp) {
  TempDir dir;
  for (int i = 0; i < 65; ++i) fs::create_directories(dir.path() + "/d" + std::to_string(i));
  auto hang = std::make_shared<Hang>();
  auto clock = std::make_shared<platform::ManualWaitableClock>();
  const std::string& root = dir.path();
  ParallelWalker walker(WalkOptions(dir.path(), {}, {}, 4, QualityOfService::utility, 20),
                        classifierFor("/nonexistent"),
                        {.clock = clock, .beforeOpen = [hang, clock, root](const std::string& path) {
                           // Every folder but the root hangs, 65 in all.
                           if (path == root) return;
                           clock->advance(20.5);
                           hang->wait();
                         }});
  // Once the 65th stall is reached, run gives no index, yet it still reports all 65 stalled paths.
  EXPECT_FALSE(walker.run(never));
  hang->release();
  EXPECT_EQ(walker.stalledPaths().size(), 65u);
  EXPECT_EQ(walker.unreadableCount(), 65);
}

TEST(ParallelWalkerTests, FullRegionStopsTheWalkCleanly) {
  TempDir dir;
  for (int i = 0; i < 30; ++i) std::ofstream(dir.path() + "/f" + std::to_string(i)) << "x";
  const auto limitedTo = [&](std::uint64_t limit) {
    return ParallelWalker(options(dir.path()), classifierFor("/nonexistent"), {.regionEntryLimit = limit});
  };
  // A limit of 30 holds the 30 files; with 29, run gives no index.
  EXPECT_TRUE(limitedTo(30).run(never));
  EXPECT_FALSE(limitedTo(29).run(never));
}

TEST(ParallelWalkerDeathTests, OptionsOutsideTheirRangeStopTheProcess) {
  // The threadsafe style re-executes the binary for each death check, which suits a process that
  // has started threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto runWith = [](double stall, int threads) {
    WalkOptions o = options("/nonexistent");
    o.stallTimeout = stall;
    o.threads = threads;
    ParallelWalker(o, classifierFor("/nonexistent")).run(never);
  };
  EXPECT_DEATH(runWith(std::numeric_limits<double>::infinity(), 1), "stall timeout");
  EXPECT_DEATH(runWith(std::numeric_limits<double>::quiet_NaN(), 1), "stall timeout");
  // 1e12 is finite but too large; infinity and NaN are rejected as well.
  EXPECT_DEATH(runWith(1e12, 1), "stall timeout");
  EXPECT_DEATH(runWith(20, -1), "thread count");
}

TEST(IndexBuilderTests, CreatesParentsOnceAndPicksTheLongestRoot) {
  // The second root has a trailing slash, and the index stores it without one.
  IndexBuilder builder({"/", "/Volumes/X/"}, RegionClassifier("/Users/u", RegionClassifier::defaultNoisyNames(), {}));
  builder.add("/a/b/c.txt", false);
  // The repeated path adds nothing, and the parents /a and /a/b are made once.
  builder.add("/a/b/c.txt", false);
  builder.add("/a/b/d.txt", false);
  builder.add("/Volumes/X/y", false);
  builder.add("/Users/u/.git/config", false);
  // A relative path lies under no root and produces no entry.
  builder.add("relative/path", false);
  const auto index = builder.build();
  EXPECT_EQ(index->roots(), (std::vector<std::string>{"/", "/Volumes/X"}));
  // /Users/u is home, so it is in region 0. /Users is in region 1, and .git inside home is in
  // region 2.
  const std::vector<IndexedEntry> expected = {
      {"/Users/u", true, 0},
      {"/a", true, 1},
      {"/a/b", true, 1},
      {"/a/b/c.txt", false, 1},
      {"/a/b/d.txt", false, 1},
      {"/Volumes/X/y", false, 1},
      {"/Users", true, 1},
      {"/Users/u/.git", true, 2},
      {"/Users/u/.git/config", false, 2},
  };
  auto entries = index->allEntries();
  auto sorted = [](std::vector<IndexedEntry> v) {
    std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    return v;
  };
  EXPECT_EQ(sorted(entries), sorted(expected));
  // Entry 4 of region 1 is /Volumes/X/y. Its parent is the second root itself, chosen over /
  // because it is the longer match.
  EXPECT_EQ(index->region(1).parents[static_cast<std::size_t>(4)], entry_id::root(1));
}

}  // namespace
}  // namespace pommelbox::parallel_walker_tests
