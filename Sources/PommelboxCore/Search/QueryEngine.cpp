#include "PommelboxCore/Search/QueryEngine.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Platform/Concurrency/ConcurrentPerform.h"
#include "PommelboxCore/Search/NameBytesScan.h"
#include "PommelboxCore/Search/SearchRegion.h"

namespace pommelbox {
namespace {

constexpr std::size_t kHistogramBytes = 8388608;

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && std::memcmp(text.data(), prefix.data(), prefix.size()) == 0;
}

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         std::memcmp(text.data() + text.size() - suffix.size(), suffix.data(), suffix.size()) == 0;
}

bool contains(std::string_view text, std::string_view needle) {
  if (needle.empty()) return true;
  return ::memmem(text.data(), text.size(), needle.data(), needle.size()) != nullptr;
}

std::string_view view(const Bytes& bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

bool asciiStartsWithIgnoringCase(std::string_view word, std::string_view prefix) {
  if (word.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = word[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c | 0x20);
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<SearchQuery> SearchQuery::parse(std::string_view text) {
  SearchQuery query;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find_first_of(" \t", at), text.size());
    const std::string_view word = text.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    if (asciiStartsWithIgnoringCase(word, "ext:")) {
      std::string_view list = word.substr(4);
      while (!list.empty()) {
        const std::size_t comma = std::min(list.find(','), list.size());
        std::string_view piece = list.substr(0, comma);
        list.remove_prefix(std::min(comma + 1, list.size()));
        while (!piece.empty() && piece.front() == '.') piece.remove_prefix(1);
        while (!piece.empty() && piece.back() == '.') piece.remove_suffix(1);
        if (piece.empty()) continue;
        std::string extension = name_normalizer::foldedText(piece);
        if (std::find(query.extensions.begin(), query.extensions.end(), extension) == query.extensions.end()) {
          query.extensions.push_back(std::move(extension));
        }
      }
      continue;
    }
    Bytes folded = name_normalizer::fold(word);
    if (!folded.empty()) query.terms.push_back(std::move(folded));
  }
  if (query.terms.empty() && query.extensions.empty()) return std::nullopt;
  return query;
}

QueryEngine::QueryEngine(std::shared_ptr<const SearchIndex> index, std::weak_ptr<QueryOverlay> overlay, int window)
    : index_(std::move(index)), overlay_(std::move(overlay)), window_(std::max(window, 1024)) {}

const QueryEngine::Histogram& QueryEngine::histogram(int region) const {
  std::lock_guard lock(histogramLock_);
  auto& slot = histograms_[static_cast<std::size_t>(region)];
  if (!slot) {
    slot = std::make_unique<Histogram>();
    const auto& names = index_->packedRegion(region).names();
    const std::size_t n = std::min(names.size(), kHistogramBytes);
    for (std::size_t i = 0; i < n; ++i) ++slot->counts[names[i]];
    slot->total = static_cast<long long>(n);
  }
  return *slot;
}

namespace {

// One search's fixed facts, shared by the scans of every region.
struct Plan {
  std::vector<Bytes> patterns;            // the longest term, or ".ext\0" per extension
  std::vector<std::string_view> further;  // the other distinct terms
  std::vector<std::string> suffixes;      // ".ext" per extension
  bool hasTerms = false;
};

// The folded name that holds byte `at` of a region's names.
struct NameBytes {
  const std::uint8_t* names;
  std::size_t n;

  std::size_t startOf(std::size_t at) const {
    while (at > 0 && names[at - 1] != 0) --at;
    return at;
  }
  std::size_t endOf(std::size_t at) const {
    const void* zero = std::memchr(names + at, 0, n - at);
    return zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - names) : n;
  }
  std::string_view nameAt(std::size_t start) const {
    return {reinterpret_cast<const char*>(names) + start, endOf(start) - start};
  }
};

struct Scanner {
  NameBytes bytes;
  const Bytes& pattern;
  std::size_t anchor;  // position of the pattern's rarest byte in this region
  std::size_t second;  // of the next rarest, or the anchor again
  // The anchor byte is rare enough that the C library's memchr, faster per
  // byte than the pair test, restarts seldom.
  bool rareAnchor;

  static constexpr std::size_t kStop = SIZE_MAX;

  // Where the scan goes on after a hit: the next name, so that each name is
  // hit at most once.
  std::size_t afterName(std::size_t match) const { return bytes.endOf(match) + 1; }
  std::uint32_t nameStart(std::size_t match) const { return static_cast<std::uint32_t>(bytes.startOf(match)); }
  // A match that does not begin a name: a cheap test, right for every name
  // that starts inside the scanned range.
  bool inside(std::size_t match) const { return match > 0 && bytes.names[match - 1] != 0; }

  // Calls `hit` with the position of each match starting in [from, to), to
  // at most one past the region's last possible match start; `hit` answers
  // where to go on (usually `afterName`) or kStop. Sixteen candidate starts
  // are tested at once on both rare bytes, so a common anchor byte costs no
  // call per occurrence.
  template <class Hit>
  void scan(std::size_t from, std::size_t to, Hit&& hit) const {
    scanAs<false>(from, to, std::forward<Hit>(hit));
  }
  // The same for the matches that begin a name only, found with a third
  // test per candidate (a separator just before it).
  template <class Hit>
  void scanStarts(std::size_t from, std::size_t to, Hit&& hit) const {
    scanAs<true>(from, to, std::forward<Hit>(hit));
  }

 private:
  template <bool kStartsOnly, class Hit>
  void scanAs(std::size_t from, std::size_t to, Hit&& hit) const {
    namespace vec = name_bytes_scan;
    const std::uint8_t* names = bytes.names;
    const std::size_t reach = std::max(anchor, second) + 16;
    const vec::Vector first = vec::splat(pattern[anchor]);
    const vec::Vector next = vec::splat(pattern[second]);
    const vec::Vector separator = vec::splat(0);
    const auto matches = [&](std::size_t at) {
      if (kStartsOnly && at > 0 && names[at - 1] != 0) return false;
      return std::memcmp(names + at, pattern.data(), pattern.size()) == 0;
    };
    // Callers of the starts-only form have tested position 0 already.
    const auto pairs = [&](std::size_t at) {
      const vec::Vector both = vec::equal(names + at + anchor, first) & vec::equal(names + at + second, next);
      if constexpr (kStartsOnly) return both & vec::equal(names + at - 1, separator);
      return both;
    };
    const std::size_t n = bytes.n;
    std::size_t m = from;
    if (kStartsOnly && m == 0 && m < to) m = matches(0) ? hit(0) : 1;
    if (rareAnchor) {
      while (m < to) {
        const std::size_t searchFrom = m + anchor;
        const std::size_t searchTo = std::min(to + anchor, n);
        if (searchFrom >= searchTo) return;
        const void* at = std::memchr(names + searchFrom, pattern[anchor], searchTo - searchFrom);
        if (at == nullptr) return;
        const std::size_t candidate = static_cast<std::size_t>(static_cast<const std::uint8_t*>(at) - names) - anchor;
        if (candidate >= to) return;
        if (!matches(candidate)) {
          m = candidate + 1;
          continue;
        }
        m = hit(candidate);
      }
      return;
    }
    while (m < to) {
      if (m + 64 <= to && m + reach + 48 <= n) {
        // Sixty-four candidate starts at once; most blocks hold none.
        const std::size_t block = m;
        m = block + 64;
        const vec::Vector p0 = pairs(block);
        const vec::Vector p1 = pairs(block + 16);
        const vec::Vector p2 = pairs(block + 32);
        const vec::Vector p3 = pairs(block + 48);
        if (vec::bitmask(p0 | p1 | p2 | p3) == 0) continue;
        for (std::uint64_t candidates = vec::bitmask64(p0, p1, p2, p3); candidates != 0;) {
          const std::size_t at = block + static_cast<std::size_t>(std::countr_zero(candidates));
          candidates &= candidates - 1;
          if (!matches(at)) continue;
          const std::size_t after = hit(at);
          if (after >= block + 64) {
            m = after;
            break;
          }
          candidates &= ~std::uint64_t{0} << (after - block);
        }
      } else {
        m = matches(m) ? hit(m) : m + 1;
      }
    }
  }
};

// Whether a hit's folded path holds every other word of the query, for one
// stretch of a scan. A word without "/" lies within one component of a
// path or not at all, so the words a folder's path holds are its parent's
// and its name's: found once per folder, a bit per word. A word with "/"
// is looked for in the whole folded path, built once per folder.
class FolderWords {
 public:
  FolderWords(const SearchIndex& index, const std::vector<std::string_view>& words)
      : index_(index),
        words_(words),
        byComponent_(words.size() <= 32 &&
                     std::none_of(words.begin(), words.end(),
                                  [](std::string_view w) { return w.find('/') != std::string_view::npos; })),
        all_(words.size() >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << words.size()) - 1) {}

  bool allIn(int region, int entry, std::string_view name) {
    const std::uint32_t folder = index_.parentID(region, entry);
    if (byComponent_) return (ofFolder(folder) | in(name)) == all_;
    if (!hasPath_ || folder != pathFolder_) {
      path_.clear();
      index_.appendFoldedPath(region, entry, path_);
      path_.resize(path_.size() - name.size());
      pathFolder_ = folder;
      hasPath_ = true;
    }
    folded_.assign(path_);
    folded_ += name;
    return std::all_of(words_.begin(), words_.end(), [&](std::string_view w) { return contains(folded_, w); });
  }

 private:
  std::uint32_t in(std::string_view text) const {
    std::uint32_t mask = 0;
    for (std::size_t k = 0; k < words_.size(); ++k) {
      if (contains(text, words_[k])) mask |= std::uint32_t{1} << k;
    }
    return mask;
  }

  std::uint32_t ofFolder(std::uint32_t id) {
    if (const auto known = masks_.find(id); known != masks_.end()) return known->second;
    // Up to the nearest folder already known, or the root.
    pending_.clear();
    std::uint32_t mask = 0;
    for (std::uint32_t at = id;;) {
      if (const auto known = masks_.find(at); known != masks_.end()) {
        mask = known->second;
        break;
      }
      pending_.push_back(at);
      if (entry_id::isRoot(at)) break;
      // A valid chain visits each entry at most once.
      if (static_cast<long long>(pending_.size()) > index_.count() + 1) {
        entry_id::fatal("parent chain does not reach a root");
      }
      at = index_.parentID(entry_id::region(at), entry_id::index(at));
    }
    for (auto it = pending_.rbegin(); it != pending_.rend(); ++it) {
      mask |= in(index_.foldedText(*it));
      masks_.emplace(*it, mask);
    }
    return mask;
  }

  const SearchIndex& index_;
  const std::vector<std::string_view>& words_;
  const bool byComponent_;
  const std::uint32_t all_;
  std::unordered_map<std::uint32_t, std::uint32_t> masks_;
  std::vector<std::uint32_t> pending_;
  bool hasPath_ = false;
  std::uint32_t pathFolder_ = 0;
  std::string path_;  // with its trailing "/"
  std::string folded_;
};

