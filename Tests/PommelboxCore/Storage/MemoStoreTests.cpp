/*
 * Tests for the memo store and memo titles, run against a manual clock and a temporary folder.
 * Every store is built through the fixture's make(), which points it at memos.json and counts
 * onChange calls, so each test can check both the list in memory and what the file holds after
 * each step. Scoped helpers for a full disk, exhausted file descriptors and a FIFO at the file's
 * path show two things: a failed save stays pending until a later change or flush writes it, and a
 * file that cannot be read is left where it is.
 */
#include "PommelboxCore/Storage/MemoStore.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/JsonValue.h"
#include "Support/CapturedLog.h"
#include "Support/FileAttacks.h"
#include "Support/TempDir.h"

namespace pommelbox::memo_store_tests {
namespace {

// Concatenates s n times; n == 0 gives an empty string.
std::string repeat(const std::string& s, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

// A memo with only its body set, for title checks that need no store.
Memo memoWith(std::string body) {
  Memo m;
  m.body = std::move(body);
  return m;
}

TEST(MemoTitleTests, FirstNonBlankLineTrimmedAndCut) {
  // Leading blank lines and surrounding spaces are skipped, and the next line ("milk") never
  // reaches the title.
  EXPECT_EQ(memoWith("\n \n   Shopping list   \nmilk").title(), "Shopping list");
  // A body made only of blanks and line breaks gives an empty title rather than failing.
  EXPECT_EQ(memoWith(" \t\n\r\n  ").title(), "");
  // A 100-character line is cut to its first 60 characters.
  EXPECT_EQ(memoWith(std::string(100, 'a')).title(), std::string(60, 'a'));
  // Each listed separator, whether one byte or several, must end a line. The two leading spaces
  // form a blank first line, so the title is the line after it.
  for (const char* separator : {"\xE2\x80\xA8", "\r", "\r\n", "\n", "\xC2\x85", "\x0b", "\x0c"}) {
    EXPECT_EQ(memoWith(std::string("  ") + separator + "title" + separator + "rest").title(), "title");
  }
  // Multi-byte blanks around the text are trimmed as whitespace too, leaving only "x".
  EXPECT_EQ(memoWith("\xC2\xA0\xE3\x80\x80 x \xC2\xA0").title(), "x");
}

// Each test gets a fresh temporary folder, a manual clock starting at 1700000000 and a count of
// onChange calls.
class MemoStoreTests : public ::testing::Test {
 protected:
  // Every store made here shares one path and clock, so a later make() reads what an earlier store
  // wrote.
  std::unique_ptr<MemoStore> make() {
    auto store = std::make_unique<MemoStore>(path(), clock_.function());
    // changes_ counts notifications, so tests can show that calls which change nothing send none.
    store->onChange = [this] { ++changes_; };
    return store;
  }
  std::string path() const { return dir_.file("memos.json"); }
  // A missing or empty file counts as zero memos instead of being handed to the parser.
  std::size_t memosInFile() const {
    const std::string text = file();
    return text.empty() ? 0 : nlohmann::json::parse(text)["memos"].size();
  }
  std::string file() const {
    std::ifstream in(path());
    return {std::istreambuf_iterator<char>(in), {}};
  }
  testing_support::TempDir dir_;
  platform::ManualClock clock_{1700000000};
  int changes_ = 0;
};

TEST_F(MemoStoreTests, CreateCutsLongTextAndOrdersNewFirstAfterPinned) {
  auto store = make();
  const Memo pinned = store->create("pinned");
  store->togglePin(pinned.id);
  clock_.advance(10);
  const Memo older = store->create("older");
  clock_.advance(10);
  // 60000 repetitions of a three-byte sequence are cut to exactly 50000 repetitions, so the limit
  // ends on a whole sequence and not at an arbitrary byte.
  const Memo created = store->create(repeat("\xEA\xB0\x80", 60000));
  EXPECT_EQ(created.createdAt, created.modifiedAt);
  EXPECT_EQ(created.body, repeat("\xEA\xB0\x80", 50000));
  ASSERT_EQ(store->memos().size(), 3u);
  // Pinned comes first, then unpinned memos newest first: created (clock +20) before older (clock
  // +10).
  EXPECT_EQ(store->memos()[0].id, pinned.id);
  EXPECT_EQ(store->memos()[1].id, created.id);
  EXPECT_EQ(store->memos()[2].id, older.id);
  EXPECT_EQ(store->memo(older.id)->body, "older");
  EXPECT_FALSE(store->memo(platform::Uuid::random()));
}

TEST_F(MemoStoreTests, UpdateReportsCutsAndSkipsUnchangedBodies) {
  auto store = make();
  const Memo m = store->create("same");
  const int before = changes_;
  clock_.advance(5);
  // An unchanged body still reports true, but neither modifiedAt nor the change count moves.
  EXPECT_TRUE(store->update(m.id, "same"));
  EXPECT_EQ(store->memo(m.id)->modifiedAt, m.modifiedAt);
  EXPECT_EQ(changes_, before);
  // An id that is not in the store also reports true.
  EXPECT_TRUE(store->update(platform::Uuid::random(), "x"));
  EXPECT_TRUE(store->update(m.id, std::string(50000, 'a')));
  EXPECT_EQ(store->memo(m.id)->modifiedAt, m.modifiedAt + 5);
  EXPECT_EQ(changes_, before + 1);
  // 50001 characters: cut to the same 50000, so nothing is written.
  EXPECT_FALSE(store->update(m.id, std::string(50001, 'a')));
  EXPECT_EQ(changes_, before + 1);
  // False marks the cut: 50001 'b's differ from the stored 'a's, so the first 50000 are still
  // saved.
  EXPECT_FALSE(store->update(m.id, std::string(50001, 'b')));
  EXPECT_EQ(store->memo(m.id)->body, std::string(50000, 'b'));
}

TEST_F(MemoStoreTests, PinningAndTiesKeepTheDesignedOrder) {
  auto store = make();
  const Memo a = store->create("a");
  const Memo b = store->create("b");      // same second as a
  EXPECT_EQ(store->memos()[0].id, a.id);  // equal dates keep their order
  clock_.advance(1);
  // Editing a at +1 gives it the later modifiedAt, and that decides the order once both are
  // pinned.
  store->update(a.id, "a2");
  store->togglePin(b.id);
  EXPECT_EQ(store->memos()[0].id, b.id);
  store->togglePin(a.id);
  EXPECT_EQ(store->memos()[0].id, a.id);  // both pinned: later modifiedAt first
  store->togglePin(a.id);
  // Toggling a pin also stamps modifiedAt with the clock's current time.
  EXPECT_EQ(store->memo(a.id)->modifiedAt, clock_.now());
  const int before = changes_;
  // Removing or pinning an unknown id changes nothing and sends no onChange.
  store->remove(platform::Uuid::random());
  store->togglePin(platform::Uuid::random());
  EXPECT_EQ(changes_, before);
  store->remove(a.id);
  EXPECT_EQ(store->memos().size(), 1u);
}

TEST_F(MemoStoreTests, FileIsPrettySortedAndReadsOtherVersions) {
  auto store = make();
  store->create("first line\nsecond");
  const std::string text = file();
  EXPECT_NE(text.find('\n'), std::string::npos);
  // Top-level keys are written sorted, so "memos" comes before "version".
  EXPECT_LT(text.find("\"memos\""), text.find("\"version\""));
  // Memo keys are sorted too, one pair at a time.
  for (const auto& [a, b] : std::vector<std::pair<const char*, const char*>>{{"\"body\"", "\"createdAt\""},
                                                                             {"\"createdAt\"", "\"id\""},
                                                                             {"\"id\"", "\"modifiedAt\""},
                                                                             {"\"modifiedAt\"", "\"pinned\""}}) {
    EXPECT_LT(text.find(a), text.find(b));
  }
  std::string v2 = text;
  // 12 is the length of "\"version\": 1"; a file with a higher number still loads its memo.
  v2.replace(v2.find("\"version\": 1"), 12, "\"version\": 2");
  std::ofstream(path()) << v2;
  EXPECT_EQ(make()->memos().size(), 1u);
  std::string textVersion = text;
  // A version written as a string makes the file unloadable: no memos, and the file moves to
  // memos.json.bak.
  textVersion.replace(textVersion.find("\"version\": 1"), 12, "\"version\": \"1\"");
  std::ofstream(path()) << textVersion;
  EXPECT_TRUE(make()->memos().empty());
  EXPECT_TRUE(std::filesystem::exists(path() + ".bak"));
}

// A full disk must not lose a memo the user sees: the change stays pending
// and the next change or a flush writes it.
TEST_F(MemoStoreTests, AFailedSaveStaysPendingUntilTheNextChangeOrFlush) {
  // Captures log lines of the "Stores" category to count save failures.
  testing_support::CapturedLog log("Stores");
  auto store = make();
  store->create("saved");
  {
    testing_support::NoRoomToWrite full;
    // This memo is kept in memory while the write fails, so the file still holds only the first
    // one.
    store->create("while the disk refuses");
  }
  EXPECT_EQ(store->memos().size(), 2u);
  EXPECT_EQ(memosInFile(), 1u);
  EXPECT_TRUE(store->hasUnsavedChanges());
  EXPECT_EQ(log.count("memos: not saved"), 1u);
  EXPECT_TRUE(store->flush());
  EXPECT_FALSE(store->hasUnsavedChanges());
  EXPECT_EQ(memosInFile(), 2u);

  {
    testing_support::NoRoomToWrite full;
    store->create("third");
    // flush reports false while writing still fails, and the change stays pending.
    EXPECT_FALSE(store->flush());
  }
  // Once writes succeed again, the next change also writes the pending "third".
  store->create("fourth");
  EXPECT_FALSE(store->hasUnsavedChanges());
  EXPECT_EQ(memosInFile(), 4u);
}

// One EMFILE at launch once moved a good memo file aside. A file that could
// not be read stays, is never overwritten, and its memos come back.
TEST_F(MemoStoreTests, AFirstLoadThatFailsSetsNothingAsideAndLosesNothing) {
  {
    auto first = make();
    // The store is destroyed at the end of this scope, leaving five memos on disk.
    for (int i = 0; i < 5; ++i) first->create("memo " + std::to_string(i));
  }
  std::unique_ptr<MemoStore> store;
  {
    testing_support::NoFreeDescriptors exhausted;
    // With no descriptors free, the store cannot open the file and starts empty.
    store = make();
  }
  EXPECT_TRUE(store->memos().empty());
  // The folder's first entry is still memos.json; nothing was renamed aside.
  EXPECT_EQ(std::filesystem::directory_iterator(dir_.path())->path().filename(), "memos.json");
  EXPECT_EQ(make()->memos().size(), 5u);  // the next load sees everything

  // A memo made meanwhile joins the five once the file can be read.
  store->create("made meanwhile");
  EXPECT_EQ(store->memos().size(), 6u);
  // The save holds all six, so the unreadable load did not let the single new memo overwrite the
  // five.
  EXPECT_EQ(memosInFile(), 6u);
}

TEST_F(MemoStoreTests, AFifoInPlaceOfTheFileIsAnErrorAtOnce) {
  ASSERT_TRUE(testing_support::makeFifo(path()));
  std::unique_ptr<MemoStore> store;
  // timeToRun gives an empty value when the work does not finish, which is reported as "hangs".
  const auto took = testing_support::timeToRun([&] {
    store = make();
    store->create("typed");
  });
  ASSERT_TRUE(took) << "hangs";
  EXPECT_LT(*took, testing_support::kPromptly);
  EXPECT_EQ(store->memos().size(), 1u);
  // The typed memo is kept in memory as unsaved, and the FIFO is never replaced by a regular file.
  EXPECT_TRUE(store->hasUnsavedChanges());
  EXPECT_FALSE(std::filesystem::is_regular_file(path()));
}

}  // namespace
}  // namespace pommelbox::memo_store_tests
