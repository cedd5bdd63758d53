// The clipboard tab as the user works it, through a headless host over a
// simulated pasteboard whose watcher polls on the test's clock.

#include "PommelboxUI/Notes/ClipboardView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Platform/AppKit/Pasteboard.h"
#include "Platform/AppKit/PasteboardControl.h"
#include "Platform/AppKit/Workspace.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"
#include "PommelboxCore/Storage/ClipboardFavoritesStore.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/Notes/ClipboardViewModel.h"
#include "PommelboxUI/Notes/ClipboardWatcher.h"
#include "PommelboxUI/Notes/LiveClipboardSource.h"
#include "PommelboxUI/Notes/NotesSettings.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

using namespace platform::views;
using L10n::Key;

class ClipboardViewTest : public ::testing::Test {
 protected:
  ClipboardViewTest() {
    settings->setClipboardEnabled(true);
    watcher->refresh();
  }
  ~ClipboardViewTest() override { watcher->stop(); }

  ClipboardEntry copied(const std::string& text, std::optional<std::string> app = std::nullopt) {
    clock.advance(1);
    return history->add(text, app);
  }
  void runFor(double seconds) { loop.runUntil(clock.now() + seconds); }
  std::vector<std::string> historyTexts() const {
    std::vector<std::string> out;
    for (const ClipboardEntry& e : history->entries()) out.push_back(e.text);
    return out;
  }
  By row(const ClipboardEntry& entry) { return By::identifier(ClipboardView::rowIdentifier(entry)); }

  L10n::Override english{L10nLanguage::en};
  testing_support::TempDir dir;
  platform::ManualClock clock{1700000000};
  platform::RunLoop loop{clock};
  platform::DispatchQueue main{"test.clipboard", loop};
  std::shared_ptr<platform::Pasteboard> pasteboard = std::make_shared<platform::Pasteboard>();
  std::shared_ptr<platform::Workspace> workspace = std::make_shared<platform::Workspace>();
  std::shared_ptr<NotesSettings> settings = NotesSettings::ephemeral();
  std::shared_ptr<ClipboardHistoryStore> history =
      ClipboardHistoryStore::create(dir.file(ClipboardHistoryStore::fileName), 7 * 86400.0, 300,
                                    ClipboardHistoryStore::defaultMaxTotalBytes, nullptr, clock.function());
  std::shared_ptr<ClipboardFavoritesStore> favorites =
      std::make_shared<ClipboardFavoritesStore>(dir.file(ClipboardFavoritesStore::fileName), clock.function());
  std::shared_ptr<ClipboardWatcher> watcher =
      ClipboardWatcher::create(std::make_shared<LiveClipboardSource>(pasteboard, workspace), history, settings, loop);
  std::shared_ptr<ClipboardViewModel> model = ClipboardViewModel::create(
      history, watcher, settings, favorites,
      [this](double delay, std::function<void()> work) { main.asyncAfter(delay, std::move(work)); });
  std::string query;
  ViewHost host{{332, 380}, [this] {
                  return component<ClipboardView>(
                      model, [this] { return query; }, DrawerTabContext{[this] { return clock.now(); }, "en_US", {}});
                }};
};

TEST_F(ClipboardViewTest, TheFilterMatchesIgnoringCaseAndAccents) {
  copied("CAFÉ au lait");
  copied("tea");
  favorites->add("double espresso", "Coffee order");
  query = "cafe";
  host.rebuild();
  EXPECT_TRUE(host.find(By::text("CAFÉ au lait")));
  EXPECT_FALSE(host.find(By::text("tea")));
  EXPECT_FALSE(host.find(By::text(L10n::t(Key::clipboardFavoritesHeader)))) << "no favourite matches";

  query = "coffee";  // the favourite's name only
  host.rebuild();
  EXPECT_TRUE(host.find(By::text("Coffee order")));
  EXPECT_TRUE(host.find(By::text("double espresso")));
  EXPECT_TRUE(host.find(By::text(L10n::t(Key::clipboardEmpty)))) << "no entry matches";
}

TEST_F(ClipboardViewTest, TheNoteSaysWhyNothingIsRecorded) {
  const struct {
    bool enabled;
    bool paused;
    bool denied;
    std::vector<std::string> shown;
  } cases[] = {
      {true, false, false, {L10n::t(Key::clipboardEmpty)}},
      {true, true, false, {L10n::t(Key::clipboardPausedNote), L10n::t(Key::clipboardEmpty)}},
      {false, false, false, {L10n::t(Key::clipboardOffNote)}},
      {true, false, true, {L10n::t(Key::clipboardDeniedNote), L10n::t(Key::clipboardEmpty)}},
  };
  for (const auto& c : cases) {
    settings->setClipboardEnabled(c.enabled);
    settings->setClipboardPaused(c.paused);
    watcher->refresh();
    if (c.denied) {
      controlOf(*pasteboard).setReadingRefused(true);
      controlOf(*pasteboard).copyString("secret");
    }
    runFor(ClipboardWatcher::pollInterval);
    std::vector<std::string> texts = host.texts();
    std::erase(texts, L10n::t(Key::clipboardClear));
    EXPECT_EQ(texts, c.shown) << c.enabled << c.paused << c.denied;
    if (c.denied) {
      EXPECT_EQ(host.find(By::text(L10n::t(Key::clipboardDeniedNote)))->foreground, Environment{}.resolve(Color::red));
    }
    controlOf(*pasteboard).setReadingRefused(false);
  }
}

