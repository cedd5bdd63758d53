/*
 * Holds one region's stored entries in compact form and gives them back unchanged through store().
 * Name starts that sit just after each 0 separator are dropped: only every kMarkStride-th start is
 * kept as a mark, and the rest are found by counting zeros. Parents become runs of equal values,
 * and directory flags become bits when all are 0 or 1. Original-case names that differ from the
 * folded name only in ASCII letter case become a bitmap of upper-case positions. Each accessor
 * reads whichever form the constructor chose.
 */
#include "PommelboxCore/Search/PackedRegion.h"

#include <algorithm>
#include <cstring>

#include "PommelboxCore/Search/NameBytesScan.h"
#include "PommelboxCore/Search/SearchRegion.h"

namespace pommelbox {
namespace {

bool isUpper(std::uint8_t c) { return c >= 'A' && c <= 'Z'; }

// Whether `original` is `folded` with some ASCII letters in upper case.
bool differsOnlyInCase(std::string_view original, std::string_view folded) {
  if (original.size() != folded.size()) return false;
  for (std::size_t j = 0; j < original.size(); ++j) {
    const auto o = static_cast<std::uint8_t>(original[j]);
    const auto f = static_cast<std::uint8_t>(folded[j]);
    if (f != o && !(isUpper(o) && f == (o | 0x20))) return false;
  }
  return true;
}

}  // namespace

PackedRegion::PackedRegion(RegionStore store) : names_(std::move(store.names)), count_(store.starts.size()) {
  // Starts follow the separators when entry i begins right after the i-th
  // 0 byte, for every entry and every 0 byte.
  {
    // Walks each 0 byte with memchr and compares the position after it with starts[k]; a separator
    // at the very end of names_ starts nothing. For example, names "\0a\0bc\0" with starts {1,3}
    // match at 1 and 3, and the final 0 ends the walk.
    const std::uint8_t* bytes = names_.data();
    const std::size_t n = names_.size();
    std::size_t k = 0;
    std::size_t at = 0;
    bool derived = true;
    while (at < n) {
      const void* zero = std::memchr(bytes + at, 0, n - at);
      if (zero == nullptr) break;
      const std::size_t next = static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - bytes) + 1;
      if (next >= n) break;
      // A start out of step, or more separators than entries, keeps the explicit starts_ table.
      if (k >= count_ || store.starts[k] != next) {
        derived = false;
        break;
      }
      ++k;
      at = next;
    }
    // Derivation also requires that every entry was matched, so fewer separators than starts fall
    // back as well.
    startsDerived_ = derived && k == count_;
    if (startsDerived_) {
      // Only every kMarkStride-th start is kept; derivedStart() finds the others by counting zeros
      // from the nearest mark.
      for (std::size_t i = 0; i < count_; i += kMarkStride) marks_.push_back(store.starts[i]);
      marks_.shrink_to_fit();
    } else {
      starts_ = std::move(store.starts);
    }
  }

  parentCount_ = store.parents.size();
  for (std::size_t i = 0; i < parentCount_; ++i) {
    // Consecutive equal parents collapse into one run: parents {5,5,5,9,9} give runFirsts {0,3}
    // and runParents {5,9}.
    if (i == 0 || store.parents[i] != runParents_.back()) {
      runFirsts_.push_back(static_cast<std::uint32_t>(i));
      runParents_.push_back(store.parents[i]);
    }
  }
  runFirsts_.shrink_to_fit();
  runParents_.shrink_to_fit();

  dirCount_ = store.dirFlags.size();
  // Any flag other than 0 or 1 keeps the byte array, since bits could not give such a value back
  // in store().
  dirAsBits_ = std::all_of(store.dirFlags.begin(), store.dirFlags.end(), [](std::uint8_t f) { return f <= 1; });
  if (dirAsBits_) {
    dirBits_.assign((dirCount_ + 63) / 64, 0);
    for (std::size_t i = 0; i < dirCount_; ++i) {
      if (store.dirFlags[i] == 1) dirBits_[i / 64] |= std::uint64_t{1} << (i % 64);
    }
  } else {
    dirBytes_ = std::move(store.dirFlags);
  }

