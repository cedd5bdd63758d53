/*
 * Tests for ClipboardHistoryStore: refreshing repeated newest text, pruning by age, count and byte
 * budget while keeping pinned entries, and which pin, remove and clear calls announce a change.
 * They also cover the JSON format and reload, a file lacking "pinned", writes coalesced on a
 * DispatchQueue or forced by flush, and recovery from failed writes and unreadable files. The
 * fixture's make() calls create() with retention seconds, an entry limit, a byte budget and an
 * optional queue, all on one path with a manual clock, and counts onChange calls. Without a queue
 * the tests read the file right after add.
 */
#include "PommelboxCore/Storage/ClipboardHistoryStore.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/JsonValue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Support/CapturedLog.h"
#include "Support/FileAttacks.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// Whole file as bytes; an unopenable file yields an empty string.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Texts in store order, which the tests show is newest first.
std::vector<std::string> texts(const ClipboardHistoryStore& store) {
  std::vector<std::string> out;
  for (const ClipboardEntry& e : store.entries()) out.push_back(e.text);
  return out;
}

class ClipboardHistoryStoreTests : public ::testing::Test {
 protected:
  // Defaults: one day of retention, 100 entries, the default byte budget and no write queue.
  std::shared_ptr<ClipboardHistoryStore> make(double retention = 86400, long long count = 100,
                                              long long bytes = ClipboardHistoryStore::defaultMaxTotalBytes,
                                              std::shared_ptr<platform::DispatchQueue> queue = nullptr) {
    auto store = ClipboardHistoryStore::create(path(), retention, count, bytes, std::move(queue), clock_.function());
    store->onChange = [this] { ++changes_; };
    return store;
  }
  std::string path() const { return dir_.file("clipboard-history.json"); }

  TempDir dir_;
  platform::ManualClock clock_{1700000000};
  int changes_ = 0;
};

TEST_F(ClipboardHistoryStoreTests, RepeatedNewestTextIsRefreshedInPlace) {
  auto store = make();
  const ClipboardEntry first = store->add("hello", "Notes");
  clock_.advance(10);
  const ClipboardEntry again = store->add("hello", std::nullopt);
  // Re-adding the newest text keeps its id and earlier sourceApp and only moves copiedAt forward
  // by 10.
  EXPECT_EQ(again.id, first.id);
  EXPECT_EQ(again.copiedAt, first.copiedAt + 10);
  EXPECT_EQ(again.sourceApp, "Notes");
  // Canonically equivalent text counts as the same.
  store->add("caf\xC3\xA9", std::nullopt);
  store->add("cafe\xCC\x81", std::nullopt);
  // "hello" is no longer newest, so it becomes a new entry rather than a refresh.
  store->add("hello", std::nullopt);
  EXPECT_EQ(texts(*store), (std::vector<std::string>{"hello", "caf\xC3\xA9", "hello"}));
  // One change per add, refreshes included: hello, hello, café, its equivalent, hello make 5.
  EXPECT_EQ(changes_, 5);
}

TEST_F(ClipboardHistoryStoreTests, PruneKeepsPinnedAndBoundsAgeCountAndBytes) {
  // Retention 100 s and a limit of 2 entries.
  auto store = make(100, 2);
  const ClipboardEntry old = store->add("old pinned", std::nullopt);
  store->togglePin(old.id);
  clock_.advance(200);
  store->add("a", std::nullopt);
  store->add("b", std::nullopt);
  store->add("c", std::nullopt);
  // The pinned entry is 200 s old and outside the limit of 2, yet stays; the limit applies to
  // unpinned a, b and c, dropping a.
  EXPECT_EQ(texts(*store), (std::vector<std::string>{"c", "b", "old pinned"}));

  // Budget 10 bytes: 8, 5, 2 bytes newest first keeps 8 and 2.
  TempDir other;
  auto budget = ClipboardHistoryStore::create(other.file("h.json"), 1000, 100, 10, nullptr, clock_.function());
  budget->add("22", std::nullopt);
  budget->add("55555", std::nullopt);
  budget->add("88888888", std::nullopt);
  // After 8 bytes, 5 would exceed 10 and is dropped, but pruning goes on and the older 2 still
  // fits.
  EXPECT_EQ(texts(*budget), (std::vector<std::string>{"88888888", "22"}));
  // The newest unpinned entry survives even alone above the budget.
  budget->add(std::string(50, 'x'), std::nullopt);
  EXPECT_EQ(budget->entries().size(), 1u);
}

