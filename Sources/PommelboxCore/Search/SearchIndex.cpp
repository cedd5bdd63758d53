/*
 * Reads entries out of three packed regions and rebuilds names and paths from parent links. Entry
 * ids pack the region into the top two bits and the index into the low 30 bits, with region 3
 * marking a root. chain follows those links up to a root, checking every hop. The path builders
 * then join names from the root downward. A root's text comes from roots_ or foldedRoots_, which
 * the constructor fills in matching order.
 */
#include "PommelboxCore/Search/SearchIndex.h"

#include <cstdio>
#include <cstdlib>

#include "Platform/Foundation/Unicode.h"
#include "PommelboxCore/Search/NameNormalizer.h"
#include "PommelboxCore/Search/SearchRegion.h"

namespace pommelbox {

namespace entry_id {
void fatal(const char* what) {
  // Any out-of-range id or damaged link ends the process rather than returning a value.
  std::fprintf(stderr, "search index: %s\n", what);
  std::abort();
}
}  // namespace entry_id

std::string decodeLossy(std::string_view bytes) {
  for (char c : bytes) {
    // Only text with a non-ASCII byte can be invalid UTF-8; pure ASCII is copied as is.
    if (static_cast<unsigned char>(c) & 0x80) return platform::unicode::repairedUtf8(bytes);
  }
  return std::string(bytes);
}

namespace {
// decodeLossy appended in place: most names are ASCII and need no copy.
void appendLossy(std::string& out, std::string_view bytes) {
  if (platform::unicode::isAscii(bytes)) {
    out += bytes;
  } else {
    out += platform::unicode::repairedUtf8(bytes);
  }
}
}  // namespace

SearchIndex::SearchIndex(std::vector<std::string> roots, std::array<RegionStore, 3> regions)
    : roots_(std::move(roots)),
      regions_{PackedRegion(std::move(regions[0])), PackedRegion(std::move(regions[1])),
               PackedRegion(std::move(regions[2]))} {
  for (const std::string& r : roots_) {
    // Trailing slashes are dropped so joining with "/" never doubles one. A root of "/" becomes
    // empty, so its children come out as "/name".
    std::string folded = name_normalizer::foldedText(r);
    while (!folded.empty() && folded.back() == '/') folded.pop_back();
    foldedRoots_.push_back(std::move(folded));
  }
}

void SearchIndex::check(int region, int index) const {
  if (region < 0 || region > 2) entry_id::fatal("region out of range");
  // Indices are checked against the packed region's own count.
  if (index < 0 || index >= regions_[static_cast<std::size_t>(region)].count()) entry_id::fatal("index out of range");
}

const PackedRegion& SearchIndex::packedRegion(int region) const {
  if (region < 0 || region > 2) entry_id::fatal("region out of range");
  return regions_[static_cast<std::size_t>(region)];
}

// Each call rebuilds a full copy of the region's store from the packed form.
RegionStore SearchIndex::region(int region) const { return packedRegion(region).store(); }

std::array<RegionStore, 3> SearchIndex::regions() const {
  return {regions_[0].store(), regions_[1].store(), regions_[2].store()};
}

long long SearchIndex::count() const {
  long long total = 0;
  for (const PackedRegion& packed : regions_) total += packed.count();
  return total;
}

std::string SearchIndex::displayName(int region, int index) const {
  check(region, index);
  // Folded names are valid UTF-8 when built here, but a loaded snapshot's
  // name bytes are not checked, so both kinds are decoded.
  std::string name;
  regions_[static_cast<std::size_t>(region)].appendOnDiskName(index, name);
  return decodeLossy(name);
}

std::string_view SearchIndex::foldedName(int region, int index) const {
  check(region, index);
  return regions_[static_cast<std::size_t>(region)].foldedName(index);
}

bool SearchIndex::isDirectory(int region, int index) const {
  check(region, index);
  return regions_[static_cast<std::size_t>(region)].isDirectory(index);
}

std::uint32_t SearchIndex::chain(int region, int index, std::vector<std::uint32_t>& ids) const {
  // A valid chain visits each entry at most once, so more steps than entries
  // means a cycle; stopping there keeps a damaged index from hanging a query.
  const long long limit = count();
  // Steps are counted per hop. A chain longer than the total entry count must revisit some entry,
  // so it can only be a cycle.
  for (long long steps = 0;; ++steps) {
    if (steps > limit) entry_id::fatal("parent chain does not reach a root");
    // Each hop is packed with the same layout as entry_id, region shifted above the 30-bit index.
    ids.push_back(static_cast<std::uint32_t>(region) << 30 | static_cast<std::uint32_t>(index));
    const std::uint32_t parent = parentID(region, index);
    // Because of this return, the root id is never added to `ids`.
    if (entry_id::isRoot(parent)) return parent;
    region = entry_id::region(parent);
    index = entry_id::index(parent);
  }
}

std::uint32_t SearchIndex::parentID(int region, int index) const {
  check(region, index);
  const std::uint32_t parent = regions_[static_cast<std::size_t>(region)].parent(index);
  // The parent must name an existing entry or one of roots_.
  if (!entry_id::isRoot(parent)) {
    check(entry_id::region(parent), entry_id::index(parent));
  } else if (static_cast<std::size_t>(entry_id::rootIndex(parent)) >= roots_.size()) {
    entry_id::fatal("root index out of range");
  }
  return parent;
}

std::string_view SearchIndex::foldedText(std::uint32_t id) const {
  if (!entry_id::isRoot(id)) return foldedName(entry_id::region(id), entry_id::index(id));
  const auto root = static_cast<std::size_t>(entry_id::rootIndex(id));
  if (root >= foldedRoots_.size()) entry_id::fatal("root index out of range");
  return foldedRoots_[root];
}

std::string SearchIndex::displayPath(int region, int index) const {
  // The buffers are per thread, so concurrent readers of the shared index never touch each other's
  // scratch space, and repeated calls on one thread reuse the capacity.
  thread_local std::vector<std::uint32_t> ids;
  ids.clear();
  const std::uint32_t root = chain(region, index, ids);
  std::string path = roots_[static_cast<std::size_t>(entry_id::rootIndex(root))];
  while (!path.empty() && path.back() == '/') path.pop_back();
  thread_local std::string name;
  // `ids` is nearest first, so reverse order builds from the root down. With root "/Users/x/" and
  // entry "b" in "a", ids is [b, a] and the path is "/Users/x/a/b".
  for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
    name.clear();
    regions_[static_cast<std::size_t>(entry_id::region(*it))].appendOnDiskName(entry_id::index(*it), name);
    path += '/';
    appendLossy(path, name);
  }
  return path;
}

void SearchIndex::appendFoldedPath(int region, int index, std::string& out) const {
  thread_local std::vector<std::uint32_t> ids;
  ids.clear();
  const std::uint32_t root = chain(region, index, ids);
  // Appends to whatever `out` already holds; the caller clears it if needed.
  out += foldedRoots_[static_cast<std::size_t>(entry_id::rootIndex(root))];
  for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
    out += '/';
    out += regions_[static_cast<std::size_t>(entry_id::region(*it))].foldedName(entry_id::index(*it));
  }
}

std::vector<IndexedEntry> SearchIndex::allEntries() const {
  std::vector<IndexedEntry> entries;
  entries.reserve(static_cast<std::size_t>(count()));
  for (int r = 0; r < 3; ++r) {
    for (int i = 0; i < regions_[static_cast<std::size_t>(r)].count(); ++i) {
      // Each entry's full path is rebuilt here, in region order and then by index.
      entries.push_back({displayPath(r, i), isDirectory(r, i), r});
    }
  }
  return entries;
}

std::size_t SearchIndex::memoryFootprint() const {
  std::size_t bytes = 0;
  for (const PackedRegion& packed : regions_) bytes += packed.memoryFootprint();
  return bytes;
}

}  // namespace pommelbox
