#include "PommelboxCore/Search/QueryEngine.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Platform/Concurrency/ConcurrentPerform.h"
#include "PommelboxCore/Search/NameBytesScan.h"

namespace pommelbox {
namespace {

constexpr std::size_t kHistogramBytes = 8388608;
constexpr std::size_t kMaxSlices = 16;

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
    namespace vec = name_bytes_scan;
    const std::uint8_t* names = bytes.names;
    const std::size_t reach = std::max(anchor, second) + 16;
    const vec::Vector first = vec::splat(pattern[anchor]);
    const vec::Vector next = vec::splat(pattern[second]);
    const auto matches = [&](std::size_t at) { return std::memcmp(names + at, pattern.data(), pattern.size()) == 0; };
    const auto pairs = [&](std::size_t at) {
      return vec::equal(names + at + anchor, first) & vec::equal(names + at + second, next);
    };
    const std::size_t n = bytes.n;
    std::size_t m = from;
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
      // Most blocks hold no candidate: four at once, one test.
      if (m + 64 <= to && m + reach + 48 <= n &&
          !vec::Matches(pairs(m) | pairs(m + 16) | pairs(m + 32) | pairs(m + 48)).any()) {
        m += 64;
        continue;
      }
      std::size_t found = to;
      if (m + 16 <= to && m + reach <= n) {
        vec::Matches candidates(pairs(m));
        for (; candidates.any(); candidates.dropFirst()) {
          const std::size_t at = m + static_cast<std::size_t>(candidates.first());
          if (matches(at)) {
            found = at;
            break;
          }
        }
        if (found == to) {
          m += 16;
          continue;
        }
      } else if (matches(m)) {
        found = m;
      } else {
        ++m;
        continue;
      }
      m = hit(found);
    }
  }
};

}  // namespace