  // Case records need each name's folded bytes and records that tile
  // origBytes in order, so that the store can be given back byte for byte.
  const std::vector<std::uint32_t>& ids = store.origIDs;
  const std::vector<std::uint32_t>& offsets = store.origStarts;
  const std::vector<std::uint8_t>& raw = store.origBytes;
  // Packing requires derived starts, one offset per id, data too small for any offset to reach the
  // case bit, and a first offset of 0.
  bool packable =
      startsDerived_ && ids.size() == offsets.size() && raw.size() < kCaseMask && (ids.empty() || offsets.front() == 0);
  for (std::size_t k = 0; packable && k < ids.size(); ++k) {
    // Ids must strictly increase and stay below count_, and offsets must not decrease, so each
    // record is the slice up to the next offset.
    if (ids[k] >= count_ || (k > 0 && (ids[k] <= ids[k - 1] || offsets[k] < offsets[k - 1]))) packable = false;
  }
  if (packable && !offsets.empty() && offsets.back() > raw.size()) packable = false;
  if (!packable) {
    origIDs_ = std::move(store.origIDs);
    origOffsets_ = std::move(store.origStarts);
    origData_ = std::move(store.origBytes);
    return;
  }
  origPacked_ = true;
  origIDs_ = std::move(store.origIDs);
  origOffsets_.reserve(origIDs_.size());
  for (std::size_t k = 0; k < origIDs_.size(); ++k) {
    // The last record runs to the end of origBytes.
    const std::size_t to = k + 1 < offsets.size() ? offsets[k + 1] : raw.size();
    const std::string_view original(reinterpret_cast<const char*>(raw.data()) + offsets[k], to - offsets[k]);
    const std::string_view folded = foldedName(static_cast<int>(origIDs_[k]));
    const auto at = static_cast<std::uint32_t>(origData_.size());
    // A case-only record stores ceil(size/8) bitmap bytes instead of the name, so an 11-byte name
    // takes 2 bytes; its offset carries kCaseMask to mark this.
    if (differsOnlyInCase(original, folded)) {
      origOffsets_.push_back(at | kCaseMask);
      origData_.resize(origData_.size() + (original.size() + 7) / 8, 0);
      for (std::size_t j = 0; j < original.size(); ++j) {
        if (isUpper(static_cast<std::uint8_t>(original[j])))
          origData_[at + j / 8] |= static_cast<std::uint8_t>(1 << (j % 8));
      }
    } else {
      origOffsets_.push_back(at);
      origData_.insert(origData_.end(), original.begin(), original.end());
    }
  }
  origData_.shrink_to_fit();
}

std::uint32_t PackedRegion::derivedStart(std::size_t index) const {
  // Starts at the mark for index / kMarkStride and skips index % kMarkStride separators from
  // there.
  const std::uint8_t* mark = names_.data() + marks_[index / kMarkStride];
  const std::size_t skip = index % kMarkStride;
  if (skip == 0) return static_cast<std::uint32_t>(mark - names_.data());
  return static_cast<std::uint32_t>(name_bytes_scan::afterZeros(mark, names_.data() + names_.size(), skip) -
                                    names_.data());
}

std::pair<std::uint32_t, std::uint32_t> PackedRegion::nameRange(int index) const {
  const auto i = static_cast<std::size_t>(index);
  if (index < 0 || i >= count_) entry_id::fatal("index out of range");
  if (!startsDerived_) {
    const std::uint32_t end = i + 1 < count_ ? starts_[i + 1] : static_cast<std::uint32_t>(names_.size());
    // The range ends one before the next start, which leaves the 0 separator out of the slice.
    return {starts_[i], end - 1};
  }
  // In the derived form the name ends at the next 0 byte after the derived start.
  const std::uint32_t from = derivedStart(i);
  const void* zero = std::memchr(names_.data() + from, 0, names_.size() - from);
  const std::size_t end =
      zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - names_.data()) + 1 : names_.size();
  return {from, static_cast<std::uint32_t>(end - 1)};
}

std::string_view PackedRegion::foldedName(int index) const {
  const auto [from, to] = nameRange(index);
  return {reinterpret_cast<const char*>(names_.data()) + from, to - from};
}

int PackedRegion::entryAt(std::size_t offset) const {
  if (count_ == 0) entry_id::fatal("index out of range");
  if (!startsDerived_) {
    // upper_bound followed by one step back gives the entry with the last start at or below
    // offset; an offset before the first start maps to entry 0.
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), static_cast<std::uint32_t>(offset));
    return it == starts_.begin() ? 0 : static_cast<int>(it - starts_.begin()) - 1;
  }
  const auto it = std::upper_bound(marks_.begin(), marks_.end(), static_cast<std::uint32_t>(offset));
  const std::size_t mark = it == marks_.begin() ? 0 : static_cast<std::size_t>(it - marks_.begin()) - 1;
  // Counts the separators between the mark and the offset to step forward from the mark's entry,
  // capping the result at the last entry.
  const std::size_t zeros = name_bytes_scan::countZeros(names_.data() + marks_[mark], names_.data() + offset);
  return static_cast<int>(std::min(mark * kMarkStride + zeros, count_ - 1));
}

std::uint32_t PackedRegion::parent(int index) const {
  const auto i = static_cast<std::uint32_t>(index);
  if (index < 0 || i >= parentCount_) entry_id::fatal("parent index out of range");
  // The run holding the index is the last one whose first position is at or below it;
  // runFirsts_[0] is 0, so the step back stays inside the table.
  const auto it = std::upper_bound(runFirsts_.begin(), runFirsts_.end(), i);
  return runParents_[static_cast<std::size_t>(it - runFirsts_.begin()) - 1];
}

