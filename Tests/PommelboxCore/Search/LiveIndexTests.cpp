/*
 * Tests LiveIndex, which lays a delta of live file events over a base index built by
 * ParallelWalker. apply folds a batch into kills and additions and returns true when the index
 * should be rebuilt; search merges base and delta; isDead tells whether a path is hidden. The
 * fixture's tree makes docs the home folder, so its entries fall in region 0, and marks skip as an
 * ignored prefix. rebuild recreates the index from disk with a chosen rescan limit and start ID.
 */
#include "PommelboxCore/Search/LiveIndex.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "PommelboxCore/Search/ParallelWalker.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

namespace fs = std::filesystem;
using F = FileEventFlags;
using testing_support::TempDir;

const auto never = [] { return false; };

void touch(const std::string& path) { std::ofstream(path) << "x"; }

class LiveIndexTests : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root() + "/docs/old");
    fs::create_directories(root() + "/skip");
    touch(root() + "/docs/report.txt");
    touch(root() + "/docs/old/draft.txt");
    touch(root() + "/docs/ab.txt");
    rebuild();
  }

  std::string root() const { return dir_.path(); }
  RegionClassifier classifier() const {
    return RegionClassifier(root() + "/docs", RegionClassifier::defaultNoisyNames(), {});
  }
  // The default start ID of 10 is below event's default ID of 11, so fixture events count as
  // newer.
  void rebuild(std::int64_t rescanLimit = 200000, std::uint64_t startID = 10) {
    ParallelWalker walker(WalkOptions(root(), {root() + "/skip"}, {}, 2, QualityOfService::utility, 20), classifier());
    live_ = LiveIndex::create(walker.run(never), {root() + "/skip/"}, classifier(), startID, rescanLimit, 5000, 100000);
  }
  std::vector<std::string> find(const std::string& text) {
    std::vector<std::string> out;
    for (const SearchResult& r : live_->search(*SearchQuery::parse(text), 100, never)) out.push_back(r.path);
    std::sort(out.begin(), out.end());
    return out;
  }
  // Paths are relative to the temporary root and must begin with a slash.
  FileEvent event(const std::string& relative, std::int64_t flags, std::uint64_t id = 11) {
    return {root() + relative, flags, id};
  }

  TempDir dir_;
  std::shared_ptr<LiveIndex> live_;
};

TEST_F(LiveIndexTests, EmptyBatchAndHistoryMarkerChangeNothingButTheId) {
  const auto before = live_->deltaEntries(0);
  EXPECT_FALSE(live_->apply({}));
  EXPECT_EQ(live_->deltaEntries(0), before);  // same cached snapshot
  // An event with an empty path and historyDone only moves latestEventID, here to 42.
  EXPECT_FALSE(live_->apply({{"", F::historyDone, 42}}));
  EXPECT_EQ(live_->latestEventID(), 42u);
  EXPECT_EQ(live_->deltaEntries(0), before);
  // An older ID of 5 leaves latestEventID at 42.
  EXPECT_FALSE(live_->apply({event("/docs/report.txt", F::created, 5)}));
  EXPECT_EQ(live_->latestEventID(), 42u);  // never goes back
}

TEST_F(LiveIndexTests, CreatedFileJoinsTheDeltaWithItsParentsRegion) {
  touch(root() + "/docs/new-report.md");
  // The trailing slashes are dropped, so the delta holds the plain path.
  EXPECT_FALSE(live_->apply({event("/docs/new-report.md//", F::created | F::isFile)}));
  const auto user = live_->deltaEntries(0);
  ASSERT_EQ(user->size(), 1u);
  // The last field is 0, the region of the parent folder docs.
  EXPECT_EQ(user->front(), DeltaEntry(root() + "/docs/new-report.md", false, 0));
  // isDead is true for the created path too: the path is killed in the base and carried by the
  // delta.
  EXPECT_TRUE(live_->isDead(root() + "/docs/new-report.md"));
  EXPECT_EQ(find("report"), (std::vector<std::string>{root() + "/docs/new-report.md", root() + "/docs/report.txt"}));
}

