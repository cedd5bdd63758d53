/*
 * Appends file-name entries to one region's parallel arrays and reads them back by index. The
 * recorded start offsets and the 0 bytes between names let each entry's folded name be recovered
 * without storing its length.
 */
#include "PommelboxCore/Search/RegionStore.h"

#include <algorithm>

#include "PommelboxCore/Search/NameNormalizer.h"
#include "PommelboxCore/Search/SearchRegion.h"

namespace pommelbox {

bool RegionStore::canAppend(std::uint64_t entries, std::uint64_t nameBytes) const {
  // Worst case per call: each raw byte can fold to three bytes and each entry adds one 0
  // terminator. The unfolded spelling is bounded by the raw byte count.
  return starts.size() + entries <= kMaxEntries && names.size() + 3 * nameBytes + entries <= kMaxBytes &&
         origBytes.size() + nameBytes <= kMaxBytes;
}

std::uint32_t RegionStore::append(std::string_view name, std::uint32_t parent, bool isDir) {
  if (starts.size() >= kMaxEntries || names.size() > kMaxBytes) entry_id::fatal("region store is full");
  const auto index = static_cast<std::uint32_t>(starts.size());
  // The start is taken before folding writes the name, so it points just past the previous 0 byte.
  starts.push_back(static_cast<std::uint32_t>(names.size()));
  parents.push_back(parent);
  dirFlags.push_back(isDir ? 1 : 0);
  // A true result means folding changed the name, so the on-disk spelling is kept too. Indices
  // only rise, so origIDs stays sorted for the binary search in originalName.
  if (name_normalizer::foldAppend(name, names)) {
    if (origBytes.size() > kMaxBytes) entry_id::fatal("region store is full");
    origIDs.push_back(index);
    origStarts.push_back(static_cast<std::uint32_t>(origBytes.size()));
    origBytes.insert(origBytes.end(), name.begin(), name.end());
  }
  names.push_back(0);
  return index;
}

std::pair<std::uint32_t, std::uint32_t> RegionStore::nameRange(int index) const {
  const auto i = static_cast<std::size_t>(index);
  // The next entry's start is one past this name's terminator, and the last name ends at the
  // array's final byte. With names {0,'a','b',0} and starts [1], entry 0 gives {1,3}, a two-byte
  // name.
  const std::uint32_t end = i + 1 < starts.size() ? starts[i + 1] : static_cast<std::uint32_t>(names.size());
  return {starts[i], end - 1};
}

std::string_view RegionStore::foldedName(int index) const {
  const auto [from, to] = nameRange(index);
  return {reinterpret_cast<const char*>(names.data()) + from, to - from};
}

std::optional<std::string_view> RegionStore::originalName(int index) const {
  // origIDs is sorted, so lower_bound finds the entry's spelling, if it has one, in logarithmic
  // time.
  const auto it = std::lower_bound(origIDs.begin(), origIDs.end(), static_cast<std::uint32_t>(index));
  // No stored spelling means folding left the name unchanged.
  if (it == origIDs.end() || *it != static_cast<std::uint32_t>(index)) return std::nullopt;
  const auto k = static_cast<std::size_t>(it - origIDs.begin());
  const std::uint32_t from = origStarts[k];
  // A spelling ends where the next one starts, or at the end of origBytes for the last.
  const std::uint32_t to = k + 1 < origStarts.size() ? origStarts[k + 1] : static_cast<std::uint32_t>(origBytes.size());
  return std::string_view{reinterpret_cast<const char*>(origBytes.data()) + from, to - from};
}

void RegionStore::shrinkToFit() {
  names.shrink_to_fit();
  starts.shrink_to_fit();
  parents.shrink_to_fit();
  dirFlags.shrink_to_fit();
  origIDs.shrink_to_fit();
  origStarts.shrink_to_fit();
  origBytes.shrink_to_fit();
}

}  // namespace pommelbox
