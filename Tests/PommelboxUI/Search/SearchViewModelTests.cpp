/*
 * Tests for SearchViewModel: how it runs queries and drops stale results, how it behaves when
 * inactive, keeps the selection in bounds, opens and copies results, and follows the service's
 * state. The fixture writes a small tree of files into a temporary folder and builds a ready fake
 * search service over it. Its background and deliver hooks only queue jobs, so each test decides
 * when searches run and when their results reach the model. Opens and reveals go to a recording
 * opener and copies go to a pasteboard. The service's state reaches the model through a
 * DispatchQueue on a run loop driven by a manual clock, so it shows only after that loop runs. The
 * last test checks the status line text for each SearchState.
 */
#include "PommelboxUI/Search/SearchViewModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/AppKit/Pasteboard.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/Search/FileOpening.h"
#include "PommelboxUI/Search/SearchFakes.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

namespace fs = std::filesystem;

// Records each call as "open <path>" or "reveal <path>", so a test can check the order and the
// targets without opening anything.
struct RecordingOpener final : FileOpening {
  void open(const std::string& path) override { calls.push_back("open " + path); }
  void reveal(const std::string& path) override { calls.push_back("reveal " + path); }
  std::vector<std::string> calls;
};

// Searches wait in a list the test runs in any order it likes; their results
// wait for the main queue, which the test runs too.
class SearchViewModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // canonical resolves links in the temporary path, so result paths compare equal to root plus a
    // file name.
    root = fs::canonical(dir.path()).string() + "/tree";
    fs::create_directories(root + "/reports");
    for (const char* name : {"/report.txt", "/report-2024.pdf", "/reports/annual report.docx", "/notes.md"})
      std::ofstream(root + name) << "x";
    // The service does its own work on serviceQueue, which a test drains by hand with runAll.
    service = search_fakes::readyService(root, dir.file("search-index.snap"), serviceQueue);
    // background and deliver only store jobs; mainQueue is where the model receives the service's
    // state changes.
    model = SearchViewModel::create({.service = service,
                                     .opener = opener,
                                     .pasteboard = pasteboard,
                                     .background = [this](std::function<void()> job) { searches.push_back(job); },
                                     .deliver = [this](std::function<void()> job) { deliveries.push_back(job); },
                                     .mainQueue = &main});
  }

  // Every search waiting, then every delivery, in the order given.
  void runSearches(bool newestFirst = false) {
    // The list is emptied before any job runs, so a search queued while these run waits for the
    // next call.
    auto jobs = std::exchange(searches, {});
    // Running the newest first makes a later query finish before earlier ones, which is the
    // out-of-order case the model must handle.
    if (newestFirst) std::reverse(jobs.begin(), jobs.end());
    for (auto& job : jobs) job();
  }
  void deliver() {
    // Takes the deliveries the same way, so deliveries queued while these run wait for the next
    // call.
    for (auto& job : std::exchange(deliveries, {})) job();
  }
  void settle() {
    runSearches();
    deliver();
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    // Compares by file name only, so expectations do not depend on the temporary root.
    for (const SearchResult& r : model->results()) out.push_back(fs::path(r.path).filename().string());
    return out;
  }

  testing_support::TempDir dir;
  std::string root;
  testing_support::ManualQueue serviceQueue;
  std::shared_ptr<SearchService> service;
  std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
  std::shared_ptr<platform::Pasteboard> pasteboard = std::make_shared<platform::Pasteboard>();
  // The loop runs only the jobs due up to the time it is asked to run to, and the clock moves only
  // when a test moves it.
  platform::ManualClock clock{1700000000};
  platform::RunLoop loop{clock};
  platform::DispatchQueue main{"test.main", loop};
  std::vector<std::function<void()>> searches;
  std::vector<std::function<void()>> deliveries;
  std::shared_ptr<SearchViewModel> model;
};

