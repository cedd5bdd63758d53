#include "PommelboxCore/Search/QueryEngine.h"

#include <algorithm>
#include <cstring>

#include "Platform/Concurrency/ConcurrentPerform.h"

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
    const auto& names = index_->region(region).names;
    const std::size_t n = std::min(names.size(), kHistogramBytes);
    for (std::size_t i = 0; i < n; ++i) ++slot->counts[names[i]];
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

struct Scanner {
  const RegionStore& store;
  const std::uint8_t* names;
  std::size_t n;
  const Bytes& pattern;
  std::size_t anchor;  // position of the pattern's rarest byte in this region

  // Calls `hit` with each entry whose name holds a match starting in
  // [from, to); `hit` answers false to stop.
  template <class Hit>
  void scan(std::size_t from, std::size_t to, Hit&& hit) const {
    const std::uint8_t anchorByte = pattern[anchor];
    const std::size_t count = store.starts.size();
    while (from < to) {
      const std::size_t searchFrom = from + anchor;
      const std::size_t searchTo = std::min(to + anchor, n);
      if (searchFrom >= searchTo) return;
      const void* found = std::memchr(names + searchFrom, anchorByte, searchTo - searchFrom);
      if (found == nullptr) return;
      const std::size_t m = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - names) - anchor;
      if (m >= to) return;
      if (std::memcmp(names + m, pattern.data(), pattern.size()) != 0) {
        from = m + 1;
        continue;
      }
      const auto it = std::upper_bound(store.starts.begin(), store.starts.end(), static_cast<std::uint32_t>(m));
      const std::size_t i = it == store.starts.begin() ? 0 : static_cast<std::size_t>(it - store.starts.begin()) - 1;
      if (!hit(static_cast<int>(i))) return;
      // One hit per entry: go on at the next name.
      from = i + 1 < count ? store.starts[i + 1] : n;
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
    const RegionStore& store = index_->region(region);
    const Histogram& hist = histogram(region);
    const std::size_t n = store.names.size();
    const std::uint8_t* names = store.names.data();

    // Answers whether the search must stop (limit reached).
    const auto examine = [&](int i) -> bool {
      if (!plan.suffixes.empty() && plan.hasTerms) {
        const std::string_view name = store.foldedName(i);
        bool any = false;
        for (const std::string& s : plan.suffixes) any = any || endsWith(name, s);
        if (!any) return false;
      }
      if (!plan.further.empty()) {
        thread_local std::string folded;
        folded.clear();
        index_->appendFoldedPath(region, i, folded);
        for (std::string_view term : plan.further) {
          if (!contains(folded, term)) return false;
        }
      }
      std::string path = index_->displayPath(region, i);
      if (overlay && overlay->isDead(path)) return false;
      results.push_back({std::move(path), store.dirFlags[static_cast<std::size_t>(i)] == 1, region});
      return full();
    };

    // Names that contain the longest word without starting with it are
    // listed after every name that starts with it (and after the overlay's
    // such entries). One scan finds both kinds; the second kind waits here.
    std::vector<int> later;
    const auto onHit = [&](int i) -> bool {
      if (plan.hasTerms && !startsWith(store.foldedName(i), mainPattern)) {
        later.push_back(i);
        return false;
      }
      return examine(i);
    };

    for (const Bytes& pattern : plan.patterns) {
      // A 0 byte typed inside a word could only match across two names;
      // extension patterns end with their own separator.
      const auto ownBytes = pattern.end() - (plan.hasTerms ? 0 : 1);
      if (pattern.empty() || std::find(pattern.begin(), ownBytes, std::uint8_t{0}) != ownBytes) continue;
      if (store.count() == 0) continue;
      std::size_t anchor = 0;
      for (std::size_t k = 1; k < pattern.size(); ++k) {
        if (hist.counts[pattern[k]] < hist.counts[pattern[anchor]]) anchor = k;
      }
      if (pattern.size() > n || isCancelled()) continue;
      const std::size_t lastStart = n - pattern.size();
      const Scanner scanner{store, names, n, pattern, anchor};
      const auto window = static_cast<std::size_t>(window_);

      long long lastExamined = -1;
      bool stop = false;
      scanner.scan(0, std::min(lastStart + 1, window), [&](int i) {
        lastExamined = i;
        stop = onHit(i);
        return !stop;
      });
      if (stop) return finish();

      std::size_t start = window;
      const int processors = platform::activeProcessorCount();
      const std::size_t sliceCap =
          std::min<std::size_t>(processors < 3 ? 2 : static_cast<std::size_t>(processors), kMaxSlices);
      while (start <= lastStart && !isCancelled()) {
        const std::size_t slices = std::min((lastStart - start) / window + 1, sliceCap);
        std::vector<std::vector<int>> found(slices);
        platform::concurrentPerform(slices, [&](std::size_t k) {
          const std::size_t from = start + k * window;
          const std::size_t to = std::min(start + (k + 1) * window, lastStart + 1);
          std::vector<int>& mine = found[k];
          scanner.scan(from, to, [&](int i) {
            if (mine.empty() || mine.back() != i) mine.push_back(i);
            return true;
          });
        });
        for (const std::vector<int>& slice : found) {
          for (int i : slice) {
            if (i <= lastExamined) continue;
            lastExamined = i;
            if (onHit(i)) return finish();
          }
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
      for (int i : later) {
        if (examine(i)) return finish();
      }
      if (isCancelled()) return {};
      if (overlayEntries(/*prefixPhase=*/false)) return results;
    }
  }
  if (isCancelled()) return {};
  return results;
}

}  // namespace pommelbox
