/*
 * Tests ClipboardViewModel, the list model over clipboard history and favourites. It covers
 * ordering with pinned rows first, filtering blind to case and accents, selection, copying back to
 * the pasteboard, toasts and status. The fixture wires a real history store, favourites store and
 * watcher over in-memory pasteboard and workspace. It adds a test-driven clock for entry times and
 * a ManualSchedule that collects the model's delayed work, so toasts expire only when a test
 * advances time. Filter results are compared with test_support::ReferenceFolding, which folds each
 * entry whole, so the model's kept and threaded filtering must match that plain result.
 */
#include "PommelboxUI/Notes/ClipboardViewModel.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Platform/AppKit/Pasteboard.h"
#include "Platform/AppKit/PasteboardControl.h"
#include "Platform/AppKit/Workspace.h"
#include "Platform/AppKit/WorkspaceControl.h"
#include "Platform/Foundation/RunLoop.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Notes/ClipboardWatcher.h"
#include "PommelboxUI/Notes/LiveClipboardSource.h"
#include "PommelboxUI/Notes/NotesSettings.h"
#include "Support/ReferenceTextSearch.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

using Strings = std::vector<std::string>;

// Delayed work kept in hand and run as the test moves its own time.
struct ManualSchedule {
  // A job runs once time reaches its due moment.
  struct Job {
    double due;
    std::function<void()> work;
  };
  double now = 0;
  std::vector<Job> jobs;

  // Due jobs are taken out of the list before any runs. Work that schedules more jobs therefore
  // appends to jobs without disturbing the loop, and those new jobs wait for the next advance even
  // if already due. A job due exactly at the new time runs.
  void advance(double seconds) {
    now += seconds;
    std::vector<Job> due;
    std::erase_if(jobs, [&](Job& job) {
      if (job.due > now) return false;
      due.push_back(std::move(job));
      return true;
    });
    for (Job& job : due) job.work();
  }
};

class ClipboardViewModelTest : public ::testing::Test {
 protected:
  // Recording on and unpaused is the baseline, so status starts as recording.
  ClipboardViewModelTest() {
    settings->setClipboardEnabled(true);
    settings->setClipboardPaused(false);
  }

  // Without favourites the model gets a null store. Delayed work goes into schedule, due at the
  // schedule's current time plus the delay.
  std::shared_ptr<ClipboardViewModel> makeModel(bool withFavorites = true) {
    return ClipboardViewModel::create(store, watcher, settings, withFavorites ? favoritesStore : nullptr,
                                      [this](double delay, std::function<void()> work) {
                                        schedule.jobs.push_back({schedule.now + delay, std::move(work)});
                                      });
  }
  // Added oldest first, so the store lists them the other way round.
  void copied(const Strings& texts) {
    for (const std::string& text : texts) {
      // Each copy moves the store's clock one step, so entries get distinct, rising times: 1.8e9 +
      // 1, 1.8e9 + 2, and so on.
      clock += 1;
      store->add(text, std::nullopt);
    }
  }
  static Strings texts(const std::vector<ClipboardEntry>& entries) {
    Strings result;
    for (const ClipboardEntry& e : entries) result.push_back(e.text);
    return result;
  }
  // Throws when no row has the text, so a wrong expectation fails loudly instead of reading
  // nothing.
  const ClipboardEntry& entry(const ClipboardViewModel& model, const std::string& text) {
    for (const ClipboardEntry& e : model.entries()) {
      if (e.text == text) return e;
    }
    throw std::runtime_error("no entry " + text);
  }

