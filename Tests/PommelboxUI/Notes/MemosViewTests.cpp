// The memos tab as the user works it, through a headless host: the list
// and its filter, the editor with its input-method compositions, saving,
// the length limit and the delete confirmation.

#include "PommelboxUI/Notes/MemosView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/Notes/MemosViewModel.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

using namespace platform::views;
using L10n::Key;

// Builds the whole stack: a manual clock, a run loop and queue, a store in a temporary directory,
// and a model whose saves go on that queue. A 332×400 headless host rebuilds MemosView on demand,
// reading query and screenHeight on each rebuild.
class MemosViewTest : public ::testing::Test {
 protected:
  Memo add(const std::string& body) {
    // Memos are 60 s apart, so rows sort newest first in a fixed order.
    clock.advance(60);
    const Memo memo = store->create(body);
    return *store->memo(memo.id);
  }
  // A deleted memo reads as an empty body.
  std::string body(const Memo& memo) const { return store->memo(memo.id).value_or(Memo{}).body; }
  // In the store's order, newest first, as the trace in the first test shows.
  std::vector<std::string> bodies() const {
    std::vector<std::string> out;
    for (const Memo& m : store->memos()) out.push_back(m.body);
    return out;
  }
  void runFor(double seconds) { loop.runUntil(clock.now() + seconds); }
  // Found by its localized label, so the language override must be active.
  bool tapNewMemo() { return host.tap(By::text(L10n::t(Key::memoNew))); }
  bool tapRow(const Memo& memo) { return host.tap(By::identifier(MemosView::rowIdentifier(memo))); }
  // The first node with the text-editor role.
  std::optional<Node> editor() { return host.find(By::role(Role::textEditor)); }

  // Declared first, so English is in force before the host builds the view.
  L10n::Override english{L10nLanguage::en};
  testing_support::TempDir dir;
  platform::ManualClock clock{1700000000};
  platform::RunLoop loop{clock};
  platform::DispatchQueue main{"test.memos", loop};
  // Declared after dir and clock, which the store needs at construction.
  std::shared_ptr<MemoStore> store = std::make_shared<MemoStore>(dir.file(MemoStore::fileName), clock.function());
  std::shared_ptr<MemosViewModel> model = MemosViewModel::create(
      store, [this](double delay, std::shared_ptr<platform::WorkItem> item) { main.asyncAfter(delay, item); });
  std::string query;
  // The editor's height cap is a third of this: 900 / 3 = 300.
  double screenHeight = 900;
  // The host is declared last, so the model, query and screenHeight that its builder reads already
  // exist.
  ViewHost host{{332, 400}, [this] {
                  return component<MemosView>(
                      model, [this] { return query; },
                      DrawerTabContext{[this] { return clock.now(); }, "en_US", [this] { return screenHeight; }});
                }};
};

TEST_F(MemosViewTest, TheNewMemoButtonFocusesTheEditorAndTheFirstKeyMakesTheMemo) {
  const Memo old = add("groceries");
  // With an old memo selected and focus cleared, the button has to both deselect and focus the
  // editor.
  ASSERT_TRUE(tapRow(old));
  host.clearFocus();
  ASSERT_TRUE(tapNewMemo());
  ASSERT_TRUE(host.focusedNode());
  EXPECT_EQ(host.focusedNode()->role, Role::textEditor);
  // Two images: the button's plus and the one row's icon; a new memo's row would make three.
  EXPECT_EQ(host.findAll(By::role(Role::image)).size(), 2u) << "the button's plus and one row: no memo yet";

  // One second later, so the new memo is newer than groceries and lists first.
  clock.advance(1);
  host.pressKey(4, 0, "H");
  ASSERT_EQ(store->memos().size(), 2u);
  EXPECT_TRUE(host.find(By::text(L10n::t(Key::memoUntitled)))) << "listed, untitled until its first save";
  host.pressKey(34, 0, "i");
  // 0.4 s after "i" nothing is stored; 0.1 s more makes 0.5 s and the save runs.
  runFor(0.4);
  EXPECT_EQ(bodies(), (std::vector<std::string>{"", "groceries"})) << "the newest memo first";
  runFor(0.1);
  EXPECT_EQ(bodies(), (std::vector<std::string>{"Hi", "groceries"})) << "one save 0.5 s after the last key";
  EXPECT_TRUE(host.find(By::text("Hi")));
}