TEST_F(SearchViewModelTest, ThreeSearchesEndingInReverseOrderPublishOnlyTheLast) {
  // The model takes the service's current state when it is created, without any queue being run.
  EXPECT_EQ(model->state(), (SearchState{SearchState::Ready{5}})) << "the service's state from the start";
  // Three changes in a row, and each one queues a search.
  for (const char* text : {"r", "re", "report 2024"}) model->setQuery(text);
  EXPECT_EQ(searches.size(), 3u) << "no debounce: one search per change";
  // With the newest first, "report 2024" runs and delivers, and then "re" and "r" run after being
  // overtaken.
  runSearches(true);
  EXPECT_EQ(deliveries.size(), 1u) << "the overtaken searches stop and deliver nothing";
  deliver();
  EXPECT_EQ(names(), std::vector<std::string>{"report-2024.pdf"});

  // A late delivery of an older search is dropped on the main queue too.
  model->setQuery("notes");
  runSearches();
  // The "notes" search has already queued its delivery, and this new query makes that delivery
  // stale.
  model->setQuery("annual");
  // The stale "notes" delivery runs and is discarded, so the earlier results stay.
  deliver();
  EXPECT_EQ(names(), std::vector<std::string>{"report-2024.pdf"});
  settle();
  EXPECT_EQ(names(), std::vector<std::string>{"annual report.docx"});
}

TEST_F(SearchViewModelTest, BlankTextSearchesNothingAndTheSameTextDoesNotSearchAgain) {
  model->setQuery("report");
  settle();
  ASSERT_FALSE(model->results().empty());
  // The empty string, spaces with a tab, and an ideographic space all trim to nothing.
  for (const char* blank : {"", " \t ", "\u3000"}) {
    model->setQuery(blank);
    EXPECT_FALSE(model->isSearching()) << blank;
    EXPECT_TRUE(searches.empty());
    EXPECT_TRUE(model->results().empty());
    // With no results, the selection goes back to 0.
    EXPECT_EQ(model->selection(), 0);
  }
  // A line break is not trimmed, so "\n" starts a search.
  model->setQuery("\n");
  EXPECT_TRUE(model->isSearching()) << "a line break counts as text";
  model->setQuery("notes");
  settle();
  // The text is the same as the current query, so no new search is queued.
  model->setQuery("notes");
  EXPECT_TRUE(searches.empty());
}

TEST_F(SearchViewModelTest, AnyUnicodeInTheQueryIsSearchedWithoutHarm) {
  // The inputs are an embedded NUL, an emoji with a skin-tone modifier, a 10000-character run,
  // bytes that are not valid UTF-8, and Hangul with an extension.
  for (const std::string& text : {std::string("a\0b", 3), std::string("👍🏽 report"), std::string(10000, 'r'),
                                  std::string("\xff\xfe"), std::string("한글 .pdf")}) {
    model->setQuery(text);
    settle();
    // Each query must settle without failing and give at most 50 results.
    EXPECT_LE(model->results().size(), 50u);
  }
}

TEST_F(SearchViewModelTest, DeactivatingDropsResultsAtOnceAndReactivatingSearchesAgain) {
  model->setQuery("annual");
  settle();
  ASSERT_EQ(model->results().size(), 1u);
  model->setQuery("notes");  // running when the tab goes
  // Going inactive clears the results at once, before the running "notes" search is delivered.
  model->setActive(false);
  EXPECT_TRUE(model->results().empty());
  settle();
  EXPECT_TRUE(model->results().empty()) << "the late results are dropped";
  // While inactive the query is recorded but no search is queued; going active again searches for
  // it.
  model->setQuery("report");
  EXPECT_TRUE(searches.empty()) << "no search while inactive";
  model->setActive(true);
  settle();
  EXPECT_EQ(model->results().size(), 4u);
}