  // clock feeds both stores' timestamps, while loopClock drives only the watcher's run loop.
  double clock = 1.8e9;
  ManualSchedule schedule;
  platform::ManualClock loopClock;
  platform::RunLoop loop{loopClock};
  testing_support::TempDir dir;
  std::shared_ptr<platform::Pasteboard> pasteboard = std::make_shared<platform::Pasteboard>();
  std::shared_ptr<platform::Workspace> workspace = std::make_shared<platform::Workspace>();
  std::shared_ptr<ClipboardHistoryStore> store =
      ClipboardHistoryStore::create(dir.file(ClipboardHistoryStore::fileName), 7 * 86400.0, 300,
                                    ClipboardHistoryStore::defaultMaxTotalBytes, nullptr, [this] { return clock; });
  std::shared_ptr<ClipboardFavoritesStore> favoritesStore =
      std::make_shared<ClipboardFavoritesStore>(dir.file(ClipboardFavoritesStore::fileName), [this] { return clock; });
  std::shared_ptr<NotesSettings> settings = NotesSettings::ephemeral();
  std::shared_ptr<ClipboardWatcher> watcher =
      ClipboardWatcher::create(std::make_shared<LiveClipboardSource>(pasteboard, workspace), store, settings, loop);
};

TEST_F(ClipboardViewModelTest, PinnedEntriesLeadAndFollowTheStore) {
  copied({"a", "b", "c", "d"});
  auto model = makeModel();
  EXPECT_EQ(texts(model->entries()), (Strings{"d", "c", "b", "a"}));

  const double bCopiedAt = entry(*model, "b").copiedAt;
  model->togglePin(entry(*model, "b"));
  model->togglePin(entry(*model, "d"));
  // The most recently pinned row leads, so pinning b and then d gives d, b, then the unpinned rows
  // in store order.
  EXPECT_EQ(texts(model->entries()), (Strings{"d", "b", "c", "a"}));
  EXPECT_EQ(texts(store->entries()), (Strings{"d", "c", "b", "a"}));  // the store's order is kept
  EXPECT_EQ(entry(*model, "b").copiedAt, bCopiedAt);

  model->togglePin(entry(*model, "d"));
  // Unpinning d returns it to its store position, after the still pinned b.
  EXPECT_EQ(texts(model->entries()), (Strings{"b", "d", "c", "a"}));

  model->remove(entry(*model, "c"));
  EXPECT_EQ(texts(model->entries()), (Strings{"b", "d", "a"}));
  // clear(true) keeps pinned rows, here only b, while clear(false) removes everything.
  model->clear(true);
  EXPECT_EQ(texts(model->entries()), (Strings{"b"}));
  model->clear(false);
  EXPECT_TRUE(model->entries().empty());
}

