// The drawer's card as it shows the models, through a headless host: the tab
// bar, the one search field and what each state of the file search shows,
// the recent files and the rows of both lists.

#include "PommelboxUI/Drawer/DrawerView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/AppKit/WorkspaceControl.h"
#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"
#include "PommelboxCore/Search/ParallelWalker.h"
#include "PommelboxUI/Drawer/DrawerFixture.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/Notes/MemosView.h"
#include "PommelboxUI/PaneShots.h"
#include "Support/ImageAccessibility.h"

namespace pommelbox {
namespace {

using drawer_fixture::DrawerModels;
using namespace platform::views;
using L10n::Key;

class DrawerViewTest : public ::testing::Test {
 protected:
  DrawerViewTest() { services.bindMainThread(); }

  // Runs the main run loop's jobs due by the manual clock's time, which is where the search view
  // models deliver their results.
  void settle() { services.mainRunLoop().runUntil(clock.now()); }
  DrawerViewContext context() {
    // The context carries the manual clock, an en_US locale for formatting, the workspace whose
    // opened URLs tests read, and the fixture's root folder.
    return {{[this] { return clock.now(); }, "en_US", {}}, services.workspace(), models.root};
  }
  std::unique_ptr<ViewHost> host(DrawerContent content) {
    // The builder captures content and context by value, so every rebuild makes the DrawerView
    // from the same inputs.
    return std::make_unique<ViewHost>(Size{DrawerView::width, DrawerView::height},
                                      [content, ctx = context()] { return component<DrawerView>(content, ctx); });
  }

  // A search model over a service in the state asked for.
  enum class State { ready, off, needsPermission, building, failed };
  // Builds a real search service over fakes. Off disables the settings, needsPermission refuses
  // access, and failed makes the event stream's start fail. Building uses a walk that reports
  // 1234567 found and returns no index, so indexing never finishes.
  std::shared_ptr<SearchViewModel> searchIn(State state) {
    auto settings = SearchSettings::ephemeral();
    settings->setRoot(models.root);
    settings->setEnabled(state != State::off);
    auto access = std::make_shared<search_fakes::FakeAccess>();
    access->granted = state != State::needsPermission;
    auto events = std::make_shared<search_fakes::FakeEvents>();
    events->startSucceeds = state != State::failed;
    SearchService::Walk walk;
    if (state == State::building) {
      walk = [](const WalkOptions&, const std::function<bool()>&, const std::function<void(long long)>& progress) {
        progress(1234567);
        return std::shared_ptr<const SearchIndex>();
      };
    }
    auto service = SearchService::create(settings, access, events, dir.file("states.snap"), walk,
                                         stateQueue.scheduler(), stateQueue.scheduler());
    service->refresh();
    // The service's state work runs on stateQueue; running all of it here settles the state before
    // the view is built.
    stateQueue.runAll();
    // The fixture holds each service for the rest of the test.
    services_.push_back(service);
    return SearchViewModel::create(
        {.service = service,
         .opener = models.opener,
         .pasteboard = services.pasteboard(),
         .background = [](std::function<void()> job) { job(); },
         .deliver = [this](std::function<void()> job) { services.mainQueue().async(std::move(job)); },
         .mainQueue = &services.mainQueue()});
  }
  DrawerContent contentWith(const std::shared_ptr<SearchViewModel>& search, DrawerTab tab) {
    // Stores the tab as the remembered one so that the new tabs model opens on it.
    EXPECT_TRUE(models.tabDefaults->set(DrawerTabSettings::lastTabKey, platform::PlistValue(toRaw(tab))));
    auto tabs = DrawerTabsModel::create(models.tabDefaults, search, models.clipboard, models.memos);
    return {models.files, search, tabs, models.clipboard, models.memos};
  }
  // The row counts as shown when a node with the field's identifier is in the tree.
  bool searchRowShown(ViewHost& h) { return h.find(By::identifier(DrawerView::searchFieldIdentifier)).has_value(); }