TEST_F(SearchViewModelTest, TheSelectionStaysWithinTheResults) {
  model->setQuery("report");  // the folder and three files
  settle();
  ASSERT_EQ(model->results().size(), 4u);
  // Worked steps: a move of -1 from 0 stays at 0, and a move of 5 stops at 3, the last of four
  // results. Selecting 4 or -1 is out of range and keeps 3. Selecting 1 gives 1, and a move of 1
  // then gives 2.
  const struct {
    const char* op;
    int argument;
    int expected;
  } steps[] = {
      {"move", -1, 0}, {"move", 5, 3}, {"select", 4, 3}, {"select", -1, 3}, {"select", 1, 1}, {"move", 1, 2},
  };
  for (const auto& s : steps) {
    if (std::string(s.op) == "move") {
      model->moveSelection(s.argument);
    } else {
      model->select(s.argument);
    }
    EXPECT_EQ(model->selection(), s.expected) << s.op << " " << s.argument;
  }
  model->setQuery("report txt");
  settle();
  EXPECT_EQ(model->selection(), 0) << "new results start at the top";
  // "zzz" matches nothing, so moving stays at 0 and nothing is selected.
  model->setQuery("zzz");
  settle();
  model->moveSelection(1);
  EXPECT_EQ(model->selection(), 0);
  EXPECT_FALSE(model->selected());
}

TEST_F(SearchViewModelTest, ResultsOpenRevealAndCopyTheirPath) {
  model->setQuery("notes");
  settle();
  ASSERT_TRUE(model->selected());
  const SearchResult result = *model->selected();
  // Opening and revealing act on the selected result, while copyPath acts on the result it is
  // given.
  model->openSelection();
  model->revealSelection();
  model->copyPath(result);
  EXPECT_EQ(opener->calls, (std::vector<std::string>{"open " + root + "/notes.md", "reveal " + root + "/notes.md"}));
  // The pasteboard receives the full path as plain text.
  EXPECT_EQ(pasteboard->stringForType(platform::Pasteboard::typeString), root + "/notes.md");
}

TEST_F(SearchViewModelTest, TheStateFollowsTheServiceOnTheMainQueue) {
  // Turning search off and refreshing lets the service change state, but only once its queue has
  // run.
  service->settings()->setEnabled(false);
  service->refresh();
  serviceQueue.runAll();
  // The service has moved on, but the model keeps Ready until the main queue hands it the change.
  EXPECT_EQ(model->state(), (SearchState{SearchState::Ready{5}}));
  // Running the loop up to the current time delivers the queued state change.
  loop.runUntil(clock.now());
  EXPECT_EQ(model->state(), (SearchState{SearchState::Off{}}));
  model->setQuery("report");
  settle();
  EXPECT_TRUE(model->results().empty()) << "no index, no results";
}

// The Building count is grouped by locale: commas for en_US, dots for de_DE. Ready with no update
// time shows "-", and an update 7200 seconds before now reads "2 hours ago". Failed, Off and
// NeedsPermission give their fixed localized lines whatever they carry.
TEST(SearchStatusText, EachStateHasItsLine) {
  L10n::Override english{L10nLanguage::en};
  // now is passed in, so the relative update time is worked out from it and not from the real
  // clock.
  const double now = 1700000000;
  const struct {
    SearchState state;
    std::optional<double> updated;
    const char* locale;
    std::string expected;
  } cases[] = {
      {{SearchState::Building{1234567}}, std::nullopt, "en_US", "Building the index: 1,234,567 found so far"},
      {{SearchState::Building{1234567}}, std::nullopt, "de_DE", "Building the index: 1.234.567 found so far"},
      {{SearchState::Ready{1234567}}, std::nullopt, "en_US", "Ready: 1,234,567 indexed, updated -"},
      {{SearchState::Ready{12}}, now - 7200, "en_US", "Ready: 12 indexed, updated 2 hours ago"},
      {{SearchState::Failed{"FSEvents"}}, now, "en_US", L10n::t(L10n::Key::searchStatusFailed)},
      {{SearchState::Off{}}, now, "en_US", L10n::t(L10n::Key::searchStatusOff)},
      {{SearchState::NeedsPermission{}}, now, "en_US", L10n::t(L10n::Key::searchStatusNeedsAccess)},
  };
  for (const auto& c : cases) EXPECT_EQ(SearchStatusText::line(c.state, c.updated, now, c.locale), c.expected);
}

}  // namespace
}  // namespace pommelbox
