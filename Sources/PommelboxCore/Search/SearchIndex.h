#pragma once
// An immutable file-name index: the walked roots and one packed region per
// region. Paths are not stored; they are rebuilt from parent links for the
// entries a query returns. Built once, then shared read-only by any number
// of threads.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "PommelboxCore/Search/PackedRegion.h"
#include "PommelboxCore/Search/RegionStore.h"

namespace pommelbox {

struct IndexedEntry {
  std::string path;
  bool isDirectory = false;
  int region = 0;
  bool operator==(const IndexedEntry&) const = default;
};

class SearchIndex {
 public:
  SearchIndex(std::vector<std::string> roots, std::array<RegionStore, 3> regions);

  const std::vector<std::string>& roots() const { return roots_; }
  // The stores the index was made from, rebuilt from the packed form: a
  // copy of the whole region, for saving and inspecting.
  std::array<RegionStore, 3> regions() const;
  RegionStore region(int region) const;
  // What queries read.
  const PackedRegion& packedRegion(int region) const;

  long long count() const;

  std::string displayPath(int region, int index) const;
  // The display path folded as NameNormalizer folds a whole path, built from
  // the stored folded names: "/" can neither change case context nor
  // compose, so folding a path equals joining its folded components.
  void appendFoldedPath(int region, int index, std::string& out) const;
  std::string displayName(int region, int index) const;
  // The folder that holds an entry: another entry's id or a root's (see
  // entry_id), checked to lie inside the index.
  std::uint32_t parentID(int region, int index) const;
  // What an entry or a root adds to a folded path: the entry's folded name,
  // or the root's folded path without its trailing "/".
  std::string_view foldedText(std::uint32_t id) const;
  std::string_view foldedName(int region, int index) const;
  bool isDirectory(int region, int index) const;
  std::vector<IndexedEntry> allEntries() const;

  // Bytes held by the packed regions' arrays (capacity, not just size).
  std::size_t memoryFootprint() const;

 private:
  void check(int region, int index) const;
  // Entries from `index` up to its root, nearest first; answers the root.
  std::uint32_t chain(int region, int index, std::vector<std::uint32_t>& ids) const;

  std::vector<std::string> roots_;
  std::array<PackedRegion, 3> regions_;
  std::vector<std::string> foldedRoots_;  // without trailing "/"
};

// Text of bytes as UTF-8, each invalid sequence replaced by U+FFFD.
std::string decodeLossy(std::string_view bytes);

}  // namespace pommelbox