TEST_F(ClipboardViewTest, AClickCopiesTheFullTextShowsTheToastAndTheNextPollRecordsNothing) {
  const std::string longText = "  first line\n" + std::string(300, 'x') + "  ";
  const ClipboardEntry entry = copied(longText, "Safari");
  copied("newer");
  runFor(120);
  const auto shown = host.find(By::text("first line\n" + std::string(189, 'x')));
  ASSERT_TRUE(shown) << "the first 200 characters, trimmed";
  EXPECT_TRUE(host.find(By::text("Safari \u00B7 2 minutes ago")));

  ASSERT_TRUE(host.tap(row(entry)));
  EXPECT_EQ(pasteboard->stringForType(platform::Pasteboard::typeString), longText);
  EXPECT_EQ(model->selection(), 1);
  EXPECT_TRUE(host.find(By::text(L10n::t(Key::clipboardCopied))));
  runFor(ClipboardWatcher::pollInterval);
  EXPECT_EQ(historyTexts(), (std::vector<std::string>{"newer", longText})) << "its own copy is not recorded";
  runFor(1.2 - ClipboardWatcher::pollInterval);
  EXPECT_FALSE(host.find(By::text(L10n::t(Key::clipboardCopied))));
}

TEST_F(ClipboardViewTest, PinFavouriteAndClearKeepThePinned) {
  const ClipboardEntry keep = copied("keep me");
  const ClipboardEntry other = copied("other");
  ASSERT_TRUE(host.chooseContextMenuItem(row(keep), L10n::t(Key::clipboardPin)));
  EXPECT_EQ(host.find(row(keep))->contextMenu,
            (std::vector<std::string>{L10n::t(Key::clipboardCopy), L10n::t(Key::clipboardUnpin),
                                      L10n::t(Key::clipboardAddFavorite), L10n::t(Key::clipboardDelete)}));
  EXPECT_TRUE(host.find(By::text("pin.fill")));

  ASSERT_TRUE(host.chooseContextMenuItem(row(other), L10n::t(Key::clipboardAddFavorite)));
  EXPECT_TRUE(host.find(By::text(L10n::t(Key::clipboardFavoritesHeader))));
  EXPECT_EQ(host.find(row(other))->contextMenu.size(), 3u) << "a favourite already";

  ASSERT_TRUE(host.tap(By::text(L10n::t(Key::clipboardClear))));
  EXPECT_EQ(historyTexts(), std::vector<std::string>{"keep me"});
  EXPECT_TRUE(host.find(By::text("other"))) << "the favourite stays";
}

// The rows' symbols only draw the eye, but the pin is the one sign of a
// pinned entry: its row says so in words, in the user's language.
TEST_F(ClipboardViewTest, RowsReadAsTheirTextsAndAPinnedOneSaysSo) {
  const ClipboardEntry pinned = copied("keep me");
  const ClipboardEntry loose = copied("other");
  model->togglePin(pinned);
  model->setSelection(-1);  // no row chosen
  favorites->add("pommelfield@example.com", "Work mail");
  for (const L10nLanguage language : allL10nLanguages) {
    L10n::Override texts(language);
    host.rebuild();
    SCOPED_TRACE(toRaw(language));
    for (const char* symbol : {"pin.fill", "doc.on.clipboard", "star.fill"}) {
      const auto image = host.find(By::text(symbol).withRole(Role::image));
      ASSERT_TRUE(image) << symbol;
      EXPECT_TRUE(image->isAccessibilityHidden) << symbol;
    }
    EXPECT_EQ(host.find(row(pinned))->accessibilityValue, L10n::t(Key::pinned));
    EXPECT_EQ(host.find(row(loose))->accessibilityValue, std::nullopt);
  }
}

// The chosen row differs from the others only by its colour: it says so
// in words, as the keys or a click move the choice.
TEST_F(ClipboardViewTest, TheChosenRowSaysSo) {
  const ClipboardEntry first = copied("first");
  const ClipboardEntry second = copied("second");
  for (const L10nLanguage language : allL10nLanguages) {
    L10n::Override texts(language);
    SCOPED_TRACE(toRaw(language));
    model->setSelection(0);  // the newest
    host.rebuild();
    EXPECT_EQ(host.find(row(second))->accessibilityValue, L10n::t(Key::selected));
    EXPECT_EQ(host.find(row(first))->accessibilityValue, std::nullopt);
    ASSERT_TRUE(host.tap(row(first)));
    EXPECT_EQ(host.find(row(first))->accessibilityValue, L10n::t(Key::selected));
    EXPECT_EQ(host.find(row(second))->accessibilityValue, std::nullopt);
  }
}