TEST_F(ClipboardHistoryStoreTests, RetentionBoundaryAndLimitChanges) {
  auto store = make(100, 10);
  store->add("edge", std::nullopt);
  clock_.advance(100);
  store->prune();
  EXPECT_EQ(store->entries().size(), 1u);  // exactly at the cutoff stays
  // 0.001 s past the cutoff removes the entry, with one change announced.
  clock_.advance(0.001);
  const int before = changes_;
  store->prune();
  EXPECT_TRUE(store->entries().empty());
  EXPECT_EQ(changes_, before + 1);
  store->add("x", std::nullopt);
  // A limit of 0 entries drops the unpinned "x" at once.
  store->setLimits(100, 0);
  EXPECT_TRUE(store->entries().empty());
  // A limit of 0 keeps nothing unpinned, yet add still answers the entry.
  EXPECT_EQ(store->add("y", std::nullopt).text, "y");
  EXPECT_TRUE(store->entries().empty());
}

TEST_F(ClipboardHistoryStoreTests, PinDeleteAndClear) {
  auto store = make();
  const auto a = store->add("a", std::nullopt);
  store->add("b", std::nullopt);
  store->togglePin(a.id);
  const int before = changes_;
  // Toggling or removing an unknown id announces nothing.
  store->togglePin(platform::Uuid::random());
  store->remove(platform::Uuid::random());
  EXPECT_EQ(changes_, before);
  store->clearAll(true);
  EXPECT_EQ(texts(*store), std::vector<std::string>{"a"});
  const int afterClear = changes_;
  store->clearAll(true);  // every entry is pinned: nothing happens
  EXPECT_EQ(changes_, afterClear);
  store->remove(a.id);
  EXPECT_TRUE(store->entries().empty());
  // remove(a) gave the one extra change; clearAll(false) on an empty store announces nothing.
  store->clearAll(false);
  EXPECT_EQ(changes_, afterClear + 1);
}

TEST_F(ClipboardHistoryStoreTests, FileFormatAndReload) {
  auto store = make();
  store->add("a/b", "Terminal");
  clock_.advance(1.7);
  store->add("second", std::nullopt);
  // With no queue, the file is already written after add.
  const auto j = nlohmann::json::parse(slurp(path()));
  EXPECT_EQ(j["version"], 1);
  ASSERT_EQ(j["entries"].size(), 2u);
  // Entries are saved newest first; only the older one has sourceApp, and an absent app is left
  // out rather than written as null.
  EXPECT_EQ(j["entries"][1]["sourceApp"], "Terminal");
  EXPECT_FALSE(j["entries"][0].contains("sourceApp"));
  // Unlike the favourites file, this one is compact, escapes "/" as "\/", and still sorts keys
  // alphabetically.
  EXPECT_EQ(slurp(path()).find('\n'), std::string::npos);
  EXPECT_NE(slurp(path()).find("a\\/b"), std::string::npos);
  EXPECT_LT(slurp(path()).find("\"entries\""), slurp(path()).find("\"version\""));

  auto reloaded = make();
  ASSERT_EQ(reloaded->entries().size(), 2u);
  EXPECT_EQ(reloaded->entries()[0].text, "second");
  // 1700000001.7 is saved as 1700000001, cut down rather than rounded to ...02.
  EXPECT_EQ(reloaded->entries()[0].copiedAt, 1700000001);  // whole seconds
  // The older entry's time was already whole, so it reloads equal.
  EXPECT_EQ(reloaded->entries()[1], store->entries()[1]);
}

TEST_F(ClipboardHistoryStoreTests, OtherVersionsReadButMissingPinnedMovesTheFileAside) {
  const std::string entry =
      R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","text":"t","copiedAt":"2023-11-14T22:13:20Z")";
  // A file of another version whose entries carry "pinned" loads.
  std::ofstream(path()) << R"({"version":7,"entries":[)" + entry + R"(,"pinned":true}]})";
  EXPECT_EQ(make()->entries().size(), 1u);
  // An entry lacking "pinned" makes the whole file unreadable: nothing loads and the file is moved
  // to ".bak".
  std::ofstream(path()) << R"({"version":1,"entries":[)" + entry + "}]}";
  EXPECT_TRUE(make()->entries().empty());
  EXPECT_TRUE(fs::exists(path() + ".bak"));
}

TEST_F(ClipboardHistoryStoreTests, WritesAreCoalescedOnTheQueue) {
  // The queue runs its work on this loop, which follows the manual clock.
  platform::RunLoop loop(clock_);
  auto queue = std::make_shared<platform::DispatchQueue>("test.clipboard-store", loop);
  auto store = make(86400, 100, ClipboardHistoryStore::defaultMaxTotalBytes, queue);
  // Ten adds 0.04 s apart, 0.4 s in all, each one pushing the write back.
  for (int i = 0; i < 10; ++i) {
    store->add("text " + std::to_string(i), std::nullopt);
    clock_.advance(0.04);
  }
  // Nothing due runs yet, so no file exists until the loop is run 0.2 s further.
  loop.runPending();
  EXPECT_FALSE(fs::exists(path()));
  loop.runUntil(clock_.now() + 0.2);
  ASSERT_TRUE(fs::exists(path()));
  EXPECT_EQ(nlohmann::json::parse(slurp(path()))["entries"].size(), 10u);
  EXPECT_EQ(nlohmann::json::parse(slurp(path()))["entries"][0]["text"], "text 9");

  // A released store drops its pending write.
  store->add("late", std::nullopt);
  // Releasing the store drops the write scheduled for "late"; the file keeps 10 entries.
  store.reset();
  loop.runUntil(clock_.now() + 1);
  EXPECT_EQ(nlohmann::json::parse(slurp(path()))["entries"].size(), 10u);
}

