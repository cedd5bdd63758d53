/*
 * Checks the pieces a search index is built from: name folding, the per-region name store, packed
 * entry ids, path rebuilding over parent ids, and sorting paths into regions. RegionStore keeps
 * folded names and, only where folding changed them, the original spelling. SearchIndex combines a
 * root list with three stores and follows parent ids, across regions and up to a root, to rebuild
 * and display paths. Death tests pin down the aborts for out-of-range ids and for cyclic parent
 * chains.
 */
#include "PommelboxCore/Search/SearchIndex.h"

#include <gtest/gtest.h>

#include "PommelboxCore/Search/NameNormalizer.h"
#include "PommelboxCore/Search/RegionClassifier.h"
#include "PommelboxCore/Search/SearchRegion.h"

namespace pommelbox {
namespace {

std::string text(const Bytes& b) { return {b.begin(), b.end()}; }

TEST(NameNormalizerTests, FoldsAndReportsChanges) {
  struct Case {
    std::string input;
    std::string folded;
    bool changed;
  };
  // Only ASCII letters change case: @ [ ` { are the bytes just around A–Z and a–z and stay as they
  // are.
  const Case cases[] = {
      {"README.md", "readme.md", true},
      {"readme.md", "readme.md", false},
      {"", "", false},
      {"Z09_-.@[`{", "z09_-.@[`{", true},
      {"\xC3\x84", "\xC3\xA4", true},   // Ä -> ä
      {"a\xCC\x88", "\xC3\xA4", true},  // a + combining diaeresis -> composed ä
      {"\xC3\xA4", "\xC3\xA4", false},  // already folded
      {"\xFF"
       "A",
       "\xEF\xBF\xBD"
       "a",
       true},                                                           // invalid byte -> U+FFFD
      {"\xEA\xB0\x80\xEB\x82\x98", "\xEA\xB0\x80\xEB\x82\x98", false},  // Hangul stays
  };
  for (const Case& c : cases) {
    // out starts non-empty to show that foldAppend appends without clearing; its result says
    // whether the folded text differs from the input.
    Bytes out{'x'};
    EXPECT_EQ(name_normalizer::foldAppend(c.input, out), c.changed) << c.input;
    EXPECT_EQ(text(out), "x" + c.folded) << c.input;
  }
}

TEST(RegionStoreTests, AppendsNamesWithSeparatorsAndKeepsChangedSpellings) {
  RegionStore store;
  // A fresh store holds one separator byte, so every name is both preceded and followed by a zero.
  EXPECT_EQ(store.names, std::vector<std::uint8_t>{0});
  EXPECT_EQ(store.count(), 0);
  EXPECT_EQ(store.append("Foo", entry_id::root(0), true), 0u);
  EXPECT_EQ(store.append("bar", entry_id::root(0), false), 1u);
  // Names are stored folded, Foo as foo.
  EXPECT_EQ(text(store.names), std::string("\0foo\0bar\0", 9));
  // starts holds each name's first byte: foo at 1, bar at 5, after foo's separator at 4.
  EXPECT_EQ(store.starts, (std::vector<std::uint32_t>{1, 5}));
  EXPECT_EQ(store.dirFlags, (std::vector<std::uint8_t>{1, 0}));
  // Only entries whose folding changed keep their original spelling: entry 0 is listed with its
  // bytes at offset 0 of origBytes, and bar keeps none.
  EXPECT_EQ(store.origIDs, std::vector<std::uint32_t>{0});
  EXPECT_EQ(store.origStarts, std::vector<std::uint32_t>{0});
  EXPECT_EQ(text(store.origBytes), "Foo");
  EXPECT_EQ(store.originalName(0), "Foo");
  EXPECT_EQ(store.originalName(1), std::nullopt);
  EXPECT_EQ(store.foldedName(1), "bar");
  // The range is half-open, ending at the separator after foo.
  EXPECT_EQ(store.nameRange(0), (std::pair<std::uint32_t, std::uint32_t>{1, 4}));

  store.append(
      "\xFF"
      "A",
      entry_id::root(0), false);
  EXPECT_EQ(store.originalName(2),
            "\xFF"
            "A");
  const SearchIndex index({"/"}, {store, RegionStore{}, RegionStore{}});
  // displayName prefers the stored original spelling, so Foo keeps its capital.
  EXPECT_EQ(index.displayName(0, 0), "Foo");
  // The kept original still holds the invalid byte; display shows U+FFFD in its place while A
  // keeps its case.
  EXPECT_EQ(index.displayName(0, 2),
            "\xEF\xBF\xBD"
            "A");
}

TEST(EntryIDTests, PacksRegionAndIndex) {
  const std::uint32_t id = entry_id::pack(2, 5);
  EXPECT_EQ(entry_id::region(id), 2);
  EXPECT_EQ(entry_id::index(id), 5);
  EXPECT_FALSE(entry_id::isRoot(id));
  // Even the largest index does not collide with the root encoding.
  EXPECT_FALSE(entry_id::isRoot(entry_id::pack(2, entry_id::kMaxIndex)));
  const std::uint32_t root = entry_id::root(1);
  EXPECT_TRUE(entry_id::isRoot(root));
  EXPECT_EQ(entry_id::rootIndex(root), 1);
  // A root id reads back region 3, beyond the three stores, and carries its own root number.
  EXPECT_EQ(entry_id::region(root), 3);
}

TEST(EntryIDDeathTests, RefusesValuesThatSpillIntoTheOtherField) {
  EXPECT_DEATH(entry_id::pack(4, 0), "region out of range");
  EXPECT_DEATH(entry_id::pack(-1, 0), "region out of range");
  // Region 4 and -1 are refused, as is index 1 << 30, since each would spill into the other field.
  EXPECT_DEATH(entry_id::pack(1, 1u << 30), "index out of range");
  EXPECT_DEATH(entry_id::root(1ll << 30), "root out of range");
}

TEST(SearchIndexTests, RebuildsPathsAcrossRootsAndRegions) {
  std::array<RegionStore, 3> stores;
  // Users hangs under root 0 in region 1, Docs under root 1 in region 0, and node_modules under
  // Users across regions, so rebuilding must follow parent ids between stores.
  const std::uint32_t users = stores[1].append("Users", entry_id::root(0), true);
  const std::uint32_t docs = stores[0].append("Docs", entry_id::root(1), true);
  stores[0].append("a.txt", entry_id::pack(0, docs), false);
  stores[2].append("node_modules", entry_id::pack(1, users), true);
  const SearchIndex index({"/", "/Volumes/Data/"}, stores);
  // count sums the entries of all three stores.
  EXPECT_EQ(index.count(), 4);
  EXPECT_EQ(index.displayPath(1, 0), "/Users");
  // Each root's text, trailing slash included, prefixes the names below it.
  EXPECT_EQ(index.displayPath(0, 1), "/Volumes/Data/Docs/a.txt");
  EXPECT_EQ(index.displayPath(2, 0), "/Users/node_modules");
  EXPECT_TRUE(index.isDirectory(2, 0));
  EXPECT_FALSE(index.isDirectory(0, 1));
  const std::vector<IndexedEntry> expected = {
      {"/Volumes/Data/Docs", true, 0},
      {"/Volumes/Data/Docs/a.txt", false, 0},
      {"/Users", true, 1},
      {"/Users/node_modules", true, 2},
  };
  // allEntries lists region 0, then 1, then 2, each in index order, with full paths.
  EXPECT_EQ(index.allEntries(), expected);
}

TEST(SearchIndexTests, NameBytesFromOutsideAreShownWithReplacementCharacters) {
  // A snapshot's name bytes are loaded as they are; what is shown must still
  // be valid text.
  std::array<RegionStore, 3> stores;
  stores[1].append("ab", entry_id::root(0), true);
  stores[1].append("cd", entry_id::pack(1, 0), false);
  // The store holds \0ab\0cd\0, so this puts an invalid byte in place of b and, in place of c, a
  // lead byte with no continuation after it.
  stores[1].names[2] = 0xFF;
  stores[1].names[4] = 0xC3;
  const SearchIndex index({"/"}, stores);
  EXPECT_EQ(index.displayName(1, 0), "a\xEF\xBF\xBD");
  // Both bad bytes show as U+FFFD and the d after the stray lead byte survives; no original
  // spelling was stored, so display works from these bytes.
  EXPECT_EQ(index.displayPath(1, 1),
            "/a\xEF\xBF\xBD/\xEF\xBF\xBD"
            "d");
}

TEST(SearchIndexDeathTests, CyclicParentChainStopsInsteadOfLooping) {
  std::array<RegionStore, 3> stores;
  // a's parent is b and b's parent is a, so the walk up never reaches a root.
  stores[0].append("a", entry_id::pack(0, 1), true);
  stores[0].append("b", entry_id::pack(0, 0), true);
  const SearchIndex index({"/"}, stores);
  // displayPath aborts with a parent chain message instead of looping.
  EXPECT_DEATH(index.displayPath(0, 0), "parent chain");
}

TEST(RegionClassifierTests, ClassifiesPathsAndFolders) {
  const RegionClassifier classifier("/Users/u", RegionClassifier::defaultNoisyNames(), {"/Applications"});
  EXPECT_EQ(RegionClassifier::defaultNoisyNames().size(), 14u);
  // Home and all below it is user unless a noisy folder lies on the way; /Applications is user as
  // an extra folder; caches stays user while Caches turns noisy; repeated and trailing slashes are
  // ignored.
  const std::pair<const char*, SearchRegion> paths[] = {
      {"/", SearchRegion::rest},
      {"/Users/u", SearchRegion::user},
      {"/Users/u/Documents", SearchRegion::user},
      {"/Users/u/Library/Mail", SearchRegion::noisy},
      {"/Users/u/src/node_modules/x", SearchRegion::noisy},
      {"/Applications/Tool.app", SearchRegion::user},
      {"/opt/x", SearchRegion::rest},
      {"/Users/u/caches", SearchRegion::user},
      {"/Users/u/Caches/Applications", SearchRegion::noisy},
      {"//Users//u/", SearchRegion::user},
  };
  for (const auto& [path, region] : paths) EXPECT_EQ(classifier.region(path), region) << path;

  // The three-argument form sorts one folder from its name and its parent's region: a noisy parent
  // keeps it noisy, a noisy name or Library directly in home makes it noisy, and reaching home or
  // an extra user folder makes it user.
  EXPECT_EQ(classifier.region("/x/y", "y", SearchRegion::noisy), SearchRegion::noisy);
  EXPECT_EQ(classifier.region("/x/.git", ".git", SearchRegion::user), SearchRegion::noisy);
  EXPECT_EQ(classifier.region("/Users/u/Library", "Library", SearchRegion::user), SearchRegion::noisy);
  EXPECT_EQ(classifier.region("/Users/u", "u", SearchRegion::rest), SearchRegion::user);
  EXPECT_EQ(classifier.region("/Applications", "Applications", SearchRegion::rest), SearchRegion::user);
  EXPECT_EQ(classifier.region("/opt", "opt", SearchRegion::rest), SearchRegion::rest);
}

TEST(RegionClassifierTests, ComparesCanonicallyEquivalentSpellings) {
  // Home spelled with a precomposed é, folders reported decomposed.
  const RegionClassifier classifier("/home/ren\xC3\xA9", {"caf\xC3\xA9"}, {});
  // Precomposed and decomposed é compare equal, both for the home path and for noisy names.
  EXPECT_EQ(classifier.region("/home/rene\xCC\x81/x"), SearchRegion::user);
  EXPECT_EQ(classifier.region("/a/cafe\xCC\x81", "cafe\xCC\x81", SearchRegion::rest), SearchRegion::noisy);
}

}  // namespace
}  // namespace pommelbox
