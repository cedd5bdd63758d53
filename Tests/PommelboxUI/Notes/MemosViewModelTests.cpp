/*
 * Exercises the memo editor's view model against a real MemoStore kept in a temporary directory. A
 * manual clock drives both the store and a run loop, so a debounced save fires only when a test
 * runs the loop. The fixture's make() builds the model with a schedule that posts each work item
 * on a queue bound to that loop. It then wraps the store's change callback so every commit is
 * counted before the previous callback runs. The tests cover memo creation on the first key, one
 * save per burst of edits, the grapheme length limit, deletion of erased memos, selection,
 * removal, flushing, filtering, ordering, and a destroyed model.
 */
#include "PommelboxUI/Notes/MemosViewModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Unicode.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

using platform::Uuid;

// Appends count copies of unit, so a count of zero gives an empty string; the tests use it to
// build texts of an exact grapheme count.
std::string repeat(const std::string& unit, std::size_t count) {
  std::string out;
  out.reserve(unit.size() * count);
  for (std::size_t i = 0; i < count; ++i) out += unit;
  return out;
}

// Keeps the list's order, so comparing its result checks both content and sort order.
std::vector<std::string> bodies(const std::vector<Memo>& memos) {
  std::vector<std::string> out;
  for (const Memo& m : memos) out.push_back(m.body);
  return out;
}

// Saves wait on a queue bound to a loop over a manual clock, which is also
// the store's clock: running the loop moves time to each save exactly.
class MemosViewModelTests : public ::testing::Test {
 protected:
  std::shared_ptr<MemosViewModel> make() {
    // The default schedule defers each save by the delay the model asks for, and the test releases
    // it with runFor.
    return make([this](double delay, std::shared_ptr<platform::WorkItem> item) { queue_.asyncAfter(delay, item); });
  }
  std::shared_ptr<MemosViewModel> make(MemosViewModel::Schedule schedule) {
    // The model is created before the callback is wrapped, so reload captures the callback in
    // place after create rather than one that create would overwrite.
    auto model = MemosViewModel::create(store_, std::move(schedule));
    // Every committed change of the store passes through its callback.
    store_->onChange = [this, reload = store_->onChange] {
      // Counts every commit: creations, saves, deletions and pin changes alike.
      ++commits_;
      // Forwarding keeps the earlier callback working, so the model still hears of each change.
      reload();
    };
    return model;
  }
  Memo add(const std::string& body, bool pinned = false) {
    // Advancing 10 s before each creation gives every memo a distinct, later time, for example
    // 1700000010 and then 1700000020, so the newest-first order is fixed.
    clock_.advance(10);
    const Memo memo = store_->create(body);
    if (pinned) store_->togglePin(memo.id);
    // Re-read from the store so the copy returned carries the pin flag and timestamps after
    // togglePin's own commit.
    return *store_->memo(memo.id);
  }
  // A missing memo reads as an empty body; deletion checks therefore query store_->memo directly.
  std::string storedBody(const Uuid& id) const { return store_->memo(id).value_or(Memo{}).body; }
  // The loop runs until now + seconds, and the manual clock jumps to each due item on the way, so
  // saves run at their exact due time.
  void runFor(double seconds) { loop_.runUntil(clock_.now() + seconds); }

  testing_support::TempDir dir_;
  // Members are built in declaration order: the clock before the loop, the loop before the queue,
  // and the directory before the store.
  platform::ManualClock clock_{1700000000};
  platform::RunLoop loop_{clock_};
  platform::DispatchQueue queue_{"test.memos", loop_};
  // The store reads the same manual clock, so a memo's modifiedAt equals the clock time at which
  // its save ran.
  std::shared_ptr<MemoStore> store_ = std::make_shared<MemoStore>(dir_.file(MemoStore::fileName), clock_.function());
  int commits_ = 0;
};

TEST_F(MemosViewModelTests, FirstNonEmptyEditCreatesTheMemoAndItsTextFollowsLater) {
  auto model = make();
  // With nothing selected, an empty edit creates nothing and leaves nothing for flush to write, so
  // there are no commits.
  model->edit("");
  model->flush();
  EXPECT_FALSE(model->selectedID());
  EXPECT_TRUE(model->memos().empty());
  EXPECT_EQ(commits_, 0);

  // The first non-empty key commits a new, empty memo at once; only its text waits for the
  // debounced save.
  model->edit("H");
  ASSERT_TRUE(model->selectedID());
  const Uuid id = *model->selectedID();
  ASSERT_EQ(model->memos().size(), 1u);
  EXPECT_EQ(model->memos()[0].id, id);
  EXPECT_EQ(model->memos()[0].body, "");  // created empty, untitled
  EXPECT_EQ(model->draft(), "H");

  // Trace: "H" at t, then "Hi" at t+0.2, which restarts the wait; at t+0.6 only 0.4 s have passed,
  // so nothing is stored; by t+0.8 the save has run.
  runFor(0.2);
  model->edit("Hi");
  runFor(0.4);
  EXPECT_EQ(storedBody(id), "");
  runFor(0.2);
  EXPECT_EQ(storedBody(id), "Hi");
  EXPECT_EQ(model->memos()[0].body, "Hi");
  EXPECT_EQ(commits_, 2);  // the creation and one save
}