// One stretch of a region's names, cut at name starts, and the hits that
// pass every test but the overlay's, in index order. A stretch stops at
// `limit` names that start with the pattern, since the results fill from
// those unless the overlay hides some; the merge then scans on from
// `firstDropped`. Past `limit` names that hold the pattern further in, or
// from its start when the stretches before it hold that many, it looks
// only for names that start with it.
struct Stretch {
  std::size_t from = 0;
  std::size_t to = 0;
  bool startsOnly = false;
  bool scanned = false;
  std::vector<int> first;  // entries whose names start with the pattern (every hit of an extension)
  std::optional<std::uint32_t> firstDropped;
  std::vector<std::uint32_t> later;           // name starts of those holding it further in, at most `limit`
  std::optional<std::uint32_t> laterDropped;  // the first such name not kept
};

// The scans of one region: the region's names, the scanner of the pattern
// scanned last, and the hits left for after the overlay's.
struct RegionScan {
  int region;
  const PackedRegion& packed;
  NameBytes bytes;
  // Names that contain the longest word without starting with it are
  // listed after every name that starts with it (and after the overlay's
  // such entries). One scan finds both kinds; the second kind waits here.
  // Only the first `limit` of them are kept, since most searches need no
  // more: `resumeAt` marks the first one left out, from where the region
  // is scanned again if admitting the kept ones does not fill the results.
  std::vector<std::uint32_t> later;
  std::optional<std::uint32_t> resumeAt;
  // The scan of the region's last pattern, kept for scanning again.
  std::optional<Scanner> scanner;
  std::size_t scanEnd = 0;
};