// The new-memo button answers everywhere it shows: its plus, its words and
// the gap between them, in either language's width.
TEST_F(MemosViewTest, TheNewMemoButtonTakesAClickAnywhereOnIt) {
  // A shorter host so the layout differs from the default size.
  host.setSize({332, 380});
  for (const L10nLanguage language : allL10nLanguages) {
    L10n::Override texts(language);
    host.rebuild();
    SCOPED_TRACE(toRaw(language));
    const auto button = host.find(By::text(L10n::t(Key::memoNew)).withRole(Role::button));
    const auto plus = host.find(By::text("plus").withRole(Role::image));
    const auto words = host.find(By::text(L10n::t(Key::memoNew)).withRole(Role::text));
    ASSERT_TRUE(button && plus && words);
    ASSERT_LT(plus->frame.maxX(), words->frame.x) << "a gap between them";
    const double y = button->frame.midY();
    // Three points: the plus's centre, the middle of the gap, and the words' centre.
    for (const double x : {plus->frame.midX(), (plus->frame.maxX() + words->frame.x) / 2, words->frame.midX()}) {
      // Each click must raise the focus token by exactly one.
      const std::int64_t token = model->focusToken();
      EXPECT_TRUE(host.click({x, y})) << "at x " << x;
      EXPECT_EQ(model->focusToken(), token + 1) << "at x " << x;
    }
  }
}

// The editor reads as the words of its placeholder, shown or not.
TEST_F(MemosViewTest, TheEditorReadsAsItsPlaceholder) {
  for (const L10nLanguage language : allL10nLanguages) {
    L10n::Override texts(language);
    host.rebuild();
    SCOPED_TRACE(toRaw(language));
    // The label stays the placeholder whether the editor is empty or holds text.
    for (const char* draft : {"", "milk"}) {
      ASSERT_TRUE(tapNewMemo());
      host.insertText(draft);
      EXPECT_EQ(editor()->accessibilityLabel, L10n::t(Key::memoEditorPlaceholder)) << draft;
    }
  }
}

TEST_F(MemosViewTest, ACompositionSurvivesRendersAndItsTextIsReportedWhole) {
  ASSERT_TRUE(tapNewMemo());
  host.insertText("note ");
  host.setMarkedText("한");
  // A store change re-renders the list while the composition is open.
  add("another memo arrives");  // the list changes under the editor
  host.rebuild();
  EXPECT_EQ(editor()->markedText, "한");
  // Both the editor value and the draft include the marked text.
  EXPECT_EQ(editor()->textValue, "note 한");
  EXPECT_EQ(model->draft(), "note 한");
  // Committing with return keeps the draft as it was, adding no line break.
  host.pressKey(36, 0, "\r");  // commits
  EXPECT_EQ(editor()->markedText, std::nullopt);
  EXPECT_EQ(model->draft(), "note 한");
}

// Switching memos in the middle of a composition must not carry the memo
// left into the next one: the next keystroke belongs to the memo shown.
TEST_F(MemosViewTest, AMemoSwitchDuringACompositionLeavesBothMemosIntact) {
  enum class Switch { row, newMemo, deleteSelected };
  for (const Switch how : {Switch::row, Switch::newMemo, Switch::deleteSelected}) {
    SCOPED_TRACE(static_cast<int>(how));
    // Each pass starts from an empty store.
    for (const Memo& m : store->memos()) store->remove(m.id);
    const Memo apple = add("apple");
    const Memo banana = add("banana");
    ASSERT_TRUE(tapRow(apple));
    ASSERT_TRUE(host.focus(By::role(Role::textEditor)));
    host.insertText(" pie");
    // The composition is still open when the switch happens.
    host.setMarkedText("한");

    switch (how) {
      case Switch::row: ASSERT_TRUE(tapRow(banana)); break;
      case Switch::newMemo: ASSERT_TRUE(tapNewMemo()); break;
      case Switch::deleteSelected:
        ASSERT_TRUE(host.chooseContextMenuItem(By::identifier(MemosView::rowIdentifier(apple)), "Delete"));
        ASSERT_TRUE(host.tap(By::text(L10n::t(Key::memoDeleteConfirmButton)).withRole(Role::button)));
        break;
    }
    // Refocused so the next insert goes to whatever editor is now shown.
    ASSERT_TRUE(host.focus(By::role(Role::textEditor)));
    EXPECT_EQ(editor()->markedText, std::nullopt) << "the composition ended with the memo it belonged to";
    host.insertText("x");
    model->flush();

    if (how == Switch::deleteSelected) {
      EXPECT_FALSE(store->memo(apple.id));
    } else {
      // When apple survives, its marked text was committed into it on leaving.
      EXPECT_EQ(body(apple), "apple pie한");
    }
    if (how == Switch::row) {
      EXPECT_EQ(body(banana), "bananax");
    } else {
      EXPECT_EQ(body(banana), "banana");
      // After a new memo or a delete, the keystroke starts a memo of its own.
      EXPECT_EQ(model->draft(), "x") << "a new memo of its own";
    }
  }
}

