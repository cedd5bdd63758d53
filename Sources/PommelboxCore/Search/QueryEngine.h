#pragma once
// Answers a file-name query by scanning the folded names of each region as
// raw bytes: sixty-four positions at a time tested on the query's two
// rarest bytes (memchr when the rarest is rare enough), memcmp to confirm,
// all but the start of a region cut into stretches at name starts and
// scanned in parallel. No scoring: results come by region (user, rest,
// noisy), names starting with the longest word first, then index order; the
// scan stops at the caller's limit. `window` sets the stretches' sizes.

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PommelboxCore/Search/DeltaEntry.h"
#include "PommelboxCore/Search/NameNormalizer.h"
#include "PommelboxCore/Search/SearchIndex.h"

namespace pommelbox {

struct SearchQuery {
  std::vector<Bytes> terms;             // folded words, in the order typed
  std::vector<std::string> extensions;  // lower-case, without dots, unique

  // Nothing when the text holds neither words nor extensions.
  static std::optional<SearchQuery> parse(std::string_view text);

  bool operator==(const SearchQuery&) const = default;
};

struct SearchResult {
  std::string path;
  bool isDirectory = false;
  int region = 0;
  bool operator==(const SearchResult&) const = default;
};

// What the engine asks of a live overlay, from the searching thread. Throws
// nothing.
class QueryOverlay {
 public:
  virtual ~QueryOverlay() = default;
  // The overlay's live entries of one region, in its own order.
  virtual std::shared_ptr<const std::vector<DeltaEntry>> deltaEntries(int region) = 0;
  // Whether the base entry at this exact path is no longer valid. Paths are
  // compared exactly, not folded: on a case-sensitive file system "A.txt"
  // and "a.txt" are two files.
  virtual bool isDead(std::string_view path) = 0;
};

class QueryEngine {
 public:
  QueryEngine(std::shared_ptr<const SearchIndex> index, std::weak_ptr<QueryOverlay> overlay, int window);

  const SearchIndex& index() const { return *index_; }
  int window() const { return window_; }

  std::vector<SearchResult> search(const SearchQuery& query, int limit, const std::function<bool()>& isCancelled) const;

 private:
  struct Histogram {
    std::array<long long, 256> counts{};
    long long total = 0;
  };
  const Histogram& histogram(int region) const;

  std::shared_ptr<const SearchIndex> index_;
  std::weak_ptr<QueryOverlay> overlay_;
  int window_;
  mutable std::mutex histogramLock_;
  mutable std::array<std::unique_ptr<Histogram>, 3> histograms_;
};

}  // namespace pommelbox