// How a pass ends the search, if it does.
enum class PassOutcome {
  more,       // on to the next pass
  full,       // the results are full, unless the search was cancelled meanwhile
  answered,   // the results stand as they are (emptied if cancelled)
  cancelled,  // no results
};

// One search: its plan, the results so far and what the scans of every
// region share. Each region goes through the passes in the order their
// results are listed: the base names for each pattern (`scanPattern`), the
// overlay's names that start with the longest word, the kept names that
// hold it further in (`admitLater`), the rest of those (`rescanLater`), and
// the overlay's that hold it further in. Only the calling thread asks
// `isCancelled`.
class SearchRun {
 public:
  SearchRun(const SearchIndex& index, std::shared_ptr<QueryOverlay> overlay, const SearchQuery& query, int limit,
            std::size_t window, const std::function<bool()>& isCancelled)
      : index_(index),
        overlay_(std::move(overlay)),
        plan_(makePlan(query)),
        cap_(static_cast<std::size_t>(limit)),
        window_(window),
        isCancelled_(isCancelled) {
    results_.reserve(static_cast<std::size_t>(std::min(limit, 1024)));
  }

  PassOutcome searchRegion(int region, const std::array<long long, 256>& counts, long long total) {
    const PackedRegion& packed = index_.packedRegion(region);
    RegionScan scan{region, packed, NameBytes{packed.names().data(), packed.names().size()}, {}, {}, {}, 0};
    for (const Bytes& pattern : plan_.patterns) {
      if (const PassOutcome outcome = scanPattern(scan, pattern, counts, total); outcome != PassOutcome::more)
        return outcome;
    }
    if (admitOverlay(region, /*prefixPhase=*/true)) return PassOutcome::answered;
    if (!plan_.hasTerms) return PassOutcome::more;
    if (admitLater(scan) || rescanLater(scan)) return PassOutcome::full;
    if (isCancelled_()) return PassOutcome::cancelled;
    if (admitOverlay(region, /*prefixPhase=*/false)) return PassOutcome::answered;
    return PassOutcome::more;
  }