std::vector<SearchResult> QueryEngine::search(const SearchQuery& query, int limit,
                                              const std::function<bool()>& isCancelled) const {
  if (limit <= 0) return {};
  const std::shared_ptr<QueryOverlay> overlay = overlay_.lock();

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
  const std::string_view mainPattern = plan.hasTerms ? view(plan.patterns.front()) : std::string_view{};

  std::vector<SearchResult> results;
  results.reserve(static_cast<std::size_t>(std::min(limit, 1024)));
  const auto full = [&] { return results.size() >= static_cast<std::size_t>(limit); };
  const auto finish = [&] { return isCancelled() ? std::vector<SearchResult>{} : std::move(results); };

  for (int region = 0; region < 3; ++region) {
    const PackedRegion& packed = index_->packedRegion(region);
    const Histogram& hist = histogram(region);
    const NameBytes bytes{packed.names().data(), packed.names().size()};
    const std::size_t n = bytes.n;

    struct Folder {
      std::uint32_t id = 0;
      std::string path;  // folded, with its trailing "/"
    } folder;
    std::string folded;
    // The scan of the region's last pattern, kept for scanning again.
    std::optional<Scanner> scanner;
    std::size_t scanEnd = 0;
    // Answers whether the search must stop (limit reached).
    const auto examine = [&](std::uint32_t start) -> bool {
      if (!plan.suffixes.empty() && plan.hasTerms) {
        const std::string_view name = bytes.nameAt(start);
        bool any = false;
        for (const std::string& s : plan.suffixes) any = any || endsWith(name, s);
        if (!any) return false;
      }
      const int i = packed.entryAt(start);
      if (!plan.further.empty()) {
        // Hits come in folders: the folder's folded path is built once for
        // all of its entries.
        const std::uint32_t parent = packed.parent(i);
        const std::string_view name = bytes.nameAt(start);
        if (parent != folder.id || folder.path.empty()) {
          folder.path.clear();
          index_->appendFoldedPath(region, i, folder.path);
          folder.path.resize(folder.path.size() - name.size());
          folder.id = parent;
        }
        folded.assign(folder.path);
        folded += name;
        for (std::string_view term : plan.further) {
          if (!contains(folded, term)) return false;
        }
      }
      std::string path = index_->displayPath(region, i);
      if (overlay && overlay->isDead(path)) return false;
      results.push_back({std::move(path), packed.isDirectory(i), region});
      return full();
    };

    // Names that contain the longest word without starting with it are
    // listed after every name that starts with it (and after the overlay's
    // such entries). One scan finds both kinds; the second kind waits here.
    // Only the first `limit` of them are kept, since most searches need no
    // more: `resumeAt` marks the first one left out, from where the region
    // is scanned again if examining the kept ones does not fill the results.
    const auto isLater = [&](std::uint32_t start) {
      return plan.hasTerms && !startsWith(bytes.nameAt(start), mainPattern);
    };
    const auto laterCap = static_cast<std::size_t>(limit);
    std::vector<std::uint32_t> later;
    std::optional<std::uint32_t> resumeAt;
    const auto keepLater = [&](std::uint32_t start) {
      if (resumeAt) return;
      if (later.size() < laterCap) {
        later.push_back(start);
      } else {
        resumeAt = start;
      }
    };
    const auto onHit = [&](std::uint32_t start) -> bool {
      if (isLater(start)) {
        keepLater(start);
        return false;
      }
      return examine(start);
    };

    for (const Bytes& pattern : plan.patterns) {
      // A 0 byte typed inside a word could only match across two names;
      // extension patterns end with their own separator.
      const auto ownBytes = pattern.end() - (plan.hasTerms ? 0 : 1);
      if (pattern.empty() || std::find(pattern.begin(), ownBytes, std::uint8_t{0}) != ownBytes) continue;
      if (packed.count() == 0) continue;
      std::size_t anchor = 0;
      for (std::size_t k = 1; k < pattern.size(); ++k) {
        if (hist.counts[pattern[k]] < hist.counts[pattern[anchor]]) anchor = k;
      }
      std::size_t second = anchor;
      for (std::size_t k = 0; k < pattern.size(); ++k) {
        if (k != anchor && (second == anchor || hist.counts[pattern[k]] < hist.counts[pattern[second]])) second = k;
      }
      if (pattern.size() > n || isCancelled()) continue;
      const std::size_t lastStart = n - pattern.size();
      const bool rareAnchor = hist.counts[pattern[anchor]] * 256 < hist.total;
      scanner.emplace(Scanner{bytes, pattern, anchor, second, rareAnchor});
      scanEnd = lastStart + 1;
      const auto window = static_cast<std::size_t>(window_);

      // Name starts only grow along the bytes, so the last one examined
      // tells which hits a later slice repeats.
      long long lastExamined = -1;
      bool stop = false;
      scanner->scan(0, std::min(lastStart + 1, window), [&](std::size_t match) {
        const std::uint32_t start = scanner->nameStart(match);
        lastExamined = start;
        stop = onHit(start);
        return stop ? Scanner::kStop : scanner->afterName(match);
      });
      if (stop) return finish();

      std::size_t start = window;
      const int processors = platform::activeProcessorCount();
      const std::size_t sliceCap =
          std::min<std::size_t>(processors < 3 ? 2 : static_cast<std::size_t>(processors), kMaxSlices);
      while (start <= lastStart && !isCancelled()) {
        const std::size_t slices = std::min((lastStart - start) / window + 1, sliceCap);
        struct Slice {
          std::vector<std::uint32_t> hits;
          std::size_t later = 0;
          std::optional<std::uint32_t> firstDropped;  // the first later-kind hit not kept
        };
        std::vector<Slice> found(slices);
        platform::concurrentPerform(slices, [&](std::size_t k) {
          const std::size_t from = start + k * window;
          const std::size_t to = std::min(start + (k + 1) * window, lastStart + 1);
          Slice& mine = found[k];
          scanner->scan(from, to, [&](std::size_t match) {
            // Past the cap, a name with the word inside costs one byte's
            // test; a name that begins before the slice and starts with the
            // word was hit by the slice before, which the merge keeps.
            if (plan.hasTerms && scanner->inside(match)) {
              if (mine.firstDropped) return match + 1;
              if (mine.later == laterCap) {
                mine.firstDropped = scanner->nameStart(match);
                return match + 1;
              }
              ++mine.later;
            }
            mine.hits.push_back(scanner->nameStart(match));
            return scanner->afterName(match);
          });
        });
        for (const Slice& slice : found) {
          for (std::uint32_t hit : slice.hits) {
            if (static_cast<long long>(hit) <= lastExamined) continue;
            lastExamined = hit;
            if (onHit(hit)) return finish();
          }
          if (slice.firstDropped && !resumeAt) resumeAt = slice.firstDropped;
        }
        start += slices * window;
      }
      if (isCancelled()) return {};
    }

    const auto overlayEntries = [&](bool prefixPhase) -> bool {
      if (!overlay) return false;
      const auto entries = overlay->deltaEntries(region);
      if (!entries) return false;
      for (const DeltaEntry& entry : *entries) {
        if (isCancelled()) {
          results.clear();
          return true;
        }
        const std::string_view name = view(entry.foldedName);
        bool any = plan.suffixes.empty() && plan.hasTerms;
        for (const std::string& s : plan.suffixes) any = any || endsWith(name, s);
        if (!any) continue;
        if (plan.hasTerms) {
          if (startsWith(name, mainPattern) != prefixPhase) continue;
          if (!prefixPhase && !contains(name, mainPattern)) continue;
          bool all = true;
          for (std::string_view term : plan.further) all = all && contains(entry.foldedPath, term);
          if (!all) continue;
        }
        results.push_back({entry.path, entry.isDirectory, region});
        if (full()) return true;
      }
      return false;
    };

    if (overlayEntries(/*prefixPhase=*/true)) return results;
    if (plan.hasTerms) {
      for (std::uint32_t hit : later) {
        if (examine(hit)) return finish();
      }
      if (resumeAt && scanner) {
        bool stop = false;
        scanner->scan(*resumeAt, scanEnd, [&](std::size_t match) {
          const std::uint32_t start = scanner->nameStart(match);
          if (isLater(start)) stop = examine(start);
          return stop || isCancelled() ? Scanner::kStop : scanner->afterName(match);
        });
        if (stop) return finish();
      }
      if (isCancelled()) return {};
      if (overlayEntries(/*prefixPhase=*/false)) return results;
    }
  }
  if (isCancelled()) return {};
  return results;
}

}  // namespace pommelbox
