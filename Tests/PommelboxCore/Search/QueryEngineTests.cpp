/*
 * Checks query parsing and the search engine over built indexes: how words and ext: filters pick
 * entries, the order results come in, how an overlay adds and hides paths, and that cancelling
 * yields nothing. indexOf builds a small index under one root, search parses text and lists the
 * result paths, and FakeOverlay serves fixed per-region delta entries and a set of dead paths
 * through the QueryOverlay interface. Two larger tests compare the engine with Reference, a
 * brute-force filter over a generated tree. Others check that every limited search returns exactly
 * the head of the unlimited one, also while the overlay hides many names.
 */
#include "PommelboxCore/Search/QueryEngine.h"

#include <algorithm>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "GeneratedTree.h"
#include "PommelboxCore/Search/ParallelWalker.h"
#include "Support/TempDir.h"

namespace pommelbox::query_engine_tests {
namespace {

// Cancellation check for searches that must run to completion; the engine calls it during the scan
// and returns nothing once it answers true.
const auto never = [] { return false; };

// Query terms are compared as raw bytes, so expected terms are built from string literals with
// this.
Bytes bytes(std::string_view s) { return {s.begin(), s.end()}; }

// Builds an index with the single root "/" and home at /Users/u by default, so paths under home go
// to the user region and default noisy names such as node_modules to the noisy one; parent folders
// of added paths are listed too, as the "X" search below counts /x.
std::shared_ptr<const SearchIndex> indexOf(const std::vector<std::pair<std::string, bool>>& paths,
                                           const std::string& home = "/Users/u") {
  IndexBuilder builder({"/"}, RegionClassifier(home, RegionClassifier::defaultNoisyNames(), {}));
  for (const auto& [path, isDir] : paths) builder.add(path, isDir);
  return builder.build();
}

std::vector<std::string> paths(const std::vector<SearchResult>& results) {
  std::vector<std::string> out;
  for (const SearchResult& r : results) out.push_back(r.path);
  return out;
}

// Parses the text and dereferences the result unchecked, so callers must pass text holding at
// least one word or extension.
std::vector<std::string> search(const QueryEngine& engine, std::string_view text, int limit = 100) {
  return paths(engine.search(*SearchQuery::parse(text), limit, never));
}

class FakeOverlay : public QueryOverlay {
 public:
  // Indexed by region number 0 to 2; deltaEntries hands out a fresh copy of one slot on each call,
  // so a search sees the slot as it was when it asked.
  std::array<std::vector<DeltaEntry>, 3> entries;
  std::set<std::string> dead;
  std::shared_ptr<const std::vector<DeltaEntry>> deltaEntries(int region) override {
    return std::make_shared<const std::vector<DeltaEntry>>(entries[static_cast<std::size_t>(region)]);
  }
  // Exact, case-sensitive match on the whole path: hiding /d/A.txt leaves /d/a.txt visible.
  bool isDead(std::string_view path) override { return dead.count(std::string(path)) > 0; }
};

TEST(SearchQueryTests, ParsesWordsAndExtensions) {
  // Words split on spaces and tabs and are lowercased; ext: is recognised in any case, its list
  // splits on commas, dots around each item are stripped, empty items are dropped and a repeated
  // extension (pdf twice here) is kept once.
  const auto q = SearchQuery::parse("Report \t 2024 ext:pdf,.docx EXT:..PDF.,,md");
  ASSERT_TRUE(q);
  EXPECT_EQ(q->terms, (std::vector<Bytes>{bytes("report"), bytes("2024")}));
  EXPECT_EQ(q->extensions, (std::vector<std::string>{"pdf", "docx", "md"}));
  // Repeated words are not merged, unlike extensions.
  EXPECT_EQ(SearchQuery::parse("a a")->terms.size(), 2u);
  // Text with no word and no usable extension parses to nothing.
  for (const char* none : {"", "   \t ", "ext:", "ext:,.,"}) EXPECT_FALSE(SearchQuery::parse(none)) << none;
}

TEST(QueryEngineTests, OrdersByRegionThenPrefixThenIndex) {
  // myreport.txt lies under home, node_modules/report in a noisy folder, the rest elsewhere;
  // within /opt both names starting with rep come before old-report.txt, and those two keep the
  // order they were added in.
  const auto index = indexOf({{"/Users/u/myreport.txt", false},
                              {"/opt/old-report.txt", false},
                              {"/opt/report.pdf", false},
                              {"/opt/report.txt", false},
                              {"/Users/u/node_modules/report", false}});
  const QueryEngine engine(index, {}, 1024);
  EXPECT_EQ(search(engine, "rep"),
            (std::vector<std::string>{"/Users/u/myreport.txt", "/opt/report.pdf", "/opt/report.txt",
                                      "/opt/old-report.txt", "/Users/u/node_modules/report"}));
  // A limit keeps the head of that order, and a limit of zero returns nothing.
  EXPECT_EQ(search(engine, "rep", 1), std::vector<std::string>{"/Users/u/myreport.txt"});
  EXPECT_TRUE(engine.search(*SearchQuery::parse("rep"), 0, never).empty());
}

TEST(QueryEngineTests, ExtensionsMatchOnlyAtTheEndOfNames) {
  // Extension matching ignores case but needs a dot right before the extension at the end of the
  // name: b.pdfx and the dotless pdf fail.
  const auto index = indexOf(
      {{"/d/A.PDF", false}, {"/d/b.pdfx", false}, {"/d/a.tar.gz", false}, {"/d/pdf", false}, {"/d/report.pdf", false}});
  const QueryEngine engine(index, {}, 1024);
  EXPECT_EQ(search(engine, "ext:PDF"), (std::vector<std::string>{"/d/A.PDF", "/d/report.pdf"}));
  // With no words an entry is listed once per extension it matches, so a.tar.gz appears for both
  // gz and tar.gz.
  EXPECT_EQ(search(engine, "ext:gz,tar.gz"), (std::vector<std::string>{"/d/a.tar.gz", "/d/a.tar.gz"}));
  // Alongside words, extensions only filter, listing each entry at most once.
  EXPECT_EQ(search(engine, "rep ext:pdf"), std::vector<std::string>{"/d/report.pdf"});
}

TEST(QueryEngineTests, LongestWordMustMatchTheNameOthersAnywhereInThePath) {
  const auto index =
      indexOf({{"/x/2024/reports.xlsx", false}, {"/x/other/reports.xlsx", false}, {"/x/Reports/2024.xlsx", false}});
  const QueryEngine engine(index, {}, 1024);
  // reports is the longest word, so it must be in the name, while 2024 may sit in any folder:
  // Reports/2024.xlsx fails as its name lacks reports, other/reports.xlsx as its path lacks 2024.
  EXPECT_EQ(search(engine, "2024 reports"), std::vector<std::string>{"/x/2024/reports.xlsx"});
  // A single byte still goes through the anchored scan.
  EXPECT_EQ(search(engine, "X").size(), 4u);  // the folder /x and the three .xlsx files
}

TEST(QueryEngineTests, OverlayAddsEntriesAndHidesDeadPathsExactly) {
  const auto index = indexOf({{"/d/A.txt", false}, {"/d/a.txt", false}, {"/d/b.txt", false}});
  auto overlay = std::make_shared<FakeOverlay>();
  overlay->dead = {"/d/A.txt"};
  // These overlay entries share the region of the /d index entries, so they interleave with them
  // in the order the next comment gives.
  overlay->entries[1] = {DeltaEntry("/d/new.txt", false, 1), DeltaEntry("/d/A.txt", false, 1),
                         DeltaEntry("/e/xa.txt", false, 1)};
  const QueryEngine engine(index, overlay, 1024);
  // Index prefix hits, overlay prefix hits, index other hits, overlay other hits.
  EXPECT_EQ(search(engine, "a"), (std::vector<std::string>{"/d/a.txt", "/d/A.txt", "/e/xa.txt"}));
  EXPECT_EQ(search(engine, "ext:txt"),
            (std::vector<std::string>{"/d/a.txt", "/d/b.txt", "/d/new.txt", "/d/A.txt", "/e/xa.txt"}));
  // Gone overlay: plain index.
  overlay.reset();
  // The engine does not keep the overlay alive: once its last owner drops it, /d/A.txt is no
  // longer hidden and the overlay entries are gone.
  EXPECT_EQ(search(engine, "a"), (std::vector<std::string>{"/d/A.txt", "/d/a.txt"}));
}

TEST(QueryEngineTests, CancellationGivesNothingEvenAfterHits) {
  const auto index = indexOf({{"/d/a1", false}, {"/d/a2", false}});
  const QueryEngine engine(index, {}, 1024);
  int calls = 0;
  // The check turns true only on its third call; even so the search returns an empty list rather
  // than a partial one.
  EXPECT_TRUE(engine.search(*SearchQuery::parse("a"), 10, [&] { return ++calls > 2; }).empty());
}

// The reference semantics, written independently of the scanner.
struct Reference {
  // Plain byte substring search, with the needle's bytes read as chars.
  static bool contains(std::string_view hay, const Bytes& needle) {
    return std::string_view(hay).find(std::string_view(reinterpret_cast<const char*>(needle.data()), needle.size())) !=
           std::string_view::npos;
  }
  static bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
  }
  // How many times the engine must list this entry.
  static int matches(const SearchQuery& q, const std::string& path) {
    // Case and Unicode folding come from the same normalizer the index uses, applied once to the
    // name and once to the whole path.
    const std::string name = name_normalizer::foldedText(lastPathComponent(path));
    const std::string folded = name_normalizer::foldedText(path);
    // Extension-only queries count one listing per matching extension, mirroring the ext:gz,tar.gz
    // case.
    if (q.terms.empty()) {
      int n = 0;
      for (const std::string& ext : q.extensions) n += endsWith(name, "." + ext) ? 1 : 0;
      return n;
    }
    // Strict > keeps the first of equally long words; for "docs readme" the six-byte readme is the
    // one that must be in the name.
    const Bytes* longest = &q.terms.front();
    for (const Bytes& t : q.terms) {
      if (t.size() > longest->size()) longest = &t;
    }
    if (!contains(name, *longest)) return 0;
    if (!q.extensions.empty()) {
      bool any = false;
      for (const std::string& ext : q.extensions) any = any || endsWith(name, "." + ext);
      if (!any) return 0;
    }
    // Every word, the longest included, must occur somewhere in the folded full path.
    for (const Bytes& t : q.terms) {
      if (!contains(folded, t)) return 0;
    }
    return 1;
  }
};

TEST(QueryEngineTests, EveryQueryEqualsBruteForceFilterOfTheGeneratedTree) {
  testing_support::TempDir dir;
  testing_search::generateTree(dir.path(), 11, 300, 20);
  const std::string home = dir.path() + "/home";
  // The walker's home is the generated home folder, so entries land in all three regions.
  ParallelWalker walker(WalkOptions(dir.path(), {}, {}, 4, QualityOfService::userInitiated, 20),
                        RegionClassifier(home, RegionClassifier::defaultNoisyNames(), {}));
  const auto index = walker.run(never);
  ASSERT_TRUE(index);
  const auto listing = testing_search::listTree(dir.path());
  // Joining folded names gives the folded display path, Unicode names included.
  for (int r = 0; r < 3; ++r) {
    for (int i = 0; i < index->region(r).count(); ++i) {
      std::string folded;
      index->appendFoldedPath(r, i, folded);
      ASSERT_EQ(folded, name_normalizer::foldedText(index->displayPath(r, i)));
    }
  }
  // A small window forces the sliced parallel scan on this small tree.
  for (int window : {1024, 1 << 20}) {
    const QueryEngine engine(index, {}, window);
    // Queries cover case, precomposed and decomposed accents, multi-byte names, punctuation-only
    // words, several extensions, words found only in folders, and words matching nothing.
    for (const char* text : {"report", "REP", "r", "caf\xC3\xA9", "CAFE\xCC\x81", "\xED\x95\x9C", "2024 report",
                             "ext:pdf", "ext:gz,tar.gz", "notes ext:md,txt", "a.tar", "-1", ".", "docs readme",
                             "\xC3\xA4rger", "zzz-not-there", "photo jpg", "node_modules", "x ext:pdfx"}) {
      SCOPED_TRACE(text);
      const SearchQuery q = *SearchQuery::parse(text);
      // A limit of 1 << 30 acts as no limit, so every match is compared.
      const std::vector<SearchResult> results = engine.search(q, 1 << 30, never);
      std::map<std::string, int> got, want;
      // Counting per path also checks duplicates: an entry matching two extensions must come
      // twice.
      for (const SearchResult& r : results) ++got[r.path];
      for (const auto& e : listing) {
        if (int n = Reference::matches(q, e.path)) want[e.path] = n;
      }
      EXPECT_EQ(got, want);
      // Regions never go backwards; within a region, names that start with
      // the longest word come first.
      for (std::size_t i = 1; i < results.size(); ++i) EXPECT_LE(results[i - 1].region, results[i].region);
      if (!q.terms.empty()) {
        const Bytes* longest = &q.terms.front();
        for (const Bytes& t : q.terms) {
          if (t.size() > longest->size()) longest = &t;
        }
        const std::string prefix(longest->begin(), longest->end());
        for (std::size_t i = 1; i < results.size(); ++i) {
          if (results[i].region != results[i - 1].region) continue;
          // rfind(prefix, 0) == 0 tests whether the folded name starts with the longest word.
          const bool before = name_normalizer::foldedText(lastPathComponent(results[i - 1].path)).rfind(prefix, 0) == 0;
          const bool now = name_normalizer::foldedText(lastPathComponent(results[i].path)).rfind(prefix, 0) == 0;
          // A prefix hit right after a non-prefix hit in the same region would break the order.
          EXPECT_FALSE(now && !before) << results[i].path;
        }
      }
    }
  }
}

// A search that stops at a limit answers the head of the unlimited search,
// also when words other than the longest reject most of the names that hold
// it somewhere other than at their start.
TEST(QueryEngineTests, ALimitedSearchAnswersTheHeadOfTheUnlimitedOne) {
  testing_support::TempDir dir;
  testing_search::generateTree(dir.path(), 5, 200, 20);
  ParallelWalker walker(WalkOptions(dir.path(), {}, {}, 4, QualityOfService::userInitiated, 20),
                        RegionClassifier(dir.path() + "/home", RegionClassifier::defaultNoisyNames(), {}));
  const auto index = walker.run(never);
  ASSERT_TRUE(index);
  for (int window : {1024, 1 << 20}) {
    const QueryEngine engine(index, {}, window);
    for (const char* text : {"port", "2024 port", "deep port", "photos eport", "e", "notes ext:md,txt", "ext:pdf,gz"}) {
      const SearchQuery q = *SearchQuery::parse(text);
      const std::vector<SearchResult> all = engine.search(q, 1 << 30, never);
      for (int limit : {1, 2, 3, 7, 50}) {
        SCOPED_TRACE(std::string(text) + " limit " + std::to_string(limit) + " window " + std::to_string(window));
        // head is the first min(limit, size) results of the unlimited search.
        const std::vector<SearchResult> head(all.begin(),
                                             all.begin() + std::min<std::ptrdiff_t>(limit, std::ssize(all)));
        EXPECT_EQ(engine.search(q, limit, never), head);
      }
    }
  }

  // Far more names with the word inside than the limit, all but the last
  // rejected by the other word, across several slices of the scan.
  std::vector<std::pair<std::string, bool>> listing;
  for (int i = 0; i < 600; ++i) listing.push_back({"/a/axport" + std::to_string(i), false});
  listing.push_back({"/kept/axport", false});
  // xport (5 bytes) outweighs kept (4), so it is matched against names: /kept/xport starts with it
  // and leads, /kept/axport holds it further in and follows, and kept drops all 600 /a names.
  listing.push_back({"/kept/xport", false});
  const auto rejecting = indexOf(listing);
  for (int window : {1024, 1 << 20}) {
    const QueryEngine engine(rejecting, {}, window);
    EXPECT_EQ(search(engine, "kept xport", 1), std::vector<std::string>{"/kept/xport"});
    EXPECT_EQ(search(engine, "kept xport", 2), (std::vector<std::string>{"/kept/xport", "/kept/axport"}));
  }
}

// The scan keeps at most `limit` names of each kind per stretch, leaves out
// stretches once earlier ones hold enough, and looks only for names that
// start with the word once enough hold it further in. Names the overlay
// hides must still not cost a result: whatever was left out is scanned.
TEST(QueryEngineTests, NamesTheOverlayHidesNeverCostALimitedSearchItsResults) {
  std::vector<std::pair<std::string, bool>> listing;
  for (int i = 0; i < 300; ++i) listing.push_back({"/in/xport" + std::to_string(i), false});
  for (int i = 0; i < 200; ++i) listing.push_back({"/pre/port" + std::to_string(i), false});
  for (int i = 0; i < 40; ++i) listing.push_back({"/in/yport" + std::to_string(i), false});
  const auto index = indexOf(listing);
  auto overlay = std::make_shared<FakeOverlay>();
  for (int i = 0; i < 150; ++i) overlay->dead.insert("/pre/port" + std::to_string(i));
  // After these, 10 xport, 50 pre/port and all 40 yport names remain visible.
  for (int i = 0; i < 290; ++i) overlay->dead.insert("/in/xport" + std::to_string(i));

  struct Case {
    const char* text;
    std::size_t count;  // results of the unlimited search
  };
  // For port, the 50 names starting with it come first, then the 10 + 40 holding it inside; pre
  // and e/ occur only in /pre paths, in/ only in /in paths, and the folders /in and /pre never
  // match since their names lack port.
  for (const Case& c : {Case{"port", 50 + 10 + 40}, Case{"pre port", 50}, Case{"e/ port", 50},
                        Case{"in/ port", 10 + 40}, Case{"xport", 10}}) {
    for (int window : {1024, 1 << 20}) {
      const QueryEngine engine(index, overlay, window);
      const SearchQuery q = *SearchQuery::parse(c.text);
      const std::vector<SearchResult> all = engine.search(q, 1 << 30, never);
      EXPECT_EQ(all.size(), c.count) << c.text;
      // Dead index paths must never surface.
      for (const SearchResult& r : all) EXPECT_FALSE(overlay->dead.count(r.path)) << r.path;
      // Every small limit, so that some equals the names of a kind that the
      // first stretches hold.
      for (int limit = 1; limit <= 120; ++limit) {
        SCOPED_TRACE(std::string(c.text) + " limit " + std::to_string(limit) + " window " + std::to_string(window));
        const std::vector<SearchResult> head(all.begin(),
                                             all.begin() + std::min<std::ptrdiff_t>(limit, std::ssize(all)));
        EXPECT_EQ(engine.search(q, limit, never), head);
      }
    }
  }
}
}  // namespace
}  // namespace pommelbox::query_engine_tests