  std::vector<SearchResult> finish(PassOutcome outcome) {
    switch (outcome) {
      case PassOutcome::full:
        if (isCancelled_()) return {};
        return std::move(results_);
      case PassOutcome::answered: return std::move(results_);
      case PassOutcome::cancelled: return {};
      case PassOutcome::more: break;
    }
    if (isCancelled_()) return {};
    return std::move(results_);
  }

 private:
  static Plan makePlan(const SearchQuery& query) {
    Plan plan;
    plan.hasTerms = !query.terms.empty();
    if (!plan.hasTerms) {
      for (const std::string& ext : query.extensions) {
        Bytes p(ext.size() + 2, 0);
        p[0] = '.';
        std::memcpy(p.data() + 1, ext.data(), ext.size());
        plan.patterns.push_back(std::move(p));
      }
    } else {
      const Bytes* longest = &query.terms.front();
      for (const Bytes& t : query.terms) {
        if (t.size() > longest->size()) longest = &t;
      }
      plan.patterns.push_back(*longest);
      for (const Bytes& t : query.terms) {
        if (t != *longest) plan.further.push_back(view(t));
      }
    }
    for (const std::string& ext : query.extensions) plan.suffixes.push_back("." + ext);
    return plan;
  }

  bool full() const { return results_.size() >= cap_; }

  // What each folder's path holds is kept for the whole search: the scans of
  // later stretches, on any thread, reuse the folders found by earlier ones.
  std::unique_ptr<FolderWords> takeWords() {
    std::lock_guard guard(wordsLock_);
    if (spareWords_.empty()) return std::make_unique<FolderWords>(index_, plan_.further);
    auto words = std::move(spareWords_.back());
    spareWords_.pop_back();
    return words;
  }
  void giveBack(std::unique_ptr<FolderWords> words) {
    std::lock_guard guard(wordsLock_);
    spareWords_.push_back(std::move(words));
  }