TEST_F(MemosViewTest, AHugePasteKeepsTheLimitAndSaysSoUntilTheNextShortEdit) {
  ASSERT_TRUE(tapNewMemo());
  // 1 << 20 = 1048576 ASCII characters; one byte each, so the kept size equals maxLength.
  host.insertText(std::string(1 << 20, 'a'));
  EXPECT_EQ(model->draft().size(), MemoStore::maxLength);
  EXPECT_EQ(editor()->textValue->size(), MemoStore::maxLength) << "the editor shows the text as kept";
  EXPECT_TRUE(host.find(By::text(L10n::t(Key::memoLimitReached))));
  // The next short edit removes the limit notice.
  host.pressKey(51);
  EXPECT_FALSE(host.find(By::text(L10n::t(Key::memoLimitReached))));
}

TEST_F(MemosViewTest, TheListFollowsTheFilterAndTheDeleteAsksFirst) {
  const Memo shopping = add("Shopping\nmilk");
  // A body of only blank lines has no title and lists as untitled.
  const Memo blank = add("\n\n  \n");
  EXPECT_TRUE(host.find(By::text("Shopping")));
  EXPECT_TRUE(host.find(By::text(L10n::t(Key::memoUntitled)))) << "a body of blank lines";

  // The builder reads query on each rebuild.
  query = "MILK";  // the body, not only the title, ignoring case
  host.rebuild();
  EXPECT_TRUE(host.find(By::text("Shopping")));
  EXPECT_FALSE(host.find(By::text(L10n::t(Key::memoUntitled))));
  query = "nowhere";
  host.rebuild();
  EXPECT_FALSE(host.find(By::text("Shopping"))) << "no list, the divider under the header";
  // A query of only spaces counts as empty and lists everything.
  query = "   ";
  host.rebuild();
  EXPECT_TRUE(host.find(By::text("Shopping")));

  // Pinned: its icon and menu item change.
  ASSERT_TRUE(host.chooseContextMenuItem(By::identifier(MemosView::rowIdentifier(shopping)), "Pin"));
  // After pinning, the first menu item becomes Unpin.
  EXPECT_EQ(host.find(By::identifier(MemosView::rowIdentifier(shopping)))->contextMenu.front(), "Unpin");
  EXPECT_TRUE(host.find(By::text("pin.fill")));

  // Cancel changes nothing; confirm deletes the memo chosen.
  ASSERT_TRUE(host.chooseContextMenuItem(By::identifier(MemosView::rowIdentifier(blank)), "Delete"));
  ASSERT_TRUE(host.find(By::role(Role::alert)));
  // Cancel closes the alert and leaves both memos in place.
  ASSERT_TRUE(host.tap(By::text(L10n::t(Key::searchEnableConfirmCancel)).withRole(Role::button)));
  EXPECT_EQ(store->memos().size(), 2u);
  EXPECT_FALSE(host.find(By::role(Role::alert)));
  ASSERT_TRUE(host.chooseContextMenuItem(By::identifier(MemosView::rowIdentifier(blank)), "Delete"));
  ASSERT_TRUE(host.tap(By::text(L10n::t(Key::memoDeleteConfirmButton)).withRole(Role::button)));
  EXPECT_FALSE(store->memo(blank.id));
  EXPECT_TRUE(store->memo(shopping.id));
}

// The rows' symbols only draw the eye, but the pin is the one sign of a
// pinned memo: its row says so in words, in the user's language.
TEST_F(MemosViewTest, RowsReadAsTheirTitlesAndAPinnedOneSaysSo) {
  const Memo pinned = add("Shopping");
  const Memo loose = add("Meeting");
  // Only one row is pinned, so its image and value can be told from the loose row's.
  model->togglePin(pinned);
  for (const L10nLanguage language : allL10nLanguages) {
    L10n::Override texts(language);
    host.rebuild();
    SCOPED_TRACE(toRaw(language));
    for (const char* symbol : {"pin.fill", "note.text"}) {
      const auto image = host.find(By::text(symbol).withRole(Role::image));
      ASSERT_TRUE(image) << symbol;
      // The symbols are hidden from accessibility; the row's value carries the meaning instead.
      EXPECT_TRUE(image->isAccessibilityHidden) << symbol;
    }
    EXPECT_EQ(host.find(By::identifier(MemosView::rowIdentifier(pinned)))->accessibilityValue, L10n::t(Key::pinned));
    EXPECT_EQ(host.find(By::identifier(MemosView::rowIdentifier(loose)))->accessibilityValue, std::nullopt);
  }
}

