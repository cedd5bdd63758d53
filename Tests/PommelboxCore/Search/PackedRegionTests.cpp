/*
 * Tests PackedRegion, a compact form of a RegionStore. For every entry it must give the same name
 * range, parent, directory flag and on-disk name as the store, and map each name byte to the entry
 * that owns it. It must use less memory, and store() must give back the original store unchanged,
 * even for stores no sequence of appends produces. Lookups outside the arrays end the process.
 */
#include "PommelboxCore/Search/PackedRegion.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "PommelboxCore/Search/SearchRegion.h"

namespace pommelbox {
namespace {

// More entries than one mark spans, names of every kind: plain, upper case
// letters, non-ASCII, invalid UTF-8, composed by folding, one byte, and
// folders of several sizes so that parents form runs of different lengths.
RegionStore sampleStore() {
  // Besides the root there are 3 * kMarkStride + 5 entries, so lookups cross several marks and end
  // in a partial one.
  RegionStore store;
  // A literal split in two ends an escape before a letter: "\xFFA" would be one byte.
  // NOLINTBEGIN(bugprone-suspicious-missing-comma)
  const std::vector<std::string> stems = {"readme",
                                          "README.md",
                                          "Makefile",
                                          "caf\xC3\xA9",
                                          "CAF\xC3\x89",
                                          "a\xCC\x88rger",
                                          "\xFF"
                                          "A",
                                          "x",
                                          "MiXeD.Tx",
                                          "\xED\x95\x9C",
                                          "ABCDEFGHIJKLMNOPQ"};
  // NOLINTEND(bugprone-suspicious-missing-comma)
  store.append("root", entry_id::root(0), true);
  std::uint32_t parent = 0;
  for (int i = 0; i < 3 * static_cast<int>(PackedRegion::kMarkStride) + 5; ++i) {
    // Every seventh entry the parent moves to the latest entry, so siblings come in runs of seven.
    // Entries with i % 5 == 0 are folders.
    if (i % 7 == 0) parent = static_cast<std::uint32_t>(store.count() - 1);
    // The index suffix makes every name unique.
    store.append(stems[static_cast<std::size_t>(i) % stems.size()] + std::to_string(i), entry_id::pack(0, parent),
                 i % 5 == 0);
  }
  return store;
}

TEST(PackedRegionTests, AnswersEveryEntryAsTheStoreDoes) {
  const RegionStore store = sampleStore();
  const PackedRegion packed(store);
  ASSERT_EQ(packed.count(), store.count());
  EXPECT_EQ(packed.names(), store.names);
  for (int i = 0; i < store.count(); ++i) {
    SCOPED_TRACE(i);
    const auto index = static_cast<std::size_t>(i);
    EXPECT_EQ(packed.nameRange(i), store.nameRange(i));
    EXPECT_EQ(packed.parent(i), store.parents[index]);
    EXPECT_EQ(packed.isDirectory(i), store.dirFlags[index] == 1);
    std::string onDisk;
    packed.appendOnDiskName(i, onDisk);
    // Entries with an original spelling give that spelling back; the rest give their folded name.
    EXPECT_EQ(onDisk, store.originalName(i).value_or(store.foldedName(i)));
    const auto [from, to] = store.nameRange(i);
    // Every byte of a name maps back to its own entry.
    for (std::uint32_t at = from; at < to; ++at) ASSERT_EQ(packed.entryAt(at), i) << at;
  }
  EXPECT_EQ(packed.store(), store);
}

TEST(PackedRegionTests, TakesLessThanTheStoreItCameFrom) {
  const RegionStore store = sampleStore();
  // Byte arrays count one byte per element and the other arrays four.
  const std::size_t storeBytes =
      store.names.size() + store.dirFlags.size() + store.origBytes.size() +
      4 * (store.starts.size() + store.parents.size() + store.origIDs.size() + store.origStarts.size());
  // The packed form must still fit after the bound subtracts the whole starts array.
  EXPECT_LT(PackedRegion(store).memoryFootprint(), storeBytes - 4 * store.starts.size());
}

// Stores that no append makes still come back byte for byte: a snapshot is
// written from the index, and a damaged store must stay damaged so that the
// reader refuses it.
TEST(PackedRegionTests, GivesBackIrregularStoresUnchanged) {
  using Edit = std::function<void(RegionStore&)>;
  // Each edit damages or reshapes the sample store, and the packed copy must reproduce the edited
  // store exactly.
  const std::pair<const char*, Edit> edits[] = {
      {"nothing", [](RegionStore&) {}},
      {"empty", [](RegionStore& s) { s = RegionStore{}; }},
      {"names not starting with 0", [](RegionStore& s) { s.names[0] = 'x'; }},
      {"names not ending with 0", [](RegionStore& s) { s.names.back() = 'x'; }},
      {"0 inside a name", [](RegionStore& s) { s.names[s.starts[3] + 1] = 0; }},
      {"starts not increasing", [](RegionStore& s) { s.starts[1] = s.starts[0]; }},
      {"starts past the names", [](RegionStore& s) { s.starts.back() = 1u << 20; }},
      {"one start missing", [](RegionStore& s) { s.starts.pop_back(); }},
      {"dirFlag 2", [](RegionStore& s) { s.dirFlags[4] = 2; }},
      {"dirFlags count differs", [](RegionStore& s) { s.dirFlags.pop_back(); }},
      {"parents count differs", [](RegionStore& s) { s.parents.pop_back(); }},
      {"every parent different",
       [](RegionStore& s) {
         // A distinct parent for every entry leaves no runs to compress.
         for (std::size_t i = 0; i < s.parents.size(); ++i) s.parents[i] = static_cast<std::uint32_t>(i);
       }},
      {"origIDs not ascending",
       [](RegionStore& s) {
         s.origIDs = {1, 1};
         s.origStarts = {0, 1};
       }},
      {"origStarts falling",
       [](RegionStore& s) {
         s.origIDs = {1, 2};
         s.origStarts = {3, 1};
       }},
      {"origStarts past the bytes", [](RegionStore& s) { s.origStarts.back() = 1u << 20; }},
      {"origStarts not from 0", [](RegionStore& s) { s.origStarts[0] = 1; }},
      {"origIDs past the entries", [](RegionStore& s) { s.origIDs.back() = 1u << 20; }},
      {"original equal to the folded name",
       [](RegionStore& s) {
         // The store would never record an original identical to its folded name, or one of
         // another length, yet both must survive.
         const std::string_view folded = s.foldedName(1);
         s.origIDs = {1};
         s.origStarts = {0};
         s.origBytes.assign(folded.begin(), folded.end());
       }},
      {"original of another length",
       [](RegionStore& s) {
         s.origIDs = {1};
         s.origStarts = {0};
         s.origBytes = {'Q'};
       }},
  };
  for (const auto& [what, edit] : edits) {
    RegionStore store = sampleStore();
    edit(store);
    EXPECT_EQ(PackedRegion(store).store(), store) << what;
  }
}

TEST(PackedRegionDeathTests, EntriesOutsideTheArraysStopTheProcess) {
  RegionStore store = sampleStore();
  // Shortening parents and dirFlags leaves the last entry with a name but with no parent or flag.
  store.parents.pop_back();
  store.dirFlags.pop_back();
  const PackedRegion packed(store);
  const int last = packed.count() - 1;
  EXPECT_DEATH(packed.parent(last), "parent index out of range");
  EXPECT_DEATH(packed.isDirectory(last), "directory flag out of range");
  // One past the last entry, even the name lookup stops the process.
  EXPECT_DEATH(packed.nameRange(last + 1), "index out of range");
}

}  // namespace
}  // namespace pommelbox