TEST_F(ClipboardViewModelTest, FilterIsTrimmedOfSpacesAndBlindToCaseAndAccents) {
  copied({"Crème BRÛLÉE", "line\n", "line", "plain"});
  auto model = makeModel();
  struct Case {
    std::string filter;
    Strings shown;
  };
  // Spaces and tabs around a filter are trimmed, but the newline in "line\n" stays, which is why
  // that filter matches only the text ending in a newline.
  const Case cases[] = {
      {"", {"plain", "line", "line\n", "Crème BRÛLÉE"}},
      {"  \t ", {"plain", "line", "line\n", "Crème BRÛLÉE"}},
      {"creme brulee", {"Crème BRÛLÉE"}},
      {"\tBRULEE  ", {"Crème BRÛLÉE"}},
      {"line\n", {"line\n"}},
      {"LINE", {"line", "line\n"}},
      {"absent", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(texts(model->visible(c.filter)), c.shown) << c.filter;
}

// A history of mixed texts, a long one among them: every filter shows
// exactly the rows in which folding each text whole, character by
// character, finds it, in the list's order.
TEST_F(ClipboardViewModelTest, FilterFindsWhatFoldingEachTextWholeFinds) {
  std::string longText;
  // Repeats two pieces, the second on every fifth turn, until the text passes 60000 bytes.
  for (int i = 0; longText.size() < 60000; ++i) {
    longText +=
        i % 5 ? "Quarterly R\xC3\xA9SUM\xC3\xA9 " : "\xED\x9A\x8C\xEC\x9D\x98\xEC\x8B\xA4 \xEC\x98\x88\xEC\x95\xBD\n";
  }
  longText +=
      "Stra\xC3\x9F"
      "e end";
  copied({"Caf\xC3\xA9 na\xC3\xAFve cafe\xCC\x81", "\xED\x9A\x8C\xEC\x9D\x98\xEC\x8B\xA4 4021",
          "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB \xEA\xB0\x80\xE1\x86\xA8", "\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3 abc",
          "ok \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD \xF0\x9F\x87\xB0\xF0\x9F\x87\xB7", "one\r\ntwo", longText,
          "STRASSE \xC4\xB0stanbul"});
  auto model = makeModel();
  const std::string filters[] = {"c",
                                 "CAFE",
                                 "caf\xC3\xA9",
                                 "e",
                                 "\xED\x9A\x8C",
                                 "\xED\x9A\x8C\xEC\x9D\x98",
                                 "\xED\x95\x9C",
                                 "\xEA\xB0\x80",
                                 "\xEA\xB0\x81",
                                 "\xEF\xBD\x81",
                                 "ab",
                                 "\xF0\x9F\x91\x8D",
                                 "\xF0\x9F\x87\xB0",
                                 "\n",
                                 "one\r\n",
                                 "ss",
                                 "s",
                                 "istanbul",
                                 "resume resume",
                                 "end",
                                 "absent"};
  // Each entry is folded once, whole, with case and diacritics ignored. Expected results are
  // positions in entries() order.
  std::vector<test_support::ReferenceFolding> whole;
  for (const ClipboardEntry& e : model->entries()) {
    whole.emplace_back(e.text, platform::unicode::SearchOptions{.caseInsensitive = true, .diacriticInsensitive = true});
  }
  for (const std::string& filter : filters) {
    std::vector<std::size_t> expected;
    for (std::size_t i = 0; i < whole.size(); ++i) {
      if (whole[i].contains(filter)) expected.push_back(i);
    }
    EXPECT_EQ(model->visibleIndices(filter), expected) << filter;
  }
}

// A history of a megabyte or so is folded on several threads: at the first
// filter, or from when the tab shows with copies arriving meanwhile, and
// the rows added later alone at the next filter. Each filter still shows
// exactly the rows the plain folding finds, wherever the work was cut and
// whoever finished it; a tab closed before any filter leaves nothing
// running.
TEST_F(ClipboardViewModelTest, FilterOverALargeHistoryFindsWhatFoldingEachTextWholeFinds) {
  // A literal split in two ends an escape before a letter: "\x9Fe" would be one byte.
  // NOLINTBEGIN(bugprone-suspicious-missing-comma)
  const std::string pieces[] = {"Caf\xC3\xA9 ",
                                "NA\xC3\x8FVE ",
                                "\xED\x9A\x8C\xEC\x9D\x98\xEC\x8B\xA4 ",
                                "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB ",
                                "stra\xC3\x9F"
                                "e ",
                                "ok\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD ",
                                "one\r\ntwo ",
                                "cafe\xCC\x81 ",
                                "plain words ",
                                "\n"};
  // NOLINTEND(bugprone-suspicious-missing-comma)
  std::size_t copies = 0;
  // Makes count texts named "entry<n> " and fills each with pieces up to bytes, or four times that
  // for every fourth copy. The first batch of 30 at 12000 holds 8 texts near 48000 bytes and 22
  // near 12000, about 650 KB. The piece index (i * 7 + copies) mod 10 varies the mix between
  // texts, and copies carries on across calls, so names never repeat.
  const auto copyMore = [&](std::size_t count, std::size_t bytes) {
    Strings texts;
    for (std::size_t end = copies + count; copies < end; ++copies) {
      std::string text = "entry" + std::to_string(copies) + " ";
      for (std::size_t i = copies; text.size() < (copies % 4 == 0 ? bytes * 4 : bytes); ++i) {
        text += pieces[(i * 7 + copies) % std::size(pieces)];
      }
      texts.push_back(std::move(text));
    }
    copied(texts);
  };
  // "entry1" has no trailing space, so it also matches entry10 to entry19.
  const std::string filters[] = {"entry1",  "entry3",       "cafe",   "\xED\x9A\x8C\xEC\x9D\x98",
                                 "strasse", "\xEA\xB0\x80", "two ca", "\xF0\x9F\x91\x8D",
                                 "absent"};
  std::map<std::string, test_support::ReferenceFolding> reference;  // by text: the plain folding is slow
  // Reuses a folding whenever a text was seen before, so only new texts are folded between checks.
  const auto check = [&](const ClipboardViewModel& model, const char* when) {
    std::vector<const test_support::ReferenceFolding*> whole;
    for (const ClipboardEntry& e : model.entries()) {
      auto it = reference.find(e.text);
      if (it == reference.end()) {
        it = reference
                 .try_emplace(e.text, e.text,
                              platform::unicode::SearchOptions{.caseInsensitive = true, .diacriticInsensitive = true})
                 .first;
      }
      whole.push_back(&it->second);
    }
    for (const std::string& filter : filters) {
      std::vector<std::size_t> expected;
      for (std::size_t i = 0; i < whole.size(); ++i) {
        if (whole[i]->contains(filter)) expected.push_back(i);
      }
      EXPECT_EQ(model.visibleIndices(filter), expected) << when << ": " << filter;
    }
  };
  copyMore(30, 12000);
  {
    auto model = makeModel();
    check(*model, "first filter");
    // Pinned, the oldest entry leads, so the rows left to fold are not the
    // list's first ones.
    model->togglePin(model->entries().back());
    // These six copies arrive after the first filter, so only they are new to the model's kept
    // results.
    copyMore(6, 20000);
    check(*model, "after copies");
  }
  {
    auto model = makeModel();
    // Filtering is prepared before any filter is asked and before the copies arrive.
    model->prepareFilter();
    copyMore(6, 20000);
    check(*model, "shown, then copies");
    copyMore(6, 20000);
    model->prepareFilter();
    check(*model, "shown again");
  }
  // The temporary model is destroyed at the end of this statement, right after prepareFilter, with
  // no filter ever asked.
  makeModel()->prepareFilter();
}

// The filter keeps what it learnt about each row between keystrokes; every
// change of the lists must reach it, whichever way the rows moved.
TEST_F(ClipboardViewModelTest, FilteringFollowsEveryChangeOfTheLists) {
  copied({"Caf\u00E9 one", "tea", "CAFE two"});
  auto model = makeModel();
  const auto shownTexts = [&](const std::string& filter) {
    Strings result;
    for (const std::size_t i : model->visibleIndices(filter)) result.push_back(model->entries()[i].text);
    return result;
  };
  EXPECT_EQ(shownTexts("cafe"), (Strings{"CAFE two", "Caf\u00E9 one"}));

  model->togglePin(entry(*model, "Caf\u00E9 one"));  // moves to the top
  EXPECT_EQ(shownTexts("cafe"), (Strings{"Caf\u00E9 one", "CAFE two"}));
  EXPECT_EQ(texts(model->visible("cafe")), shownTexts("cafe"));
  EXPECT_EQ(model->preview(0, 4), "Caf\u00E9");
  EXPECT_EQ(model->preview(1, 200), "CAFE two");

  // The new copy is newer than "CAFE two" but falls after the pinned row, and the filter sees it
  // without a new model.
  copied({"caf\u00C9 three"});
  EXPECT_EQ(shownTexts("cafe"), (Strings{"Caf\u00E9 one", "caf\u00C9 three", "CAFE two"}));
  model->remove(entry(*model, "CAFE two"));
  EXPECT_EQ(shownTexts("cafe"), (Strings{"Caf\u00E9 one", "caf\u00C9 three"}));
  EXPECT_EQ(shownTexts("TEA"), Strings{"tea"});

  const auto favoriteFlags = [&] {
    std::vector<bool> flags;
    // isFavorite by row index must follow favourites being added and deleted.
    for (std::size_t i = 0; i < model->entries().size(); ++i) flags.push_back(model->isFavorite(i));
    return flags;
  };
  EXPECT_EQ(favoriteFlags(), (std::vector<bool>{false, false, false}));
  model->addFavorite(entry(*model, "tea"));
  EXPECT_EQ(favoriteFlags(), (std::vector<bool>{false, false, true}));
  model->deleteFavorite(model->favorites().front());
  EXPECT_EQ(favoriteFlags(), (std::vector<bool>{false, false, false}));
}

TEST_F(ClipboardViewModelTest, FavoritesMatchByNameOrText) {
  // With no name given, the first line of the text serves as the name, as "first line" shows.
  favoritesStore->add("first line\nSecret Café", std::nullopt);
  favoritesStore->add("body text", std::string("Greeting"));
  auto model = makeModel();
  auto names = [&](const std::string& filter) {
    Strings result;
    for (const ClipboardFavorite& f : model->visibleFavorites(filter)) result.push_back(f.name);
    return result;
  };
  EXPECT_EQ(names("  "), (Strings{"first line", "Greeting"}));
  EXPECT_EQ(names("greet"), (Strings{"Greeting"}));
  // The filter also searches a favourite's text, not only its name.
  EXPECT_EQ(names("cafe"), (Strings{"first line"}));  // only in the text
  EXPECT_EQ(names("BODY"), (Strings{"Greeting"}));
}

TEST_F(ClipboardViewModelTest, SelectionIsClampedWithoutWrapping) {
  copied({"one", "two", "three"});
  auto model = makeModel();
  struct Case {
    int from;
    int delta;
    std::string filter;
    int to;
  };
  // Selection is clamped to the visible rows and never wraps. An empty list gives 0, one visible
  // row gives 0 from either side, and -3 + 1 = -2 clamps to 0.
  const Case cases[] = {
      {2, +1, "", 2},                                             // Down at the last row
      {0, -1, "", 0},                                             // Up at the first row
      {1, +1, "", 2},    {2, -1, "", 1},  {4, +1, "nothing", 0},  // empty list
      {5, +1, "two", 0},                                          // past the end of one visible row
      {5, -1, "two", 0}, {-3, +1, "", 0},
  };
  for (const Case& c : cases) {
    model->setSelection(c.from);
    model->moveSelection(c.delta, c.filter);
    EXPECT_EQ(model->selection(), c.to) << c.from << " " << c.delta << " '" << c.filter << "'";
  }
}

TEST_F(ClipboardViewModelTest, ReturnCopiesTheSelectedRowBackWithoutRecordingIt) {
  settings->setClipboardEnabled(true);
  watcher->refresh();
  copied({"  keep me \n", "other"});
  auto model = makeModel();

  model->setSelection(5);
  // Activation fails without a toast when the selection is outside the visible rows: 5 with one
  // row showing, or -1.
  EXPECT_FALSE(model->activateSelection("other"));  // selection past the one visible row
  EXPECT_EQ(model->toast(), std::nullopt);
  model->setSelection(-1);
  EXPECT_FALSE(model->activateSelection(""));

  model->setSelection(0);
  ASSERT_TRUE(model->activateSelection("keep"));
  // The row's text goes back exactly, with its spaces and newline.
  EXPECT_EQ(pasteboard->stringForType(platform::Pasteboard::typeString), "  keep me \n");
  EXPECT_EQ(model->toast(), L10n::t(L10n::Key::clipboardCopied));
  EXPECT_EQ(model->selection(), 0);

  watcher->poll();
  // The next poll sees the copied-back text but records no new entry, so the order is unchanged.
  EXPECT_EQ(texts(model->entries()), (Strings{"other", "  keep me \n"}));

  // Favourites are copied back the same way as history rows.
  model->copyBack(ClipboardFavorite{platform::Uuid(), "n", "favourite text", 0});
  EXPECT_EQ(pasteboard->stringForType(platform::Pasteboard::typeString), "favourite text");
}

TEST_F(ClipboardViewModelTest, ANewerToastGetsItsOwnFullTime) {
  copied({"x"});
  auto model = makeModel();
  model->copyBack(model->entries()[0]);
  schedule.advance(1.0);
  model->copyBack(model->entries()[0]);
  // The second toast was shown at time 1.0. The first toast's timer has fired by 1.5 without
  // hiding it.
  schedule.advance(0.5);  // the first toast's time is over
  EXPECT_EQ(model->toast(), L10n::t(L10n::Key::clipboardCopied));
  schedule.advance(0.69);
  EXPECT_TRUE(model->toast().has_value());
  schedule.advance(0.02);
  // The second toast is still up at 2.19 and gone at 2.21, so its own timer ends between those two
  // times.
  EXPECT_EQ(model->toast(), std::nullopt);
}

TEST_F(ClipboardViewModelTest, ToastTimerOutlivingTheModelDoesNothing) {
  copied({"x"});
  auto model = makeModel();
  model->copyBack(model->entries()[0]);
  model.reset();
  // The toast job outlives the model and runs here. The test passes only if running it does
  // nothing.
  schedule.advance(2);
  SUCCEED();
}

TEST_F(ClipboardViewModelTest, AddingAFavoriteThatTheStoreRefusesShowsNothing) {
  copied({"saved", " \n\t", "fresh"});
  auto model = makeModel();
  model->addFavorite(entry(*model, "saved"));
  EXPECT_EQ(model->toast(), L10n::t(L10n::Key::clipboardFavoriteAdded));
  ASSERT_EQ(model->favorites().size(), 1u);
  EXPECT_TRUE(model->isFavorite(entry(*model, "saved")));
  EXPECT_FALSE(model->isFavorite(entry(*model, "fresh")));
  // Advancing past the toast's time clears it, so the later nullopt checks show that no new toast
  // appeared.
  schedule.advance(2);

  model->addFavorite(entry(*model, "saved"));  // already a favourite
  model->addFavorite(entry(*model, " \n\t"));  // blank
  EXPECT_EQ(model->toast(), std::nullopt);
  EXPECT_EQ(model->favorites().size(), 1u);

  // Fills the store directly up to maxCount so the next add finds the list full.
  for (std::size_t i = model->favorites().size(); i < ClipboardFavoritesStore::maxCount; ++i) {
    favoritesStore->add("filler " + std::to_string(i), std::nullopt);
  }
  model->addFavorite(entry(*model, "fresh"));  // the list is full
  EXPECT_EQ(model->toast(), std::nullopt);
  EXPECT_EQ(model->favorites().size(), ClipboardFavoritesStore::maxCount);

  model->deleteFavorite(model->favorites()[0]);
  EXPECT_EQ(model->favorites().size(), ClipboardFavoritesStore::maxCount - 1);
  EXPECT_FALSE(model->isFavorite(entry(*model, "saved")));
}

TEST_F(ClipboardViewModelTest, WithoutAFavoritesStoreNothingIsOffered) {
  favoritesStore->add("kept elsewhere", std::nullopt);
  copied({"kept elsewhere"});
  auto model = makeModel(false);
  EXPECT_FALSE(model->supportsFavorites());
  EXPECT_TRUE(model->favorites().empty());
  EXPECT_FALSE(model->isFavorite(model->entries()[0]));
  model->addFavorite(model->entries()[0]);
  // Deleting through the model does not reach the store, which still holds its one favourite.
  model->deleteFavorite(favoritesStore->favorites()[0]);
  EXPECT_EQ(model->toast(), std::nullopt);
  EXPECT_EQ(favoritesStore->favorites().size(), 1u);
}

TEST_F(ClipboardViewModelTest, StatusFollowsSettingsThenAccessAndRedrawsAtOnce) {
  auto model = makeModel();
  int changes = 0;
  auto token = model->objectWillChange().subscribe([&] { ++changes; }, nullptr);

  EXPECT_EQ(model->status(), ClipboardStatus::recording);
  watcher->refresh();
  controlOf(*pasteboard).setReadingRefused(true);
  controlOf(*pasteboard).copyString("hidden");
  // The poll meets a pasteboard that refuses reading, which turns the status to denied.
  watcher->poll();
  EXPECT_EQ(model->status(), ClipboardStatus::denied);
  EXPECT_GT(changes, 0);

  changes = 0;
  settings->setClipboardPaused(true);
  EXPECT_EQ(model->status(), ClipboardStatus::paused);  // paused wins over denied
  EXPECT_GT(changes, 0);
  // Turning recording off overrides paused and denied.
  settings->setClipboardEnabled(false);
  EXPECT_EQ(model->status(), ClipboardStatus::off);  // off wins over both
}

}  // namespace
}  // namespace pommelbox