  // Every test of a hit but the overlay's; safe on any thread.
  bool accepts(const RegionScan& scan, std::uint32_t start, int entry, FolderWords& words) const {
    const std::string_view name = scan.bytes.nameAt(start);
    if (!plan_.suffixes.empty() && plan_.hasTerms) {
      bool any = false;
      for (const std::string& s : plan_.suffixes) any = any || endsWith(name, s);
      if (!any) return false;
    }
    return plan_.further.empty() || words.allIn(scan.region, entry, name);
  }

  // Adds an accepted entry unless the overlay has it dead; answers whether
  // the results are full.
  bool admit(const RegionScan& scan, int entry) {
    std::string path = index_.displayPath(scan.region, entry);
    if (overlay_ && overlay_->isDead(path)) return false;
    results_.push_back({std::move(path), scan.packed.isDirectory(entry), scan.region});
    return full();
  }

  // The scanner of one pattern over the region, anchored on its two rarest
  // bytes; none when the pattern cannot match there or the search is
  // cancelled.
  std::optional<Scanner> scannerFor(const RegionScan& scan, const Bytes& pattern,
                                    const std::array<long long, 256>& counts, long long total) const {
    // A 0 byte typed inside a word could only match across two names;
    // extension patterns end with their own separator.
    const auto ownBytes = pattern.end() - (plan_.hasTerms ? 0 : 1);
    if (pattern.empty() || std::find(pattern.begin(), ownBytes, std::uint8_t{0}) != ownBytes) return std::nullopt;
    if (scan.packed.count() == 0) return std::nullopt;
    std::size_t anchor = 0;
    for (std::size_t k = 1; k < pattern.size(); ++k) {
      if (counts[pattern[k]] < counts[pattern[anchor]]) anchor = k;
    }
    std::size_t second = anchor;
    for (std::size_t k = 0; k < pattern.size(); ++k) {
      if (k != anchor && (second == anchor || counts[pattern[k]] < counts[pattern[second]])) second = k;
    }
    if (pattern.size() > scan.bytes.n || isCancelled_()) return std::nullopt;
    const bool rareAnchor = counts[pattern[anchor]] * 256 < total;
    return Scanner{scan.bytes, pattern, anchor, second, rareAnchor};
  }

  // The first name that starts at or after `at`: stretches cut there share
  // no name, so no hit is found twice or missed.
  static std::size_t boundary(const RegionScan& scan, std::size_t at) {
    if (at >= scan.scanEnd) return scan.scanEnd;
    if (at == 0 || scan.bytes.names[at - 1] == 0) return at;
    return std::min(scan.bytes.endOf(at) + 1, scan.scanEnd);
  }

  // Scans one stretch with the region's scanner; safe on any thread.
  void scanStretch(const RegionScan& scan, Stretch& out) {
    const Scanner& scanner = *scan.scanner;
    std::unique_ptr<FolderWords> words = takeWords();
    // Answers false once `first` is full.
    const auto keepFirst = [&](std::uint32_t start, int entry) {
      if (out.first.size() == cap_) {
        out.firstDropped = start;
        return false;
      }
      out.first.push_back(entry);
      return true;
    };
    std::size_t startsFrom = out.from;
    if (!out.startsOnly) {
      startsFrom = out.to;
      scanner.scan(out.from, out.to, [&](std::size_t match) {
        const bool inside = plan_.hasTerms && scanner.inside(match);
        const std::uint32_t start = scanner.nameStart(match);
        const int entry = scan.packed.entryAt(start);
        if (accepts(scan, start, entry, *words)) {
          if (!inside) {
            if (!keepFirst(start, entry)) return Scanner::kStop;
          } else if (out.later.size() < cap_) {
            out.later.push_back(start);
          } else {
            out.laterDropped = start;
            startsFrom = scanner.afterName(match);
            return Scanner::kStop;
          }
        }
        return scanner.afterName(match);
      });
    }
    if (!out.firstDropped && startsFrom < out.to) {
      scanner.scanStarts(startsFrom, out.to, [&](std::size_t start) {
        const int entry = scan.packed.entryAt(start);
        if (accepts(scan, static_cast<std::uint32_t>(start), entry, *words) &&
            !keepFirst(static_cast<std::uint32_t>(start), entry)) {
          return Scanner::kStop;
        }
        return scanner.afterName(start);
      });
    }
    giveBack(std::move(words));
    out.scanned = true;
  }

