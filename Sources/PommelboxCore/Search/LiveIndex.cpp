/*
 * Keeps a delta and a dead set over an immutable search index, fed by batches of file events.
 * apply() checks each event's path on disk with lstat and turns it into kill and add mutations,
 * rescanning new or renamed directories with a bounded walk. It then commits the mutations under
 * the lock and drops the cached snapshot. snapshot() builds an immutable copy of the delta, split
 * by region, and of the dead set; the query engine reads it through deltaEntries() and isDead().
 * Objects come from create(), which also builds the engine.
 */
#include "PommelboxCore/Search/LiveIndex.h"

#include <sys/stat.h>

#include "PommelboxCore/Search/ParallelWalker.h"

namespace pommelbox {
namespace {

constexpr std::string_view kDataVolume = "/System/Volumes/Data";

std::string parentPath(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  // The parent of "/a/b" is "/a"; a top-level path such as "/a", or a path without a slash, gives
  // "/".
  if (slash == std::string_view::npos || slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

// Matches whole components only: "/a/b" is at or below "/a", but "/ab" is not.
bool isAtOrBelow(std::string_view path, std::string_view prefix) {
  return path.size() >= prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
         (path.size() == prefix.size() || path[prefix.size()] == '/');
}

}  // namespace

std::shared_ptr<LiveIndex> LiveIndex::create(std::shared_ptr<const SearchIndex> base, std::vector<std::string> ignore,
                                             RegionClassifier classifier, std::uint64_t startEventID,
                                             std::int64_t rescanLimit, std::int64_t minChanges, std::int64_t hardCap) {
  std::shared_ptr<LiveIndex> live(new LiveIndex(std::move(base), std::move(ignore), std::move(classifier), startEventID,
                                                rescanLimit, minChanges, hardCap));
  // The engine takes weak_from_this(), which yields a usable pointer only once a shared_ptr owns
  // the object, so the engine is set here and not in the constructor.
  live->engine_ = std::make_unique<QueryEngine>(live->base_, live->weak_from_this(), 1048576);
  return live;
}

LiveIndex::LiveIndex(std::shared_ptr<const SearchIndex> base, std::vector<std::string> ignore,
                     RegionClassifier classifier, std::uint64_t startEventID, std::int64_t rescanLimit,
                     std::int64_t minChanges, std::int64_t hardCap)
    : base_(std::move(base)),
      latestEventID_(startEventID),
      ignore_([&] {
        // Ignore paths are normalized the same way apply() normalizes event paths, so isAtOrBelow
        // compares paths in one form.
        for (std::string& p : ignore) p = ParallelWalker::normalize(p);
        return std::move(ignore);
      }()),
      classifier_(std::move(classifier)),
      rescanLimit_(rescanLimit),
      minChanges_(minChanges),
      hardCap_(hardCap) {}

std::string LiveIndex::canonicalPath(std::string_view path) {
  // Maps "/System/Volumes/Data/Users/a" to "/Users/a" and the mount point itself to "/"; any other
  // path comes back unchanged.
  if (path == kDataVolume) return "/";
  if (path.size() > kDataVolume.size() && path.compare(0, kDataVolume.size(), kDataVolume) == 0 &&
      path[kDataVolume.size()] == '/') {
    return std::string(path.substr(kDataVolume.size()));
  }
  return std::string(path);
}

bool LiveIndex::isInScope(std::string_view path) const {
  bool inRoot = false;
  // A root of "/" admits every path; the ignore list is checked afterwards.
  for (const std::string& r : base_->roots()) inRoot = inRoot || r == "/" || isAtOrBelow(path, r);
  if (!inRoot) return false;
  for (const std::string& i : ignore_) {
    if (isAtOrBelow(path, i)) return false;
  }
  return true;
}

std::optional<std::vector<DeltaEntry>> LiveIndex::rescan(const std::string& directory) const {
  std::vector<DeltaEntry> entries;
  // The directory itself is the first entry, so the overlay keeps it along with its contents.
  entries.emplace_back(decodeLossy(directory), true, rawValue(classifier_.region(directory)));
  std::atomic<bool> cancelled{false};
  ParallelWalker walker(WalkOptions(directory, ignore_, {}, 2, QualityOfService::utility, 20), classifier_);
  const std::int64_t limit = rescanLimit_;
  const auto index = walker.run([&] { return cancelled.load(); },
                                [&](long long count) {
                                  // The progress callback cancels the walk once the count passes
                                  // rescanLimit_, and the check after run() also rejects an
                                  // over-limit result. A large subtree therefore turns into a
                                  // rebuild request instead of a huge delta.
                                  if (count > limit) cancelled = true;
                                });
  if (!index || index->count() > rescanLimit_) return std::nullopt;
  for (IndexedEntry& e : index->allEntries()) entries.emplace_back(std::move(e.path), e.isDirectory, e.region);
  return entries;
}

bool LiveIndex::apply(const std::vector<FileEvent>& events) {
  bool rebuild = false;
  std::uint64_t maxID = 0;
  std::vector<Mutation> mutations;
  for (const FileEvent& event : events) {
    maxID = std::max(maxID, event.id);
    const FileEventFlags flags = event.flags;
    // A root change or dropped events mark the batch for rebuild, but the batch's other events are
    // still processed.
    if (flags.containsAny(FileEventFlags::rootChanged | FileEventFlags::dropped)) {
      rebuild = true;
      continue;
    }
    if (flags.contains(FileEventFlags::historyDone)) continue;
    // Each path is normalized, then moved off the data volume's mount point, before the scope
    // check.
    const std::string path = canonicalPath(ParallelWalker::normalize(event.path));
    if (!isInScope(path)) continue;

    // Index entries show undecodable names with U+FFFD; the overlay keys its
    // paths the same way so that it can hide them.
    const std::string key = decodeLossy(path);
    struct stat st {};
    // A path that no longer exists becomes a kill. It counts as a directory when it is flagged as
    // one or is not flagged as a file, and then everything under it is also removed from the
    // delta.
    if (::lstat(path.c_str(), &st) != 0) {
      const bool directory = flags.contains(FileEventFlags::isDirectory) || !flags.contains(FileEventFlags::isFile);
      mutations.push_back({Kill{key, directory}, {}});
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      if (flags.contains(FileEventFlags::mustScanSubDirs)) {
        const auto& roots = base_->roots();
        // A must-scan-subdirs event on a root or on "/" asks for a rebuild instead of rescanning
        // the whole tree.
        if (path == "/" || std::find(roots.begin(), roots.end(), path) != roots.end()) {
          rebuild = true;
          continue;
        }
      }
      // Other changes to an existing directory, such as a plain modification, add nothing.
      if (!flags.containsAny(FileEventFlags::created | FileEventFlags::renamed | FileEventFlags::mustScanSubDirs)) {
        continue;
      }
      std::optional<std::vector<DeltaEntry>> entries = rescan(path);
      if (!entries) {
        rebuild = true;
        continue;
      }
      // The kill is queued before the adds, so old delta entries under the directory are removed
      // before the rescanned entries are inserted.
      mutations.push_back({Kill{key, true}, {}});
      mutations.push_back({std::nullopt, std::move(*entries)});
      continue;
    }
    if (!flags.containsAny(FileEventFlags::created | FileEventFlags::renamed)) continue;
    mutations.push_back({Kill{key, false}, {}});
    // A file's region comes from classifying its parent directory.
    mutations.push_back({std::nullopt, {DeltaEntry(key, false, rawValue(classifier_.region(parentPath(key))))}});
  }

  std::lock_guard guard(lock_);
  // The latest id only moves forward, and it advances even for batches that changed nothing.
  if (maxID > latestEventID_.load()) latestEventID_.store(maxID);
  if (!mutations.empty()) {
    for (Mutation& m : mutations) {
      if (m.kill) {
        // Every killed path joins the dead set, which hides base entries at or below it; entries
        // that still exist come back through the delta.
        dead_.insert(m.kill->path);
        if (m.kill->directory) {
          removeDelta(m.kill->path);
        } else {
          delta_.erase(m.kill->path);
        }
      }
      for (DeltaEntry& e : m.add) {
        std::string key = e.path;
        delta_.insert_or_assign(std::move(key), std::move(e));
      }
    }
    // The cache is cleared only when something changed, so a batch with no changes leaves readers
    // sharing the current snapshot.
    snapshotCache_.reset();
  }
  return rebuild;
}

void LiveIndex::removeDelta(const std::string& under) {
  for (auto it = delta_.begin(); it != delta_.end();) {
    it = isAtOrBelow(it->first, under) ? delta_.erase(it) : std::next(it);
  }
}

std::shared_ptr<const LiveIndex::Snapshot> LiveIndex::snapshot() {
  std::lock_guard guard(lock_);
  // Readers share one snapshot until the next apply() that mutates; the copies below are made once
  // per change.
  if (snapshotCache_) return snapshotCache_;
  std::array<std::vector<DeltaEntry>, 3> byRegion;
  // Each entry's region is used directly as the index of one of the three buckets.
  for (const auto& [key, entry] : delta_) byRegion[static_cast<std::size_t>(entry.region)].push_back(entry);
  auto s = std::make_shared<Snapshot>();
  for (std::size_t r = 0; r < 3; ++r) {
    s->deltaByRegion[r] = std::make_shared<const std::vector<DeltaEntry>>(std::move(byRegion[r]));
  }
  s->dead = std::make_shared<const std::unordered_set<std::string>>(dead_);
  snapshotCache_ = s;
  return snapshotCache_;
}

std::shared_ptr<const std::vector<DeltaEntry>> LiveIndex::deltaEntries(int region) {
  return snapshot()->deltaByRegion[static_cast<std::size_t>(region)];
}

bool LiveIndex::isDead(std::string_view path) {
  const std::shared_ptr<const Snapshot> s = snapshot();
  const auto& dead = *s->dead;
  // The check walks up the path: for "/a/b/c" it tries "/a/b/c", then "/a/b", then "/a", and stops
  // before "/" itself.
  if (dead.empty()) return false;
  std::string p(path);
  if (dead.count(p) != 0) return true;
  for (;;) {
    const std::size_t slash = p.rfind('/');
    if (slash == std::string::npos || slash == 0) return false;
    p.resize(slash);
    if (dead.count(p) != 0) return true;
  }
}

bool LiveIndex::needsCompaction() const {
  std::lock_guard guard(lock_);
  const auto changes = static_cast<std::int64_t>(delta_.size() + dead_.size());
  if (changes >= hardCap_) return true;
  // Between minChanges_ and hardCap_, compaction is needed only when changes exceed a tenth of the
  // base count. With the app's limits, 6000 changes over 50000 entries qualify, but 6000 over
  // 100000 do not.
  if (changes >= minChanges_) return static_cast<double>(changes) > static_cast<double>(base_->count()) * 0.1;
  return false;
}

double LiveIndex::changeRatio() const {
  std::lock_guard guard(lock_);
  // The base count is floored at 1, so an empty base does not cause a division by zero.
  return static_cast<double>(delta_.size() + dead_.size()) /
         static_cast<double>(std::max<long long>(base_->count(), 1));
}

std::vector<SearchResult> LiveIndex::search(const SearchQuery& query, int limit,
                                            const std::function<bool()>& isCancelled) const {
  return engine_->search(query, limit, isCancelled);
}

}  // namespace pommelbox