TEST_F(ClipboardViewTest, OnlyRowsInViewAreBuiltAndTheKeysBringTheSelectedOneIn) {
  // Oldest first; one line, two lines and Hangul, which runs taller.
  std::vector<ClipboardEntry> entries;
  for (int i = 0; i < 120; ++i) {
    const std::string text = "entry " + std::to_string(i);
    entries.push_back(copied(i % 3 == 0   ? text
                             : i % 3 == 1 ? text + "\n" + std::string(80, 'x')
                                          : text + " 회의실 예약 번호는 사천이십일 " + std::string(60, 'y')));
  }
  const auto list = host.find(By::role(Role::scrollView));
  ASSERT_TRUE(list);
  auto builtRows = [this] {
    std::vector<Node> rows;
    for (Node& n : host.findAll(By::role(Role::button)))
      if (n.identifier.starts_with("clip.")) rows.push_back(std::move(n));
    return rows;
  };
  auto expectRowsInView = [&](const ClipboardEntry& wanted) {
    const std::vector<Node> rows = builtRows();
    EXPECT_LT(rows.size(), 20u) << "a screenful and a few more, not all 120";
    for (const Node& r : rows) EXPECT_EQ(r.frame.height, ClipboardView::entryRowHeight) << r.text;
    const auto shown = host.find(row(wanted));
    ASSERT_TRUE(shown);
    EXPECT_GE(shown->frame.y, list->frame.y);
    EXPECT_LE(shown->frame.maxY(), list->frame.maxY());
  };
  expectRowsInView(entries.back());
  EXPECT_FALSE(host.find(row(entries.front())));

  // The selection moves as the arrow keys move it: to the oldest row, far
  // below, then back up, a row at a time.
  model->moveSelection(119, query);
  expectRowsInView(entries.front());
  EXPECT_FALSE(host.find(row(entries.back())));
  for (int step = 1; step <= 10; ++step) {
    model->moveSelection(-1, query);
    expectRowsInView(entries[static_cast<std::size_t>(step)]);
  }
  const auto shown = host.find(row(entries[10]));
  ASSERT_TRUE(shown);
  ASSERT_TRUE(host.click({shown->frame.midX(), shown->frame.midY()}));
  EXPECT_EQ(pasteboard->stringForType(platform::Pasteboard::typeString), entries[10].text);
  ASSERT_TRUE(host.chooseContextMenuItem(row(entries[10]), L10n::t(Key::clipboardPin)));
  const auto& now = history->entries();
  EXPECT_TRUE(
      std::find_if(now.begin(), now.end(), [&](const ClipboardEntry& e) { return e.id == entries[10].id; })->pinned);
}

TEST_F(ClipboardViewTest, TheListStaysWhereTheWheelLeftItUntilTheSelectionMoves) {
  std::vector<ClipboardEntry> entries;
  for (int i = 0; i < 40; ++i) entries.push_back(copied("entry " + std::to_string(i)));
  const Rect list = host.find(By::role(Role::scrollView))->frame;
  auto inView = [&](const ClipboardEntry& entry) {
    const auto shown = host.find(row(entry));
    return shown && shown->frame.y >= list.y && shown->frame.maxY() <= list.maxY();
  };
  ASSERT_EQ(model->selection(), 0);
  EXPECT_TRUE(inView(entries.back()));
  ASSERT_TRUE(host.scroll(By::role(Role::scrollView), 600));
  EXPECT_FALSE(inView(entries.back())) << "the newest, selected row scrolled away";
  EXPECT_TRUE(inView(entries[28]));
  const struct {
    const char* redraw;
    std::function<void()> happen;
  } redraws[] = {
      {"the confirmation shows", [&] { model->copyBack(entries[5]); }},
      {"the confirmation clears", [&] { runFor(1.3); }},
      {"a new entry comes in above", [&] { copied("newest"); }},
  };
  for (const auto& r : redraws) {
    SCOPED_TRACE(r.redraw);
    r.happen();
    host.rebuild();
    EXPECT_FALSE(inView(entries.back()));
    EXPECT_TRUE(inView(entries[28]));
    EXPECT_EQ(model->selection(), 0);
  }
  // The arrow keys move the selection: its row comes into view.
  model->moveSelection(1, query);
  EXPECT_TRUE(inView(entries.back())) << "second from the top now";
  model->moveSelection(30, query);
  EXPECT_TRUE(inView(entries[9]));
}

}  // namespace
}  // namespace pommelbox