TEST_F(ClipboardHistoryStoreTests, FlushWritesAtOnce) {
  // This queue has no loop passed in, so the file can only appear here through flush writing at
  // once.
  auto queue = std::make_shared<platform::DispatchQueue>("test.clipboard-flush");
  auto store = make(86400, 100, ClipboardHistoryStore::defaultMaxTotalBytes, queue);
  store->add("now", std::nullopt);
  store->flush();
  ASSERT_TRUE(fs::exists(path()));
  EXPECT_EQ(nlohmann::json::parse(slurp(path()))["entries"][0]["text"], "now");
}

std::vector<std::string> textsInFile(const std::string& path) {
  std::vector<std::string> out;
  if (!fs::exists(path)) return out;
  const nlohmann::json document = nlohmann::json::parse(slurp(path));
  for (const auto& e : document["entries"]) out.push_back(e["text"]);
  return out;
}

TEST_F(ClipboardHistoryStoreTests, AFailedWriteStaysPendingForTheNextChange) {
  // Captures the "Stores" log so the failed save's message can be counted exactly once.
  testing_support::CapturedLog log("Stores");
  platform::RunLoop loop(clock_);
  auto queue = std::make_shared<platform::DispatchQueue>("test.clipboard-store", loop);
  auto store = make(86400, 100, ClipboardHistoryStore::defaultMaxTotalBytes, queue);
  store->add("first", std::nullopt);
  {
    testing_support::NoRoomToWrite full;
    // The queued write runs while `full` is in scope and fails, leaving no file.
    loop.runUntil(clock_.now() + 1);
  }
  EXPECT_FALSE(fs::exists(path()));
  EXPECT_TRUE(store->hasUnsavedChanges());
  EXPECT_EQ(log.count("clipboard history: not saved"), 1u);

  clock_.advance(1);
  // The next change's write carries the pending "first" too.
  store->add("second", std::nullopt);
  loop.runUntil(clock_.now() + 1);
  EXPECT_EQ(textsInFile(path()), (std::vector<std::string>{"second", "first"}));
  EXPECT_FALSE(store->hasUnsavedChanges());
}

TEST_F(ClipboardHistoryStoreTests, AFailedWriteGoesWithTheNextFlush) {
  // Runs the same steps with and without a write queue.
  for (const bool withQueue : {true, false}) {
    SCOPED_TRACE(withQueue ? "write queue" : "no write queue");
    fs::remove(path());
    auto store = make(86400, 100, ClipboardHistoryStore::defaultMaxTotalBytes,
                      withQueue ? std::make_shared<platform::DispatchQueue>("test.clipboard-flush") : nullptr);
    {
      testing_support::NoRoomToWrite full;
      store->add("kept", std::nullopt);
      // flush reports the failed write by returning false; the retry at 815 returns true.
      EXPECT_FALSE(store->flush());
    }
    EXPECT_TRUE(store->hasUnsavedChanges());
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(textsInFile(path()), std::vector<std::string>{"kept"});
  }
}

TEST_F(ClipboardHistoryStoreTests, AnUnreadableFileIsNeverReplacedAndItsEntriesComeBack) {
  // A throwaway store saves "older" before the file turns unreadable for the next one.
  make()->add("older", std::nullopt);
  std::shared_ptr<ClipboardHistoryStore> store;
  {
    testing_support::NoFreeDescriptors exhausted;
    // Created while no descriptors are free, this store cannot read the file, keeps its add in
    // memory and leaves the file untouched.
    store = make();
    clock_.advance(1);
    store->add("while unreadable", std::nullopt);
  }
  EXPECT_EQ(textsInFile(path()), std::vector<std::string>{"older"});
  clock_.advance(1);
  // Once the file can be read, the next add joins its "older" with the memory entries, newest
  // first, and writes them all.
  store->add("newest", std::nullopt);
  EXPECT_EQ(texts(*store), (std::vector<std::string>{"newest", "while unreadable", "older"}));
  EXPECT_EQ(textsInFile(path()), texts(*store));
}

}  // namespace
}  // namespace pommelbox