  // Admits a stretch's hits in order, scanning it first when the parallel
  // scan left it out; answers whether the results are full.
  bool merge(RegionScan& scan, Stretch& stretch) {
    for (;;) {
      if (!stretch.scanned) scanStretch(scan, stretch);
      if (stretch.startsOnly && !scan.resumeAt) scan.resumeAt = static_cast<std::uint32_t>(stretch.from);
      for (int entry : stretch.first) {
        if (admit(scan, entry)) return true;
      }
      for (std::uint32_t start : stretch.later) {
        if (scan.resumeAt) break;
        if (scan.later.size() < cap_) {
          scan.later.push_back(start);
        } else {
          scan.resumeAt = start;
        }
      }
      if (stretch.laterDropped && !scan.resumeAt) scan.resumeAt = stretch.laterDropped;
      if (!stretch.firstDropped) return false;
      stretch = Stretch{*stretch.firstDropped, stretch.to};
    }
  }

  // Scans the pieces in parallel. Once the pieces done from the start on
  // hold enough names that start with the pattern, the pieces after them
  // are left out (and scanned by the merge only if the overlay hides some
  // of those names); once they hold enough names with the pattern further
  // in, the pieces after them look for names that start with it only.
  // Answers false when the search was cancelled.
  bool scanInParallel(const RegionScan& scan, std::vector<Stretch>& stretches) {
    const std::size_t wanted = cap_ - results_.size();
    const std::thread::id caller = std::this_thread::get_id();
    std::mutex progressLock;
    std::vector<bool> done(stretches.size());
    std::size_t frontier = 0;                    // the first piece not done
    std::size_t firstFound = 0;                  // names that start with the pattern before it
    std::size_t laterFound = scan.later.size();  // names with the pattern further in, before it
    std::atomic<std::size_t> leaveFrom = stretches.size();
    std::atomic<std::size_t> startsOnlyFrom =
        plan_.hasTerms && (scan.resumeAt || laterFound >= cap_) ? 0 : stretches.size();
    std::atomic<bool> cancelled = false;
    platform::concurrentPerform(stretches.size(), [&](std::size_t k) {
      if (cancelled.load(std::memory_order_relaxed) || k >= leaveFrom.load(std::memory_order_relaxed)) return;
      if (std::this_thread::get_id() == caller && isCancelled_()) {
        cancelled = true;
        return;
      }
      Stretch& stretch = stretches[k];
      stretch.startsOnly = k >= startsOnlyFrom.load(std::memory_order_relaxed);
      scanStretch(scan, stretch);
      std::lock_guard guard(progressLock);
      done[k] = true;
      for (; frontier < stretches.size() && done[frontier]; ++frontier) {
        const Stretch& passed = stretches[frontier];
        firstFound += passed.firstDropped ? wanted : passed.first.size();
        laterFound += passed.laterDropped || passed.startsOnly ? cap_ : passed.later.size();
      }
      if (firstFound >= wanted) leaveFrom = std::min(leaveFrom.load(), frontier);
      if (plan_.hasTerms && laterFound >= cap_) startsOnlyFrom = std::min(startsOnlyFrom.load(), frontier);
    });
    return !cancelled;
  }

