#pragma once
// The three ranks of the file-name index and the packed 32-bit reference to
// an entry or a root.

#include <array>
#include <cstdint>
#include <optional>

namespace pommelbox {

// Queries visit the regions in raw-value order, so `user` hits come first.
enum class SearchRegion : int { user = 0, rest = 1, noisy = 2 };

inline constexpr std::array<SearchRegion, 3> kAllSearchRegions = {SearchRegion::user, SearchRegion::rest,
                                                                  SearchRegion::noisy};

constexpr int rawValue(SearchRegion region) { return static_cast<int>(region); }
constexpr std::optional<SearchRegion> searchRegion(long long raw) {
  if (raw < 0 || raw > 2) return std::nullopt;
  return static_cast<SearchRegion>(raw);
}

// Bits 31-30 hold the region (3 marks a root), bits 29-0 the entry's index in
// its region's store or the root's position in the index's roots.
namespace entry_id {

inline constexpr std::uint32_t kIndexMask = 0x3fffffff;
inline constexpr std::uint32_t kRootMark = 0xc0000000;
inline constexpr std::uint32_t kMaxIndex = kIndexMask;  // 2^30 - 1

[[noreturn]] void fatal(const char* what);

// A region outside 0...3 or an index of 2^30 or more would spill into the
// other field, so both are refused outright.
inline std::uint32_t pack(long long region, std::uint32_t index) {
  if (region < 0 || region > 3) fatal("EntryID region out of range");
  if (index > kMaxIndex) fatal("EntryID index out of range");
  return static_cast<std::uint32_t>(region) << 30 | index;
}
inline std::uint32_t root(long long rootIndex) {
  if (rootIndex < 0 || rootIndex > static_cast<long long>(kMaxIndex)) fatal("EntryID root out of range");
  return static_cast<std::uint32_t>(rootIndex) | kRootMark;
}
inline int region(std::uint32_t id) { return static_cast<int>(id >> 30); }
inline int index(std::uint32_t id) { return static_cast<int>(id & kIndexMask); }
inline int rootIndex(std::uint32_t id) { return static_cast<int>(id & kIndexMask); }
inline bool isRoot(std::uint32_t id) { return id >= kRootMark; }

}  // namespace entry_id
}  // namespace pommelbox
