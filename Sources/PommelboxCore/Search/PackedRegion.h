#pragma once
// One region's entries as the index holds them in memory. The folded names
// stay exactly as a RegionStore packs them, since queries scan those bytes;
// the per-entry fields shrink to what their usual shape needs:
// - name starts are found from the 0 separators, with one mark every
//   kMarkStride entries to jump close to an entry;
// - parents are kept as runs, since a folder's entries are added together;
// - directory flags are bits;
// - an on-disk name that differs from its folded form only in ASCII case is
//   kept as one bit per byte saying which letters were upper case.
// A store that does not have one of these shapes (edited by hand, or read
// from a damaged file) keeps that array as it came, so `store()` always
// gives back exactly the store the region was made from.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "PommelboxCore/Search/RegionStore.h"

namespace pommelbox {

class PackedRegion {
 public:
  static constexpr std::size_t kMarkStride = 32;

  explicit PackedRegion(RegionStore store);

  int count() const { return static_cast<int>(count_); }
  const std::vector<std::uint8_t>& names() const { return names_; }

  // Offsets [first, second) of the entry's folded name in `names()`.
  std::pair<std::uint32_t, std::uint32_t> nameRange(int index) const;
  std::string_view foldedName(int index) const;
  // The entry whose name holds byte `offset` of `names()`; the offset must
  // lie inside a name, not on a separator.
  int entryAt(std::size_t offset) const;

  std::uint32_t parent(int index) const;
  bool isDirectory(int index) const;
  // Appends the name as found on disk: the stored spelling when folding
  // changed it, else the folded bytes.
  void appendOnDiskName(int index, std::string& out) const;

  // The seven arrays this region was made from.
  RegionStore store() const;
  // Bytes held by the arrays (capacity, not just size).
  std::size_t memoryFootprint() const;

 private:
  static constexpr std::uint32_t kCaseMask = 0x80000000u;

  std::uint32_t derivedStart(std::size_t index) const;
  bool findOriginal(int index, std::size_t& k) const;
  std::pair<std::uint32_t, std::uint32_t> originalRange(std::size_t k) const;

  std::vector<std::uint8_t> names_;
  std::size_t count_ = 0;
  // Either marks_ (every kMarkStride-th start, the rest found from the
  // separators) or starts_ (as given, when they do not follow the
  // separators).
  std::vector<std::uint32_t> marks_;
  std::vector<std::uint32_t> starts_;
  bool startsDerived_ = true;

  std::size_t parentCount_ = 0;
  std::vector<std::uint32_t> runFirsts_;  // first entry of each run of equal parents
  std::vector<std::uint32_t> runParents_;

  std::size_t dirCount_ = 0;
  std::vector<std::uint64_t> dirBits_;  // empty when dirBytes_ holds the flags
  std::vector<std::uint8_t> dirBytes_;
  bool dirAsBits_ = true;

  // When origPacked_, each origOffsets_ element is the record's offset in
  // origData_, with kCaseMask set for a case record (one bit per name
  // byte, low bit first); otherwise the three arrays are the store's own.
  std::vector<std::uint32_t> origIDs_;
  std::vector<std::uint32_t> origOffsets_;
  std::vector<std::uint8_t> origData_;
  bool origPacked_ = false;
};

}  // namespace pommelbox