  // All tests start with English texts.
  L10n::Override english{L10nLanguage::en};
  platform::ManualClock clock{1700000000};
  platform::PlatformServices services{{.clock = &clock, .ephemeralDefaults = true}};
  testing_support::TempDir dir;
  DrawerModels models{services, dir, DrawerModels::Search::ready, [this] { return clock.now(); }};
  testing_support::ManualQueue stateQueue;
  std::vector<std::shared_ptr<SearchService>> services_;
};

TEST_F(DrawerViewTest, TheSearchRowShowsOnEveryTabButTheFilesTabWithSearchOff) {
  // Only the files tab with search off hides the row. The other tabs keep it even with search off,
  // each with its own placeholder.
  const struct {
    DrawerTab tab;
    State state;
    bool row;
    const char* placeholder;
  } cases[] = {
      {DrawerTab::files, State::off, false, ""},
      {DrawerTab::files, State::needsPermission, true, "searchPlaceholder"},
      {DrawerTab::files, State::failed, true, "searchPlaceholder"},
      {DrawerTab::files, State::building, true, "searchPlaceholder"},
      {DrawerTab::clipboard, State::off, true, "clipboardSearchPlaceholder"},
      {DrawerTab::memos, State::off, true, "memoSearchPlaceholder"},
  };
  for (const auto& c : cases) {
    auto search = searchIn(c.state);
    auto h = host(contentWith(search, c.tab));
    SCOPED_TRACE(c.placeholder);
    EXPECT_EQ(searchRowShown(*h), c.row);
    if (c.row) {
      // With an empty query, the field's text is that tab's placeholder.
      EXPECT_EQ(h->find(By::identifier(DrawerView::searchFieldIdentifier))->text, L10n::string(c.placeholder));
    }
  }
}

TEST_F(DrawerViewTest, WhatTheFilesTabShowsInEachStateOfTheSearch) {
  // Each case lists texts that must show and texts that must not; the first text to show names the
  // case in the trace.
  const struct {
    State state;
    const char* query;
    std::vector<std::string> shows;
    std::vector<std::string> hides;
  } cases[] = {
      {State::off, "report", {L10n::t(Key::drawerRecentHeader), "notes.md"}, {}},
      {State::needsPermission,
       "report",
       {L10n::t(Key::searchNeedsAccess), L10n::t(Key::searchOpenPrivacy)},
       {L10n::t(Key::drawerRecentHeader)}},
      {State::building, "report", {"Indexing… 1,234,567 found so far"}, {}},
      {State::failed, "report", {L10n::t(Key::searchFailed)}, {}},
      {State::ready, "zzz", {L10n::t(Key::searchNoResults)}, {}},
      {State::ready, "   ", {L10n::t(Key::drawerRecentHeader)}, {L10n::t(Key::searchNoResults)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows.front());
    auto search = searchIn(c.state);
    auto h = host(contentWith(search, DrawerTab::files));
    // The recent list is refreshed each time, so the off and blank cases have a recent file to
    // show.
    models.files->refresh();
    search->setQuery(c.query);
    settle();
    // With search off the query is ignored and the recent list shows. In the building state, the
    // walk's 1234567 appears as "1,234,567" in the en_US format.
    const auto texts = h->texts();
    for (const auto& text : c.shows) EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
    for (const auto& text : c.hides) EXPECT_EQ(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
  }
  // The permission notice's button opens the Full Disk Access page.
  auto search = searchIn(State::needsPermission);
  auto h = host(contentWith(search, DrawerTab::files));
  search->setQuery("report");
  settle();
  ASSERT_TRUE(h->tap(By::text(L10n::t(Key::searchOpenPrivacy))));
  // The button makes the workspace open one settings URL, which the control records.
  EXPECT_EQ(controlOf(*services.workspace()).openedURLs(),
            std::vector<std::string>{"x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles"});
}

TEST_F(DrawerViewTest, TheFieldIsTheQueryTheClearButtonEmptiesItAndBlanksFilterNothing) {
  auto h = host(models.content());
  models.tabs->select(DrawerTab::files);
  ASSERT_TRUE(h->setText(By::identifier(DrawerView::searchFieldIdentifier), "   "));
  // The field writes its text through to the query unchanged, spaces included.
  EXPECT_EQ(models.search->query(), "   ");
  EXPECT_FALSE(h->find(By::identifier(DrawerView::clearButtonIdentifier))) << "no clear button for blanks";
  EXPECT_TRUE(h->find(By::text(L10n::t(Key::drawerRecentHeader))));

  ASSERT_TRUE(h->setText(By::identifier(DrawerView::searchFieldIdentifier), "report"));
  // settle lets the non-blank query bring its results and the clear button.
  settle();
  ASSERT_TRUE(h->tap(By::identifier(DrawerView::clearButtonIdentifier)));
  EXPECT_EQ(models.search->query(), "");
  // Without settle, this shows that the button goes away in the same rebuild that empties the
  // query.
  EXPECT_FALSE(h->find(By::identifier(DrawerView::clearButtonIdentifier))) << "gone in the same update";

  // A tab button only switches tabs: the field keeps the focus it had.
  ASSERT_TRUE(h->focus(By::identifier(DrawerView::searchFieldIdentifier)));
  ASSERT_TRUE(h->tap(By::text(L10n::t(Key::drawerTabClipboard))));
  EXPECT_EQ(models.tabs->tab(), DrawerTab::clipboard);
  EXPECT_EQ(h->focusedNode()->identifier, DrawerView::searchFieldIdentifier);
}

// The magnifier beside the field only draws the eye; the clear button,
// a symbol alone, says what it does in the user's language.
TEST_F(DrawerViewTest, TheSearchRowReadsAsItsFieldAndAClearButtonWithWords) {
  for (const DrawerTab tab : allDrawerTabs()) {
    models.tabs->select(tab);
    models.search->setQuery("report");
    settle();
    auto h = host(models.content());
    for (const L10nLanguage language : allL10nLanguages) {
      L10n::Override texts(language);
      // The override changes the texts, and rebuild makes the host show them.
      h->rebuild();
      SCOPED_TRACE(std::string(toRaw(tab)) + " (" + std::string(toRaw(language)) + ")");
      const auto magnifier = h->find(By::text("magnifyingglass").withRole(Role::image));
      ASSERT_TRUE(magnifier);
      EXPECT_TRUE(magnifier->isAccessibilityHidden);
      const auto clear = h->find(By::identifier(DrawerView::clearButtonIdentifier));
      ASSERT_TRUE(clear);
      // The clear button's label is the localised clear text in each language, and that text must
      // not be empty.
      EXPECT_EQ(clear->accessibilityLabel, L10n::t(Key::drawerSearchClear));
      EXPECT_FALSE(L10n::t(Key::drawerSearchClear).empty());
    }
  }
}

TEST_F(DrawerViewTest, AClickAnywhereAlongTheSearchFieldFocusesIt) {
  auto h = host(contentWith(models.search, DrawerTab::files));
  for (const char* query : {"", "report"}) {
    models.search->setQuery(query);
    settle();
    const Rect field = h->find(By::identifier(DrawerView::searchFieldIdentifier))->frame;
    // Clicks at the field's middle and 2 points inside its right edge, with and without text; the
    // trace prints the offset from the field's left edge.
    for (const double x : {field.midX(), field.maxX() - 2}) {
      SCOPED_TRACE(testing::Message() << "\"" << query << "\" at " << x - field.x);
      // Focus is cleared first, so each click must give the focus itself.
      h->clearFocus();
      EXPECT_TRUE(h->click({x, field.midY()}));
      const auto focused = h->focusedNode();
      // An empty identifier stands for no focused node, so a miss fails the comparison instead of
      // dereferencing nothing.
      EXPECT_EQ(focused ? focused->identifier : "", DrawerView::searchFieldIdentifier);
    }
  }
}

TEST_F(DrawerViewTest, EachRaiseOfTheFocusTokenFocusesTheFieldAgain) {
  models.tabs->select(DrawerTab::memos);
  auto h = host(models.content());
  // Opening on memos puts the focus in a new memo's editor.
  EXPECT_EQ(h->focusedNode()->role, Role::textEditor) << "a new memo editor takes the focus";
  models.search->raiseFocusToken();
  EXPECT_EQ(h->focusedNode()->identifier, DrawerView::searchFieldIdentifier);
  ASSERT_TRUE(h->focus(By::role(Role::textEditor)));
  // A second raise after focus went back to the editor still moves it to the field, so each raise
  // counts, not only the first.
  models.search->raiseFocusToken();
  EXPECT_EQ(h->focusedNode()->identifier, DrawerView::searchFieldIdentifier);
  EXPECT_FALSE(h->focusedNode()->showsFocusRing) << "the field draws no ring";
}

TEST_F(DrawerViewTest, RecentFilesAndTheirNotice) {
  namespace fs = std::filesystem;
  models.tabs->select(DrawerTab::files);
  auto h = host(models.content());
  // Nothing listed yet, nothing unreadable.
  EXPECT_TRUE(h->find(By::text(L10n::t(Key::drawerRecentEmpty))));

  // Two folders that cannot be listed (files stand where they should be),
  // and names that need care.
  std::ofstream(models.root + "/Shots") << "x";
  // "%@" in a folder name checks that names are inserted as arguments; a format would treat it as
  // a placeholder.
  std::ofstream(models.root + "/Scans %@") << "x";
  // A name with a leading dash, a newline and an ill-formed byte.
  const std::string odd = models.root + "/Downloads/-rf\nline\xff.txt";
  std::ofstream(odd) << "x";
  auto files = DrawerViewModel::create(
      {{models.root + "/Shots", models.root + "/Downloads", models.root + "/Scans %@"}, 20}, models.opener,
      [](std::function<void()> job) { job(); }, [](std::function<void()> job) { job(); });
  files->refresh();
  DrawerContent content = models.content();
  content.files = files;
  auto h2 = host(content);
  // Only the two files standing where folders should be are named, in the order the folders were
  // given.
  EXPECT_TRUE(h2->find(By::text("Allow access to show recent files from: Shots, Scans %@")))
      << "names are arguments, never part of the format";
  EXPECT_FALSE(h2->find(By::text(L10n::t(Key::drawerRecentEmpty))));
  // The name shows on one line, with the newline as a space and the ill-formed byte replaced.
  const auto row = h2->find(By::text("-rf line\xEF\xBF\xBD.txt"));
  ASSERT_TRUE(row) << "one line, ill-formed bytes replaced";
  EXPECT_TRUE(h2->find(By::text("Downloads")));

  // A single click does nothing; a double click opens; the menu reveals;
  // a drag offers the file itself.
  const auto rowNode = h2->findAll(By::role(Role::button)).back();
  // A single tap on a row is not handled and opens nothing.
  EXPECT_FALSE(h2->tap(By::path(rowNode.path)));
  ASSERT_TRUE(h2->doubleTap(By::path(rowNode.path)));
  EXPECT_EQ(models.opener->calls.size(), 1u);
  EXPECT_EQ(rowNode.contextMenu, (std::vector<std::string>{L10n::t(Key::drawerOpen), L10n::t(Key::drawerReveal)}));
  EXPECT_EQ(h2->findAll(By::role(Role::button)).back().dragFiles.size(), 1u);

  ASSERT_TRUE(h2->tap(By::text(L10n::t(Key::drawerOpenPrivacy))));
  // The notice's button opens the files-and-folders privacy page, which is checked as the last URL
  // the workspace opened.
  EXPECT_EQ(controlOf(*services.workspace()).openedURLs().back(),
            "x-apple.systempreferences:com.apple.preference.security?Privacy_FilesAndFolders");
}

// A file's icon only draws the eye: its name beside it says what it is,
// in the recent list and among the results.
TEST_F(DrawerViewTest, FileRowsReadAsTheirNames) {
  models.tabs->select(DrawerTab::files);
  models.files->refresh();
  auto h = host(models.content());
  for (const char* query : {"", "report"}) {
    models.search->setQuery(query);
    settle();
    SCOPED_TRACE(query);
    // Both the recent list and the results carry an icon per row, and each image that
    // layout_checks reports fails the test.
    EXPECT_GE(h->findAll(By::role(Role::image)).size(), 3u) << "a file's icon per row";
    for (const std::string& fault : layout_checks::unlabelledImages(*h)) ADD_FAILURE() << fault;
  }
}

// The tab shown and the chosen result differ from the others only by
// colour and weight: they say so in words, in the user's language.
TEST_F(DrawerViewTest, TheTabShownAndTheChosenResultSaySo) {
  auto h = host(models.content());
  for (const L10nLanguage language : allL10nLanguages) {
    L10n::Override texts(language);
    for (const DrawerTab shown : allDrawerTabs()) {
      // For each tab shown, in each language, every tab button is checked after a rebuild.
      models.tabs->select(shown);
      h->rebuild();
      SCOPED_TRACE(std::string(toRaw(shown)) + " (" + std::string(toRaw(language)) + ")");
      for (const DrawerTab tab : allDrawerTabs()) {
        // Tab buttons are found by their localised title and the button role.
        const auto button = h->find(By::text(DrawerView::title(tab)).withRole(Role::button));
        ASSERT_TRUE(button);
        // Only the shown tab's button carries the localised "selected" value; the others carry
        // none.
        EXPECT_EQ(button->accessibilityValue, tab == shown ? std::optional(L10n::t(Key::selected)) : std::nullopt);
      }
    }
  }

  models.tabs->select(DrawerTab::files);
  models.search->setQuery("report");
  settle();
  ASSERT_EQ(models.search->results().size(), 2u);
  // Finds a result's row by the file it drags, which is the result's full path.
  const auto valueOf = [&](std::size_t result) {
    for (const Node& row : h->findAll(By::role(Role::button)))
      if (row.dragFiles == std::vector<std::string>{models.search->results()[result].path})
        return row.accessibilityValue;
    ADD_FAILURE() << "no row for result " << result;
    return std::optional<std::string>();
  };
  for (const int chosen : {0, 1}) {
    models.search->select(chosen);
    h->rebuild();
    EXPECT_EQ(valueOf(static_cast<std::size_t>(chosen)), L10n::t(Key::selected));
    // The chosen row reports selected and the other reports nothing, in both orders.
    EXPECT_EQ(valueOf(static_cast<std::size_t>(1 - chosen)), std::nullopt);
  }
}

TEST_F(DrawerViewTest, ResultsSelectOnAClickOpenOnADoubleClickAndShowTheirFolder) {
  models.tabs->select(DrawerTab::files);
  auto h = host(models.content());
  models.search->setQuery("report");
  settle();
  ASSERT_EQ(models.search->results().size(), 2u);
  // The second result's path identifies its row below.
  const std::string second = models.search->results()[1].path;
  const auto rows = h->findAll(By::role(Role::button));
  // The first selected; the folder of each in the tilde form.
  EXPECT_TRUE(h->find(By::text("~/Downloads")));
  const auto secondRow = std::find_if(rows.begin(), rows.end(),
                                      [&](const Node& n) { return n.dragFiles == std::vector<std::string>{second}; });
  ASSERT_NE(secondRow, rows.end());
  // Result rows offer three menu items: open, reveal and copy path.
  EXPECT_EQ(secondRow->contextMenu,
            (std::vector<std::string>{L10n::t(Key::searchResultOpen), L10n::t(Key::searchResultReveal),
                                      L10n::t(Key::searchResultCopyPath)}));
  // A single click only moves the selection to 1; nothing is opened.
  ASSERT_TRUE(h->tap(By::path(secondRow->path)));
  EXPECT_EQ(models.search->selection(), 1);
  EXPECT_TRUE(models.opener->calls.empty());
  ASSERT_TRUE(h->doubleTap(By::path(secondRow->path)));
  EXPECT_EQ(models.opener->calls, std::vector<std::string>{"open " + second});
  ASSERT_TRUE(h->chooseContextMenuItem(By::path(secondRow->path), L10n::t(Key::searchResultCopyPath)));
  // Copy path puts the full path on the pasteboard as a string.
  EXPECT_EQ(services.pasteboard()->stringForType(platform::Pasteboard::typeString), second);
}

TEST_F(DrawerViewTest, TheResultsStayWhereTheWheelLeftThemUntilTheSelectionMoves) {
  std::filesystem::create_directories(models.root + "/Many");
  // Sixty files, hit-100 through hit-159, all matching "hit".
  for (int i = 0; i < 60; ++i) std::ofstream(models.root + "/Many/hit-" + std::to_string(100 + i) + ".txt") << "x";
  auto search = searchIn(State::ready);
  auto h = host(contentWith(search, DrawerTab::files));
  search->setQuery("hit");
  settle();
  // The list holds 50 of the 60 matches, with the first one selected.
  ASSERT_EQ(search->results().size(), 50u);
  ASSERT_EQ(search->selection(), 0);
  const Rect list = h->find(By::role(Role::scrollView))->frame;
  // Whether the name of result i shows whole in the list.
  auto inView = [&](int i) {
    const std::string path = search->results()[static_cast<std::size_t>(i)].path;
    // The shown name is the part of the path after its last slash.
    const auto name = h->find(By::text(path.substr(path.rfind('/') + 1)));
    // Shown whole means that the name's frame lies between the list's top and bottom edges.
    return name && name->frame.y >= list.y && name->frame.maxY() <= list.maxY();
  };
  EXPECT_TRUE(inView(0));
  // A wheel scroll of 600 moves result 0 out of view and brings result 20 in.
  ASSERT_TRUE(h->scroll(By::role(Role::scrollView), 600));
  EXPECT_FALSE(inView(0)) << "the wheel moved the list";
  EXPECT_TRUE(inView(20));
  h->rebuild();
  EXPECT_FALSE(inView(0)) << "a redraw leaves it there";
  EXPECT_TRUE(inView(20));
  // The keys move the selection: its row comes back into view.
  search->moveSelection(1);
  EXPECT_TRUE(inView(1));
  // Moving by 40 from 1 selects 41, which the list scrolls to.
  search->moveSelection(40);
  EXPECT_TRUE(inView(41));
}

}  // namespace
}  // namespace pommelbox

namespace pommelbox {
namespace {

// Pictures of the drawer for people to look at, light and dark.
class DrawerGallery : public DrawerViewTest {
 protected:
  // Writes the host's picture under the "Drawer" group with the given name.
  void shoot(ViewHost& host, const std::string& name) { pane_shots::write(host, "Drawer", name); }
};

TEST_F(DrawerGallery, EveryTab) {
  // Memos: a list, the editor and the limit notice.
  for (const char* body : {"Groceries\nmilk, eggs", "Meeting notes", "회의 메모\n다음 주 화요일"})
    models.memoStore->create(body);
  models.memos->select(models.memoStore->memos().front().id);
  // A body of over 60000 characters brings up the memo limit notice.
  models.memos->edit("Too long: " + std::string(60000, 'x'));
  models.tabs->select(DrawerTab::memos);
  // A smaller screen leaves the list room beside a full editor.
  DrawerViewContext small = context();
  // The memo picture uses a main screen 540 high.
  small.tabs.mainScreenHeight = [] { return 540.0; };
  ViewHost memos({DrawerView::width, DrawerView::height},
                 [content = models.content(), small] { return component<DrawerView>(content, small); });
  shoot(memos, "tab-memos");

  // Recent files with a folder that could not be listed.
  std::ofstream(models.root + "/Screenshots") << "x";
  // Downloads and Desktop are listed, and Screenshots is a file, so the picture shows the notice
  // for one folder.
  auto files = DrawerViewModel::create(
      {{models.root + "/Downloads", models.root + "/Desktop", models.root + "/Screenshots"}, 20}, models.opener,
      [](std::function<void()> job) { job(); }, [](std::function<void()> job) { job(); });
  files->refresh();
  DrawerContent recent = contentWith(models.search, DrawerTab::files);
  recent.files = files;
  shoot(*host(recent), "tab-files-recent");

  // The results in each state of the search.
  const struct {
    State state;
    const char* query;
    const char* name;
  } searches[] = {{State::ready, "report", "tab-files-results"},
                  {State::ready, "zzz", "tab-files-no-results"},
                  {State::building, "report", "tab-files-building"},
                  {State::needsPermission, "report", "tab-files-access"},
                  {State::failed, "report", "tab-files-failed"}};
  for (const auto& s : searches) {
    // The ready state uses the fixture's search, whose root holds matching files; the other states
    // get a search built in that state.
    auto search = s.state == State::ready ? models.search : searchIn(s.state);
    auto h = host(contentWith(search, DrawerTab::files));
    search->setQuery(s.query);
    settle();
    shoot(*h, s.name);
  }

  // The clipboard with favourites, the paused note and the toast.
  models.settings->setClipboardEnabled(true);
  models.settings->setClipboardPaused(true);
  models.history->add("https://example.com/a/very/long/link/that/goes/on", "Safari");
  models.history->add("회의실 예약 번호 4021", std::nullopt);
  models.favorites->add("pommelfield@example.com", "Work mail");
  // Copying an entry back brings up the toast.
  models.clipboard->copyBack(models.clipboard->entries().front());
  // The field is emptied so the clipboard list shows unfiltered.
  models.search->clear();
  auto clipboard = host(contentWith(models.search, DrawerTab::clipboard));
  shoot(*clipboard, "tab-clipboard");
}

TEST_F(DrawerGallery, TheMemoDeleteAlertAndADarkCardInBothLooks) {
  models.memoStore->create("Groceries");
  models.tabs->select(DrawerTab::memos);
  auto h = host(models.content());
  // Chooses Delete from the first memo's row menu to bring up the alert.
  ASSERT_TRUE(h->chooseContextMenuItem(By::identifier(MemosView::rowIdentifier(models.memoStore->memos().front())),
                                       L10n::t(Key::memoDelete)));
  shoot(*h, "memo-delete-alert");

  // The card is black whatever the system's look.
  for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
    h->setColorScheme(scheme);
    const auto image = h->render(1, false);
    const auto inside = image.pixel(20, 440);
    // Channels summing under 0.05 with alpha above 0.99 mean an opaque, near-black pixel inside
    // the card in both schemes.
    EXPECT_LT(inside.red + inside.green + inside.blue, 0.05) << (scheme == ColorScheme::dark ? "dark" : "light");
    EXPECT_GT(inside.alpha, 0.99);
  }
}

}  // namespace
}  // namespace pommelbox
