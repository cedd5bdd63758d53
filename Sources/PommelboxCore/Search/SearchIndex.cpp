#include "PommelboxCore/Search/SearchIndex.h"

#include <cstdio>
#include <cstdlib>

#include "Platform/Foundation/Unicode.h"
#include "PommelboxCore/Search/SearchRegion.h"

namespace pommelbox {

namespace entry_id {
void fatal(const char* what) {
  std::fprintf(stderr, "search index: %s\n", what);
  std::abort();
}
}  // namespace entry_id

std::string decodeLossy(std::string_view bytes) {
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) & 0x80) {
      if (platform::unicode::isValidUtf8(bytes)) return std::string(bytes);
      return platform::unicode::fromUtf32(platform::unicode::toUtf32(bytes));
    }
  }
  return std::string(bytes);
}

SearchIndex::SearchIndex(std::vector<std::string> roots, std::array<RegionStore, 3> regions)
    : roots_(std::move(roots)), regions_(std::move(regions)) {}

void SearchIndex::check(int region, int index) const {
  if (region < 0 || region > 2) entry_id::fatal("region out of range");
  if (index < 0 || index >= regions_[static_cast<std::size_t>(region)].count()) entry_id::fatal("index out of range");
}

const RegionStore& SearchIndex::region(int region) const {
  if (region < 0 || region > 2) entry_id::fatal("region out of range");
  return regions_[static_cast<std::size_t>(region)];
}

long long SearchIndex::count() const {
  long long total = 0;
  for (const RegionStore& store : regions_) total += store.count();
  return total;
}

std::string SearchIndex::displayName(int region, int index) const {
  check(region, index);
  const RegionStore& store = regions_[static_cast<std::size_t>(region)];
  if (auto original = store.originalName(index)) return decodeLossy(*original);
  return std::string(store.foldedName(index));
}

std::string_view SearchIndex::foldedName(int region, int index) const {
  check(region, index);
  return regions_[static_cast<std::size_t>(region)].foldedName(index);
}

bool SearchIndex::isDirectory(int region, int index) const {
  check(region, index);
  return regions_[static_cast<std::size_t>(region)].dirFlags[static_cast<std::size_t>(index)] == 1;
}

std::string SearchIndex::displayPath(int region, int index) const {
  // A valid chain visits each entry at most once, so more steps than entries
  // means a cycle; stopping there keeps a damaged index from hanging a query.
  const long long limit = count();
  std::vector<std::string> components;
  std::uint32_t parent = 0;
  for (long long steps = 0;; ++steps) {
    if (steps > limit) entry_id::fatal("parent chain does not reach a root");
    components.push_back(displayName(region, index));
    parent = regions_[static_cast<std::size_t>(region)].parents[static_cast<std::size_t>(index)];
    if (entry_id::isRoot(parent)) break;
    region = entry_id::region(parent);
    index = entry_id::index(parent);
  }
  const auto root = static_cast<std::size_t>(entry_id::rootIndex(parent));
  if (root >= roots_.size()) entry_id::fatal("root index out of range");
  std::string path = roots_[root];
  while (!path.empty() && path.back() == '/') path.pop_back();
  for (auto it = components.rbegin(); it != components.rend(); ++it) {
    path += '/';
    path += *it;
  }
  return path;
}

std::vector<IndexedEntry> SearchIndex::allEntries() const {
  std::vector<IndexedEntry> entries;
  entries.reserve(static_cast<std::size_t>(count()));
  for (int r = 0; r < 3; ++r) {
    for (int i = 0; i < regions_[static_cast<std::size_t>(r)].count(); ++i) {
      entries.push_back({displayPath(r, i), isDirectory(r, i), r});
    }
  }
  return entries;
}

std::size_t SearchIndex::memoryFootprint() const {
  std::size_t bytes = 0;
  for (const RegionStore& s : regions_) {
    bytes += s.names.capacity() + s.dirFlags.capacity() + s.origBytes.capacity() +
             4 * (s.starts.capacity() + s.parents.capacity() + s.origIDs.capacity() + s.origStarts.capacity());
  }
  return bytes;
}

}  // namespace pommelbox