TEST_F(MemosViewModelTests, BurstOfEditsIsStoredOnceHalfASecondAfterTheLast) {
  auto model = make();
  model->edit("x");
  const Uuid id = *model->selectedID();
  const int afterCreation = commits_;
  std::string text = "x";
  // Thirty edits 0.1 s apart each restart the wait, so no save commits during the burst.
  for (int i = 0; i < 30; ++i) {
    runFor(0.1);
    text += "y";
    model->edit(text);
  }
  const double lastEdit = clock_.now();
  runFor(0.4);
  EXPECT_EQ(commits_, afterCreation);
  runFor(0.2);
  EXPECT_EQ(commits_, afterCreation + 1);
  EXPECT_EQ(storedBody(id), text);
  // The save runs exactly saveDelay after the last edit because the loop moves the shared clock to
  // its due time.
  EXPECT_DOUBLE_EQ(store_->memo(id)->modifiedAt, lastEdit + MemosViewModel::saveDelay);
}

TEST_F(MemosViewModelTests, LengthLimitCountsUserPerceivedCharacters) {
  const std::string units[] = {
      "a",
      "\xEA\xB0\x80",                                                              // 가
      "e\xCC\x81",                                                                 // e + combining acute
      "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",  // family, one character
  };
  auto model = make();
  for (const std::string& unit : units) {
    SCOPED_TRACE(unit);
    // Clearing the selection makes each unit start a new memo.
    model->select(std::nullopt);
    // Exactly maxLength graphemes are accepted without raising the limit flag, whatever their byte
    // length.
    model->edit(repeat(unit, MemoStore::maxLength));
    EXPECT_FALSE(model->limitReached());
    model->flush();
    const Uuid id = *model->selectedID();
    EXPECT_EQ(storedBody(id), repeat(unit, MemoStore::maxLength));

    // One grapheme too many is cut back to maxLength and raises the flag.
    model->edit(repeat(unit, MemoStore::maxLength + 1));
    EXPECT_TRUE(model->limitReached());
    EXPECT_EQ(model->draft(), repeat(unit, MemoStore::maxLength));

    // A shorter edit clears the flag again.
    model->edit(repeat(unit, MemoStore::maxLength - 1));
    EXPECT_FALSE(model->limitReached());
    model->flush();
    EXPECT_EQ(platform::unicode::graphemeCount(storedBody(id)), MemoStore::maxLength - 1);
  }
}