bool PackedRegion::isDirectory(int index) const {
  const auto i = static_cast<std::size_t>(index);
  if (index < 0 || i >= dirCount_) entry_id::fatal("directory flag out of range");
  if (!dirAsBits_) return dirBytes_[i] == 1;
  return (dirBits_[i / 64] >> (i % 64) & 1) != 0;
}

bool PackedRegion::findOriginal(int index, std::size_t& k) const {
  // An entry without an original-case record is shown by its folded name.
  const auto it = std::lower_bound(origIDs_.begin(), origIDs_.end(), static_cast<std::uint32_t>(index));
  if (it == origIDs_.end() || *it != static_cast<std::uint32_t>(index)) return false;
  k = static_cast<std::size_t>(it - origIDs_.begin());
  return true;
}

std::pair<std::uint32_t, std::uint32_t> PackedRegion::originalRange(std::size_t k) const {
  // In the packed form the case bit is masked off, so offsets read as plain byte positions.
  const std::uint32_t mask = origPacked_ ? ~kCaseMask : ~0u;
  const auto size = static_cast<std::uint32_t>(origData_.size());
  std::uint32_t to = k + 1 < origOffsets_.size() ? origOffsets_[k + 1] & mask : size;
  // Offsets from a damaged store are kept as they came; a slice never
  // leaves the bytes.
  if (k >= origOffsets_.size()) return {size, size};
  to = std::min(to, size);
  return {std::min(origOffsets_[k] & mask, to), to};
}

void PackedRegion::appendOnDiskName(int index, std::string& out) const {
  std::size_t k = 0;
  if (!findOriginal(index, k)) {
    out += foldedName(index);
    return;
  }
  const auto [from, to] = originalRange(k);
  // Unpacked stores, and records without the case bit, hold the name bytes verbatim.
  if (!origPacked_ || (origOffsets_[k] & kCaseMask) == 0) {
    out.append(reinterpret_cast<const char*>(origData_.data()) + from, to - from);
    return;
  }
  const std::string_view folded = foldedName(index);
  const std::size_t at = out.size();
  out += folded;
  for (std::size_t j = 0; j < folded.size(); ++j) {
    // Each set bit j turns byte j of the folded name back to upper case by clearing 0x20: folded
    // "readme" with bits 0 and 1 gives "REadme".
    if (origData_[from + j / 8] >> (j % 8) & 1) out[at + j] = static_cast<char>(out[at + j] & ~0x20);
  }
}

RegionStore PackedRegion::store() const {
  RegionStore s;
  s.names = names_;
  if (startsDerived_) {
    s.starts.reserve(count_);
    for (std::size_t i = 0; i < count_; ++i) {
      // Rebuilds starts entry by entry: each stride boundary takes its mark, and every other start
      // is one past the 0 byte that follows the previous start.
      if (i % kMarkStride == 0) {
        s.starts.push_back(marks_[i / kMarkStride]);
        continue;
      }
      const std::uint32_t previous = s.starts.back();
      const void* zero = std::memchr(names_.data() + previous, 0, names_.size() - previous);
      s.starts.push_back(static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(zero) - names_.data()) + 1);
    }
  } else {
    s.starts = starts_;
  }
  s.parents.reserve(parentCount_);
  for (std::size_t r = 0; r < runFirsts_.size(); ++r) {
    const std::size_t end = r + 1 < runFirsts_.size() ? runFirsts_[r + 1] : parentCount_;
    // Each run expands back into runFirsts_[r+1] - runFirsts_[r] copies of its parent, the last
    // run reaching parentCount_.
    s.parents.insert(s.parents.end(), end - runFirsts_[r], runParents_[r]);
  }
  if (dirAsBits_) {
    s.dirFlags.reserve(dirCount_);
    for (std::size_t i = 0; i < dirCount_; ++i) s.dirFlags.push_back(isDirectory(static_cast<int>(i)) ? 1 : 0);
  } else {
    s.dirFlags = dirBytes_;
  }
  s.origIDs = origIDs_;
  if (!origPacked_) {
    s.origStarts = origOffsets_;
    s.origBytes = origData_;
    return s;
  }
  std::string name;
  // Packed records are expanded back to their on-disk bytes, so the offsets tile origBytes again.
  for (std::size_t k = 0; k < origIDs_.size(); ++k) {
    s.origStarts.push_back(static_cast<std::uint32_t>(s.origBytes.size()));
    name.clear();
    appendOnDiskName(static_cast<int>(origIDs_[k]), name);
    s.origBytes.insert(s.origBytes.end(), name.begin(), name.end());
  }
  return s;
}

std::size_t PackedRegion::memoryFootprint() const {
  // Counts capacities rather than sizes: 8 bytes per bit word, and 4 per element of the other
  // tables.
  return names_.capacity() + dirBytes_.capacity() + origData_.capacity() + 8 * dirBits_.capacity() +
         4 * (marks_.capacity() + starts_.capacity() + runFirsts_.capacity() + runParents_.capacity() +
              origIDs_.capacity() + origOffsets_.capacity());
}

}  // namespace pommelbox