// The memo in the editor differs from the others only by its colour: it
// says so in words, after its pin when it has one.
TEST_F(MemosViewTest, TheMemoInTheEditorSaysSo) {
  const Memo pinned = add("Shopping");
  const Memo loose = add("Meeting");
  model->togglePin(pinned);
  const auto valueOf = [this](const Memo& memo) {
    return host.find(By::identifier(MemosView::rowIdentifier(memo)))->accessibilityValue;
  };
  for (const L10nLanguage language : allL10nLanguages) {
    L10n::Override texts(language);
    SCOPED_TRACE(toRaw(language));
    const std::string selected = L10n::t(Key::selected);
    ASSERT_TRUE(tapRow(loose));
    EXPECT_EQ(valueOf(loose), selected);
    EXPECT_EQ(valueOf(pinned), L10n::t(Key::pinned));
    ASSERT_TRUE(tapRow(pinned));
    EXPECT_EQ(valueOf(loose), std::nullopt);
    // The pin comes first, joined with ", ", then the selected word.
    EXPECT_EQ(valueOf(pinned), L10n::t(Key::pinned) + ", " + selected);
    ASSERT_TRUE(tapNewMemo());
    // A new memo empties the editor, so no row says selected.
    EXPECT_EQ(valueOf(pinned), L10n::t(Key::pinned)) << "no memo in the editor";
  }
}

TEST_F(MemosViewTest, AClickAnywhereInTheEditorsBoxFocusesTheEditor) {
  const Memo oneLine = add("groceries");
  // Each case gives a point inside the editor's box, with or without a memo loaded.
  const struct {
    const char* where;
    bool withMemo;
    std::function<Point(const Rect& box)> at;
  } cases[] = {
      {"on the placeholder", false,
       [this](const Rect&) {
         const Rect p = host.find(By::text(L10n::t(Key::memoEditorPlaceholder)))->frame;
         return Point{p.midX(), p.midY()};
       }},
      {"in the empty box", false,
       [](const Rect& box) {
         return Point{box.maxX() - 10, box.maxY() - 10};
       }},
      {"below a one-line memo", true,
       [](const Rect& box) {
         return Point{box.midX(), box.maxY() - 10};
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    if (c.withMemo) {
      ASSERT_TRUE(tapRow(oneLine));
    } else {
      // No selection, so the empty editor shows its placeholder.
      model->select(std::nullopt);
    }
    host.clearFocus();
    const Rect box = host.find(By::identifier(MemosView::editorIdentifier))->frame;
    EXPECT_TRUE(host.click(c.at(box)));
    const auto focused = host.focusedNode();
    EXPECT_EQ(focused ? focused->role : Role::none, Role::textEditor);
    // The editor fills its box, so any point in the box lands on it.
    EXPECT_EQ(editor()->frame.height, box.height) << "the editor fills its box";
  }
}

TEST_F(MemosViewTest, TheEditorGrowsWithItsTextWithinItsBounds) {
  const auto height = [this] { return host.find(By::identifier(MemosView::editorIdentifier))->frame.height; };
  ASSERT_TRUE(tapNewMemo());
  const double empty = height();
  // An empty editor sits at its minimum height.
  EXPECT_EQ(empty, MemosView::editorMinHeight);
  host.insertText("one\ntwo\nthree\nfour\nfive\nsix");
  const double six = height();
  EXPECT_GT(six, empty);
  std::string lines;
  for (int i = 0; i < 60; ++i) lines += "line\n";
  host.insertText(lines);
  // Sixty more lines push it to the cap: 900 / 3 = 300.
  EXPECT_EQ(height(), 300) << "a third of the screen at most";
  EXPECT_TRUE(host.find(By::text(L10n::t(Key::memoEditorPlaceholder)), true) == std::nullopt)
      << "the placeholder only over an empty editor";
}

}  // namespace
}  // namespace pommelbox