TEST_F(MemosViewModelTests, ErasedMemoIsDeletedWhenItsSaveRuns) {
  struct Way {
    const char* what;
    std::function<void(MemosViewModel&, const Uuid& other)> save;
  };
  const Way ways[] = {
      {"timer", [this](MemosViewModel&, const Uuid&) { runFor(0.6); }},
      {"flush", [](MemosViewModel& m, const Uuid&) { m.flush(); }},
      {"select", [](MemosViewModel& m, const Uuid& other) { m.select(other); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    // A fresh other memo is added on each pass because the end of the loop empties the store.
    const Memo other = add("other");
    auto model = make();
    model->edit("text");
    model->flush();
    const Uuid id = *model->selectedID();
    // Erasing the text only schedules the deletion; the memo stays until the save runs.
    model->edit("");
    EXPECT_TRUE(store_->memo(id));  // not while the save waits
    way.save(*model, other.id);
    EXPECT_FALSE(store_->memo(id));
    EXPECT_EQ(model->memos().size(), 1u);
    // Selecting other leaves it in the editor, while the timer and flush paths leave no selection.
    if (model->selectedID()) {
      EXPECT_EQ(*model->selectedID(), other.id);
      EXPECT_EQ(model->draft(), "other");
    } else {
      EXPECT_EQ(model->draft(), "");
      model->edit("next");  // the editor is ready for a new memo
      EXPECT_NE(*model->selectedID(), id);
      EXPECT_EQ(model->memos().size(), 2u);
    }
    model.reset();
    // The list is copied first because each remove changes the store's list.
    for (const Memo& m : std::vector<Memo>(store_->memos())) store_->remove(m.id);
  }
}

TEST_F(MemosViewModelTests, SelectingTheSelectedMemoKeepsItsSaveWaiting) {
  auto model = make();
  model->select(std::nullopt);
  EXPECT_EQ(commits_, 0);
  model->edit("a");
  model->flush();
  const Uuid id = *model->selectedID();
  model->edit("ab");
  const int before = commits_;
  // Re-selecting the selected memo neither flushes nor cancels, so the wait goes on.
  model->select(id);
  EXPECT_EQ(commits_, before);
  EXPECT_EQ(model->draft(), "ab");
  runFor(0.6);
  EXPECT_EQ(commits_, before + 1);
  EXPECT_EQ(storedBody(id), "ab");
}

TEST_F(MemosViewModelTests, SelectingAnotherMemoWritesTheOldTextFirst) {
  const Memo alpha = add("alpha");
  const Memo beta = add("beta");
  auto model = make();
  model->select(alpha.id);
  EXPECT_EQ(model->draft(), "alpha");
  model->edit(repeat("a", MemoStore::maxLength + 1));
  ASSERT_TRUE(model->limitReached());

  // Switching writes the clipped draft of the old memo at once and cancels its timer.
  model->select(beta.id);
  EXPECT_EQ(storedBody(alpha.id), repeat("a", MemoStore::maxLength));
  EXPECT_EQ(*model->selectedID(), beta.id);
  EXPECT_EQ(model->draft(), "beta");
  EXPECT_FALSE(model->limitReached());
  const int afterSwitch = commits_;
  runFor(1);
  EXPECT_EQ(commits_, afterSwitch);  // the cancelled save never runs

  // A memo the store does not have gives an empty editor whose saves change nothing.
  const Uuid unknown = Uuid::random();
  model->select(unknown);
  EXPECT_EQ(model->draft(), "");
  model->edit("lost");
  model->flush();
  EXPECT_EQ(commits_, afterSwitch);
  EXPECT_EQ(model->memos().size(), 2u);
}

TEST_F(MemosViewModelTests, DeletingTheSelectedMemoDropsItsUnsavedText) {
  const Memo alpha = add("alpha");
  const Memo beta = add("beta");
  auto model = make();
  model->select(alpha.id);
  model->edit(repeat("z", MemoStore::maxLength + 1));
  // beta is newer and listed first, so element 1 is alpha.
  model->remove(model->memos()[1]);  // alpha, passed as an element of the model's own list
  EXPECT_FALSE(store_->memo(alpha.id));
  EXPECT_FALSE(model->selectedID());
  EXPECT_EQ(model->draft(), "");
  EXPECT_TRUE(model->limitReached());
  const int afterDelete = commits_;
  // The dropped save never runs, so the count stays the same.
  runFor(1);
  EXPECT_EQ(commits_, afterDelete);
  EXPECT_EQ(bodies(model->memos()), std::vector<std::string>{"beta"});
}

TEST_F(MemosViewModelTests, DeletingAnotherMemoLeavesTheEditorAndItsSaveAlone) {
  const Memo alpha = add("alpha");
  const Memo beta = add("beta");
  auto model = make();
  model->select(alpha.id);
  model->edit("changed");
  // Removing another memo neither flushes nor cancels the pending save of the selected one.
  model->remove(beta);
  EXPECT_FALSE(store_->memo(beta.id));
  EXPECT_EQ(*model->selectedID(), alpha.id);
  EXPECT_EQ(model->draft(), "changed");
  EXPECT_EQ(storedBody(alpha.id), "alpha");
  runFor(0.6);
  EXPECT_EQ(storedBody(alpha.id), "changed");
}

TEST_F(MemosViewModelTests, FlushWritesOnlyAWaitingSave) {
  const Memo alpha = add("alpha");
  auto model = make();
  model->select(alpha.id);
  // With no pending save, flush commits nothing; the second flush at 264 is also a no-op.
  model->flush();
  EXPECT_EQ(commits_, 0);
  model->edit("alpha!");
  model->flush();
  model->flush();
  EXPECT_EQ(commits_, 1);
  EXPECT_EQ(storedBody(alpha.id), "alpha!");
  runFor(1);
  EXPECT_EQ(commits_, 1);
}

TEST_F(MemosViewModelTests, FilterIgnoresBlanksCaseAndAccents) {
  add("Menu\nCAFE");
  add("coffee");
  add("Caf\xC3\xA9 au lait");
  auto model = make();
  // Newest first: Café was added last.
  const std::vector<std::string> all{"Caf\xC3\xA9 au lait", "coffee", "Menu\nCAFE"};
  EXPECT_EQ(bodies(model->visible("")), all);
  // A query of blanks alone shows every memo.
  EXPECT_EQ(bodies(model->visible(" \t\xC2\xA0 ")), all);
  EXPECT_EQ(bodies(model->visible("  cafe\t")), (std::vector<std::string>{"Caf\xC3\xA9 au lait", "Menu\nCAFE"}));
  EXPECT_EQ(bodies(model->visible("CAFE")), (std::vector<std::string>{"Caf\xC3\xA9 au lait", "Menu\nCAFE"}));
  // The leading line break is not trimmed, so only the body with a break before CAFE matches, and
  // é matches E.
  EXPECT_EQ(bodies(model->visible("\ncaf\xC3\xA9")), std::vector<std::string>{"Menu\nCAFE"});  // line breaks stay
  EXPECT_TRUE(model->visible("tea").empty());
}

TEST_F(MemosViewModelTests, SavedMemoMovesToTheTopOfItsGroup) {
  const Memo u1 = add("u1");
  const Memo u2 = add("u2");
  const Memo p1 = add("p1", true);
  add("p2", true);
  auto model = make();
  EXPECT_EQ(bodies(model->memos()), (std::vector<std::string>{"p2", "p1", "u2", "u1"}));

  model->select(u1.id);
  model->edit("u1 edited");
  // The order changes only when the save commits, never while typing.
  EXPECT_EQ(bodies(model->memos()), (std::vector<std::string>{"p2", "p1", "u2", "u1"}));  // not while typing
  runFor(0.6);
  EXPECT_EQ(bodies(model->memos()), (std::vector<std::string>{"p2", "p1", "u1 edited", "u2"}));

  model->select(p1.id);
  model->edit("p1 edited");
  runFor(0.6);
  EXPECT_EQ(bodies(model->memos()), (std::vector<std::string>{"p1 edited", "p2", "u1 edited", "u2"}));

  // Pinning keeps the modification time: u2 joins the pinned memos below the newer ones.
  model->togglePin(model->memos()[3]);
  EXPECT_EQ(bodies(model->memos()), (std::vector<std::string>{"p1 edited", "p2", "u2", "u1 edited"}));
  EXPECT_EQ(store_->memo(u2.id)->modifiedAt, u2.modifiedAt);
}

TEST_F(MemosViewModelTests, DestroyedModelNeitherSavesNorListens) {
  auto model = make();
  model->edit("x");
  const Uuid id = *model->selectedID();
  model->edit("xy");
  // The model is destroyed while its save waits, so running the loop stores nothing.
  model.reset();
  runFor(1);
  EXPECT_EQ(storedBody(id), "");
  // The store still commits through the callback left behind.
  store_->create("later");  // the callback left in the store finds no model
  EXPECT_EQ(store_->memos().size(), 2u);
}

TEST_F(MemosViewModelTests, ScheduleThatRunsAtOnceSavesEachEdit) {
  // A schedule that performs the item at once turns every edit into an immediate save.
  auto model = make([](double, std::shared_ptr<platform::WorkItem> item) { item->perform(); });
  model->edit("hello");
  const Uuid id = *model->selectedID();
  EXPECT_EQ(storedBody(id), "hello");
  const int saved = commits_;
  model->flush();
  EXPECT_EQ(commits_, saved);
  // An empty edit deletes the memo at once and clears the selection.
  model->edit("");
  EXPECT_FALSE(store_->memo(id));
  EXPECT_FALSE(model->selectedID());
}

TEST_F(MemosViewModelTests, AModelWithoutAScheduleIsRefused) {
  // An empty Schedule is rejected with invalid_argument.
  EXPECT_THROW(MemosViewModel::create(store_, {}), std::invalid_argument);
}

TEST_F(MemosViewModelTests, ChangesAreAnnounced) {
  auto model = make();
  int announced = 0;
  auto token = model->objectWillChange().subscribe([&] { ++announced; }, nullptr);
  // Setting the focus token announces exactly once; an edit announces at least once more.
  model->setFocusToken(model->focusToken() + 1);
  EXPECT_EQ(model->focusToken(), 1);
  EXPECT_EQ(announced, 1);
  model->edit("x");
  EXPECT_GT(announced, 1);
}

}  // namespace
}  // namespace pommelbox