TEST_F(LiveIndexTests, RemovedPathsHideBaseEntriesAndTheirSubtree) {
  fs::remove_all(root() + "/docs/old");
  // Neither isFile nor isDirectory: treated as a folder.
  EXPECT_FALSE(live_->apply({event("/docs/old", F::removed)}));
  // Removing the folder hides draft.txt below it.
  EXPECT_EQ(find("draft"), std::vector<std::string>{});
  EXPECT_TRUE(live_->isDead(root() + "/docs/old/draft.txt"));
  // Only whole path components match: docs/older shares the string prefix but stays alive, and so
  // does the parent docs.
  EXPECT_FALSE(live_->isDead(root() + "/docs/older"));
  EXPECT_FALSE(live_->isDead(root() + "/docs"));
}

TEST_F(LiveIndexTests, CaseVariantsOnACaseSensitiveFileSystemStayApart) {
  // ab.txt is in the base; AB.txt appears beside it.
  touch(root() + "/docs/AB.txt");
  EXPECT_FALSE(live_->apply({event("/docs/AB.txt", F::created | F::isFile)}));
  // Both spellings are found, one from the base and one from the delta.
  EXPECT_EQ(find("ab"), (std::vector<std::string>{root() + "/docs/AB.txt", root() + "/docs/ab.txt"}));
  fs::remove(root() + "/docs/AB.txt");
  // Removing AB.txt leaves ab.txt, so kills match case exactly.
  EXPECT_FALSE(live_->apply({event("/docs/AB.txt", F::removed | F::isFile)}));
  EXPECT_EQ(find("ab"), std::vector<std::string>{root() + "/docs/ab.txt"});
}

TEST_F(LiveIndexTests, UndecodableNamesAreHiddenUnderTheirDisplayedPath) {
  const std::string raw = root() + "/docs/bad\xFFname.txt";
  touch(raw);
  // Rebuilt so that the odd name is in the base.
  rebuild();
  // The search reports the name in its displayed form, not its raw bytes.
  EXPECT_EQ(find("name"), std::vector<std::string>{root() + "/docs/bad\xEF\xBF\xBDname.txt"});
  fs::remove(raw);
  // The removal carries the raw bytes, yet the entry listed under the displayed path still
  // disappears.
  EXPECT_FALSE(live_->apply({{raw, F::removed | F::isFile, 11}}));
  EXPECT_EQ(find("name"), std::vector<std::string>{});
}

TEST_F(LiveIndexTests, RenameIsAKillAndAnAdd) {
  fs::rename(root() + "/docs/report.txt", root() + "/docs/summary.txt");
  EXPECT_FALSE(live_->apply(
      {event("/docs/report.txt", F::renamed | F::isFile), event("/docs/summary.txt", F::renamed | F::isFile)}));
  EXPECT_EQ(find("report"), std::vector<std::string>{});
  EXPECT_EQ(find("summary"), std::vector<std::string>{root() + "/docs/summary.txt"});
}

TEST_F(LiveIndexTests, CreatedFolderIsRescannedWithinTheLimit) {
  rebuild(/*rescanLimit=*/3);
  fs::create_directories(root() + "/docs/new/sub");
  touch(root() + "/docs/new/sub/a.txt");
  touch(root() + "/docs/new/b.txt");
  // Three entries below the folder: exactly the limit.
  EXPECT_FALSE(live_->apply({event("/docs/new", F::created | F::isDirectory)}));
  EXPECT_EQ(find("a.txt"), std::vector<std::string>{root() + "/docs/new/sub/a.txt"});
  touch(root() + "/docs/new/c.txt");
  // With c.txt there are four entries, one past the limit, so apply asks for a rebuild.
  EXPECT_TRUE(live_->apply({event("/docs/new", F::renamed | F::isDirectory)}));
}

TEST_F(LiveIndexTests, RescanReplacesStaleDeltaBelowTheFolder) {
  fs::create_directories(root() + "/docs/new");
  touch(root() + "/docs/new/gone.txt");
  EXPECT_FALSE(live_->apply({event("/docs/new", F::created | F::isDirectory)}));
  fs::remove(root() + "/docs/new/gone.txt");
  touch(root() + "/docs/new/here.txt");
  // The rescan replaces what the delta held below new: gone.txt, added by the first rescan,
  // disappears and here.txt appears.
  EXPECT_FALSE(live_->apply({event("/docs/new", F::mustScanSubDirs | F::isDirectory)}));
  EXPECT_EQ(find("gone"), std::vector<std::string>{});
  EXPECT_EQ(find("here"), std::vector<std::string>{root() + "/docs/new/here.txt"});
}

