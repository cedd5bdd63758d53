#pragma once
// The entries of one search region in seven parallel arrays, with no object
// per entry: folded names packed into one byte array (each name preceded and
// followed by a 0 byte), 32-bit offsets and parents, and the on-disk spelling
// kept only for the names that folding changed.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace pommelbox {

struct RegionStore {
  std::vector<std::uint8_t> names{0};
  std::vector<std::uint32_t> starts;
  std::vector<std::uint32_t> parents;
  std::vector<std::uint8_t> dirFlags;
  std::vector<std::uint32_t> origIDs;
  std::vector<std::uint32_t> origStarts;
  std::vector<std::uint8_t> origBytes;

  // 30 index bits and 32-bit offsets bound a store.
  static constexpr std::uint64_t kMaxEntries = std::uint64_t{1} << 30;
  static constexpr std::uint64_t kMaxBytes = 0xffffffffull;

  int count() const { return static_cast<int>(starts.size()); }

  // Whether `entries` more entries with `nameBytes` more raw name bytes still
  // fit (a folded name is at most three times its raw length).
  bool canAppend(std::uint64_t entries, std::uint64_t nameBytes) const;

  // Adds one entry and answers its index. The caller checks canAppend first;
  // overflowing a store is a programming error and stops the process.
  std::uint32_t append(std::string_view name, std::uint32_t parent, bool isDir);

  // Offsets [first, second) of the entry's folded name in `names`.
  std::pair<std::uint32_t, std::uint32_t> nameRange(int index) const;
  std::string_view foldedName(int index) const;
  std::optional<std::string_view> originalName(int index) const;

  // Gives back the slack that growing the arrays left behind.
  void shrinkToFit();

  bool operator==(const RegionStore&) const = default;
};

}  // namespace pommelbox