  // The region's base names for one pattern. A quarter of a window on this
  // thread first, so that a search the first names answer never waits for
  // the pool's threads to wake; then the rest in pieces of an eighth of a
  // window, scanned in parallel and merged in order.
  PassOutcome scanPattern(RegionScan& scan, const Bytes& pattern, const std::array<long long, 256>& counts,
                          long long total) {
    std::optional<Scanner> scanner = scannerFor(scan, pattern, counts, total);
    if (!scanner) return PassOutcome::more;
    scan.scanner.emplace(*scanner);
    scan.scanEnd = scan.bytes.n - pattern.size() + 1;

    Stretch head{0, boundary(scan, window_ / 4)};
    if (merge(scan, head)) return PassOutcome::full;
    const std::size_t piece = std::max<std::size_t>(window_ / 8, 1);
    std::vector<Stretch> stretches;
    for (std::size_t from = head.to; from < scan.scanEnd;) {
      const std::size_t to = boundary(scan, from + piece);
      stretches.push_back(Stretch{from, to});
      from = to;
    }
    if (!scanInParallel(scan, stretches)) return PassOutcome::cancelled;
    for (Stretch& stretch : stretches) {
      if (merge(scan, stretch)) return PassOutcome::full;
    }
    if (isCancelled_()) return PassOutcome::cancelled;
    return PassOutcome::more;
  }

  // The overlay's live entries of the region: those whose names start with
  // the longest word, or those that hold it further in. Answers whether the
  // results are full or the search was cancelled (the results emptied).
  bool admitOverlay(int region, bool prefixPhase) {
    if (!overlay_) return false;
    const auto entries = overlay_->deltaEntries(region);
    if (!entries) return false;
    const std::string_view mainPattern = plan_.hasTerms ? view(plan_.patterns.front()) : std::string_view{};
    for (const DeltaEntry& entry : *entries) {
      if (isCancelled_()) {
        results_.clear();
        return true;
      }
      const std::string_view name = view(entry.foldedName);
      bool any = plan_.suffixes.empty() && plan_.hasTerms;
      for (const std::string& s : plan_.suffixes) any = any || endsWith(name, s);
      if (!any) continue;
      if (plan_.hasTerms) {
        if (startsWith(name, mainPattern) != prefixPhase) continue;
        if (!prefixPhase && !contains(name, mainPattern)) continue;
        bool all = true;
        for (std::string_view term : plan_.further) all = all && contains(entry.foldedPath, term);
        if (!all) continue;
      }
      results_.push_back({entry.path, entry.isDirectory, region});
      if (full()) return true;
    }
    return false;
  }

  // The kept names that hold the longest word further in; answers whether
  // the results are full.
  bool admitLater(const RegionScan& scan) {
    for (std::uint32_t start : scan.later) {
      if (admit(scan, scan.packed.entryAt(start))) return true;
    }
    return false;
  }

  // The names that hold the longest word further in from the first one not
  // kept to the end of the region; answers whether the results are full.
  bool rescanLater(const RegionScan& scan) {
    if (!scan.resumeAt || !scan.scanner) return false;
    const Scanner& scanner = *scan.scanner;
    std::unique_ptr<FolderWords> words = takeWords();
    bool stop = false;
    scanner.scan(*scan.resumeAt, scan.scanEnd, [&](std::size_t match) {
      if (scanner.inside(match)) {
        const std::uint32_t start = scanner.nameStart(match);
        const int entry = scan.packed.entryAt(start);
        stop = accepts(scan, start, entry, *words) && admit(scan, entry);
      }
      return stop || isCancelled_() ? Scanner::kStop : scanner.afterName(match);
    });
    return stop;
  }

  const SearchIndex& index_;
  const std::shared_ptr<QueryOverlay> overlay_;
  const Plan plan_;
  const std::size_t cap_;
  const std::size_t window_;
  const std::function<bool()>& isCancelled_;
  std::vector<SearchResult> results_;
  std::mutex wordsLock_;
  std::vector<std::unique_ptr<FolderWords>> spareWords_;
};

}  // namespace

std::vector<SearchResult> QueryEngine::search(const SearchQuery& query, int limit,
                                              const std::function<bool()>& isCancelled) const {
  if (limit <= 0) return {};
  SearchRun search(*index_, overlay_.lock(), query, limit, static_cast<std::size_t>(window_), isCancelled);
  for (int region = 0; region < 3; ++region) {
    const Histogram& hist = histogram(region);
    if (const PassOutcome outcome = search.searchRegion(region, hist.counts, hist.total);
        outcome != PassOutcome::more) {
      return search.finish(outcome);
    }
  }
  return search.finish(PassOutcome::more);
}

}  // namespace pommelbox