TEST_F(LiveIndexTests, DropsRootChangesAndRootRescansAskForRebuild) {
  touch(root() + "/docs/fresh.txt");
  // A drop asks for a rebuild, yet the rest of the batch is still applied.
  EXPECT_TRUE(live_->apply({event("", F::dropped), event("/docs/fresh.txt", F::created | F::isFile)}));
  EXPECT_EQ(find("fresh"), std::vector<std::string>{root() + "/docs/fresh.txt"});
  EXPECT_TRUE(live_->apply({event("", F::rootChanged)}));
  // An empty path is the root, so rescanning it means rescanning the whole index.
  EXPECT_TRUE(live_->apply({event("", F::mustScanSubDirs | F::isDirectory)}));
}

TEST_F(LiveIndexTests, ModifiedOnlyChangesNothingUnlessThePathIsGone) {
  EXPECT_FALSE(
      live_->apply({event("/docs/report.txt", F::modified | F::isFile), event("/docs", F::modified | F::isDirectory)}));
  EXPECT_FALSE(live_->isDead(root() + "/docs/report.txt"));
  fs::remove(root() + "/docs/report.txt");
  // The same event after the file is removed kills the path.
  EXPECT_FALSE(live_->apply({event("/docs/report.txt", F::modified | F::isFile)}));
  EXPECT_TRUE(live_->isDead(root() + "/docs/report.txt"));
}

TEST_F(LiveIndexTests, OutOfScopeEventsOnlyRaiseTheId) {
  touch(root() + "/skip/x.txt");
  // /elsewhere lies outside the root and /skip/ is ignored, so neither changes the index, but both
  // IDs count.
  EXPECT_FALSE(live_->apply({{"/elsewhere/x.txt", F::created, 50}, event("/skip/x.txt", F::created | F::isFile, 51)}));
  EXPECT_EQ(live_->latestEventID(), 51u);
  // A change ratio of 0 shows nothing was recorded.
  EXPECT_EQ(live_->changeRatio(), 0.0);
}

TEST(LiveIndexStaticTests, CanonicalPathMapsTheDataVolume) {
  // Only the exact data volume prefix maps to /, and only at a component boundary, so Database is
  // left alone.
  EXPECT_EQ(LiveIndex::canonicalPath("/System/Volumes/Data"), "/");
  EXPECT_EQ(LiveIndex::canonicalPath("/System/Volumes/Data/Users/u"), "/Users/u");
  EXPECT_EQ(LiveIndex::canonicalPath("/System/Volumes/Database"), "/System/Volumes/Database");
}

TEST(LiveIndexStaticTests, CompactionThresholds) {
  TempDir dir;
  // The last three create arguments are a rescan limit of 10, then 50 and 1000, which the cases
  // below probe.
  const auto make = [&](int baseEntries) {
    IndexBuilder builder({"/"}, RegionClassifier("/h", {}, {}));
    for (int i = 0; i < baseEntries; ++i) builder.add("/f" + std::to_string(i), false);
    return LiveIndex::create(builder.build(), {}, RegionClassifier("/h", {}, {}), 0, 10, 50, 1000);
  };
  const auto kill = [&](LiveIndex& live, int n) {
    std::vector<FileEvent> events;
    // Each kill is a removal under the temporary folder, which lies under the builder's root, so
    // it counts as a change.
    for (int i = 0; i < n; ++i) events.push_back({dir.path() + "/gone" + std::to_string(i), F::removed, 1});
    EXPECT_FALSE(live.apply(events));
  };
  auto small = make(499);  // 50 changes > 49.9
  kill(*small, 50);
  EXPECT_TRUE(small->needsCompaction());
  auto large = make(500);  // 50 changes, not more than 50
  kill(*large, 50);
  EXPECT_FALSE(large->needsCompaction());
  // These 49 paths were already removed by the first call, and the answer stays false.
  kill(*large, 49);
  EXPECT_FALSE(large->needsCompaction());
  auto capped = make(100000);
  kill(*capped, 1000);
  EXPECT_TRUE(capped->needsCompaction());
  // 1000 changes over 100000 base entries give 0.01.
  EXPECT_DOUBLE_EQ(capped->changeRatio(), 0.01);
}

}  // namespace
}  // namespace pommelbox
