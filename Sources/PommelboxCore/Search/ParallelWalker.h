#pragma once
// Builds a complete SearchIndex by reading a folder tree with threads of its
// own. It stays on the volumes of its roots, skips an ignore list, classifies
// folders into regions as it goes and appends each folder's entries in one
// batch per region. A watchdog gives up on directories whose reading stalls
// (the stuck thread is abandoned and replaced, up to 64 times per run); it
// tells time by the walker's clock, which tests drive by hand.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "PommelboxCore/Search/RegionClassifier.h"
#include "PommelboxCore/Search/SearchIndex.h"

namespace platform {
class WaitableClock;
}

namespace pommelbox {

// The dispatch quality-of-service classes a walk may run at.
enum class QualityOfService { background, utility, userInitiated, userInteractive, defaultClass, unspecified };

namespace search_defaults {
// Absolute paths never walked.
const std::vector<std::string>& ignore();
}  // namespace search_defaults

struct WalkOptions {
  std::string root;
  std::vector<std::string> ignore;
  std::vector<std::string> include;
  int threads = 1;
  QualityOfService qos = QualityOfService::utility;
  double stallTimeout = 20;

  WalkOptions(std::string root, std::vector<std::string> ignore, std::vector<std::string> include, int threads,
              QualityOfService qos, double stallTimeout);
};

class ParallelWalker {
 public:
  // What a walk runs on besides its options.
  struct Environment {
    // The watchdog's clock; null: the system's uptime.
    std::shared_ptr<platform::WaitableClock> clock;
    // Called on the worker thread with each directory's path just before it
    // is opened (a test makes a directory hang here).
    std::function<void(const std::string&)> beforeOpen;
    // The most entries one region may take, at most RegionStore::kMaxEntries;
    // a walk that would pass it stops and answers nothing.
    std::uint64_t regionEntryLimit = RegionStore::kMaxEntries;
  };

  ParallelWalker(WalkOptions options, RegionClassifier classifier);
  ParallelWalker(WalkOptions options, RegionClassifier classifier, Environment environment);

  const WalkOptions& options() const { return options_; }
  const RegionClassifier& classifier() const { return classifier_; }

  // Walks and answers the new index, or nothing when the walk was cancelled,
  // gave up after too many stalls, or filled a region. `isCancelled` and
  // `progress` (called with the running entry count each time it passes a
  // multiple of 50000) run on the walker's threads. Blocks until every worker
  // has finished or been abandoned.
  std::shared_ptr<const SearchIndex> run(const std::function<bool()>& isCancelled,
                                         const std::function<void(long long)>& progress = {});

  // Trailing "/" removed while two or more characters remain.
  static std::string normalize(std::string_view path);
  // The roots a walk lists in its index: the root, then each include not
  // already listed, all normalised.
  static std::vector<std::string> walkedRoots(std::string_view root, const std::vector<std::string>& include);

  // Directories that could not be read, and those abandoned, in the last run.
  int unreadableCount() const;
  std::vector<std::string> stalledPaths() const;

 private:
  WalkOptions options_;
  RegionClassifier classifier_;
  Environment environment_;
  std::vector<std::string> ignore_;
  mutable std::mutex resultLock_;
  int unreadableCount_ = 0;
  std::vector<std::string> stalledPaths_;
};

// A sequential builder of the same kind of index from absolute paths given
// one at a time, in any order; missing parent folders are created on the way.
class IndexBuilder {
 public:
  IndexBuilder(std::vector<std::string> roots, RegionClassifier classifier);

  void add(std::string_view path, bool isDirectory);
  std::shared_ptr<const SearchIndex> build() const;

 private:
  struct Dir {
    std::uint32_t id;
    SearchRegion region;
  };
  std::optional<std::size_t> rootFor(std::string_view path) const;

  std::array<RegionStore, 3> stores_;
  std::vector<std::string> roots_;
  RegionClassifier classifier_;
  std::unordered_map<std::string, Dir> dirs_;
  std::unordered_set<std::string> seen_;
};

}  // namespace pommelbox
