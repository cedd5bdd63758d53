#pragma once
// Keeps an immutable base index current between rebuilds: per batch of file
// events it records which base entries are gone (the dead set) and which
// entries exist now (the delta). Searches read the base through a query
// engine that asks this overlay for its entries and dead paths. When a batch
// cannot be represented, apply() asks for a rebuild; so does
// needsCompaction() once the overlay has grown too large.
//
// Keys are exact paths: on a case-sensitive file system "A.txt" and "a.txt"
// are different files, so only matching uses folded bytes.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "PommelboxCore/Search/DeltaEntry.h"
#include "PommelboxCore/Search/FileEvent.h"
#include "PommelboxCore/Search/QueryEngine.h"
#include "PommelboxCore/Search/RegionClassifier.h"
#include "PommelboxCore/Search/SearchIndex.h"

namespace pommelbox {

class LiveIndex final : public QueryOverlay, public std::enable_shared_from_this<LiveIndex> {
 public:
  // The app passes the limits 200000, 5000 and 100000.
  static std::shared_ptr<LiveIndex> create(std::shared_ptr<const SearchIndex> base, std::vector<std::string> ignore,
                                           RegionClassifier classifier, std::uint64_t startEventID,
                                           std::int64_t rescanLimit, std::int64_t minChanges, std::int64_t hardCap);

  // Applies one batch; true when the caller must rebuild from a full walk
  // (the batch's other events are applied all the same).
  [[nodiscard]] bool apply(const std::vector<FileEvent>& events);
  bool needsCompaction() const;
  double changeRatio() const;

  std::vector<SearchResult> search(const SearchQuery& query, int limit, const std::function<bool()>& isCancelled) const;

  std::shared_ptr<const std::vector<DeltaEntry>> deltaEntries(int region) override;
  bool isDead(std::string_view path) override;

  const std::shared_ptr<const SearchIndex>& base() const { return base_; }
  std::uint64_t latestEventID() const { return latestEventID_.load(); }

  // A path under the data volume's mount point, as the rest of the system
  // knows it.
  static std::string canonicalPath(std::string_view path);

 private:
  struct Snapshot {
    std::array<std::shared_ptr<const std::vector<DeltaEntry>>, 3> deltaByRegion;
    std::shared_ptr<const std::unordered_set<std::string>> dead;
  };
  struct Kill {
    std::string path;
    bool directory;
  };
  struct Mutation {
    std::optional<Kill> kill;
    std::vector<DeltaEntry> add;
  };

  LiveIndex(std::shared_ptr<const SearchIndex> base, std::vector<std::string> ignore, RegionClassifier classifier,
            std::uint64_t startEventID, std::int64_t rescanLimit, std::int64_t minChanges, std::int64_t hardCap);

  std::shared_ptr<const Snapshot> snapshot();
  bool isInScope(std::string_view path) const;
  std::optional<std::vector<DeltaEntry>> rescan(const std::string& directory) const;
  void removeDelta(const std::string& under);

  const std::shared_ptr<const SearchIndex> base_;
  std::atomic<std::uint64_t> latestEventID_;
  const std::vector<std::string> ignore_;
  const RegionClassifier classifier_;
  const std::int64_t rescanLimit_, minChanges_, hardCap_;

  mutable std::mutex lock_;
  std::unordered_map<std::string, DeltaEntry> delta_;
  std::unordered_set<std::string> dead_;
  std::shared_ptr<const Snapshot> snapshotCache_;
  std::unique_ptr<QueryEngine> engine_;
};

}  // namespace pommelbox
