/*
 * Checks BatteryHistoryStore, which keeps one history entry per day in a private JSON file and
 * writes on record. Each test gets a fresh temporary folder. open() builds a store over the
 * default file path in that folder, with a UTC calendar deciding the day keys. record answers true
 * only when it both changed the list and wrote the file. A file the store cannot decode is moved
 * aside to a .bak copy. Support helpers make writes or file opening fail for a while, to check
 * pending data and rereading.
 */
#include <gtest/gtest.h>

#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/JsonValue.h"
#include "PommelboxCore/Battery/BatteryHistoryStore.h"
#include "Support/FileAttacks.h"
#include "Support/TempDir.h"

using namespace pommelbox;
namespace files = platform::files;
using Entry = BatteryHistoryEntry;

namespace {

constexpr double kMarch5Noon = 1709640000.0;  // 2024-03-05T12:00:00Z

// The design capacity is fixed at 5000, so health(4500, …) records healthPercent 90 and
// health(4400, …) records 88.
BatteryHealth health(std::int64_t max, std::int64_t cycles) {
  return BatteryHealth{cycles, 5000, max, BatteryHealth::Condition::normal, 30.0};
}

class BatteryHistoryStoreTest : public testing::Test {
 protected:
  testing_support::TempDir dir;
  std::string path = PrivateJSONFile::defaultURL(BatteryHistoryStore::fileName, dir.path());
  platform::Calendar utc = platform::Calendar::gregorian("UTC");

  BatteryHistoryStore open() { return BatteryHistoryStore(PrivateJSONFile(path), utc); }
  // Writes raw text at the store's path, creating the folder first, to stage files the store did
  // not write.
  void write(const std::string& text) {
    ASSERT_TRUE(files::createDirectories(files::parentPath(path)));
    ASSERT_TRUE(files::writeAtomically(path, text));
  }
};

}  // namespace

TEST_F(BatteryHistoryStoreTest, RoundTripsThroughThePrivateFile) {
  {
    BatteryHistoryStore store = open();
    EXPECT_TRUE(store.entries().empty());
    EXPECT_TRUE(store.record(health(4500, 120), kMarch5Noon));
    EXPECT_FALSE(store.record(health(4500, 120), kMarch5Noon + 60));  // same day, same health: no write
    EXPECT_TRUE(store.record(health(4400, 121), kMarch5Noon + 86400));
  }
  EXPECT_EQ(path, dir.path() + "/Pommelbox/battery-history.json");
  // The file must be readable only by its owner, and no .tmp file may remain after the writes.
  EXPECT_EQ(files::permissions(path), 0600u);
  EXPECT_FALSE(files::exists(path + ".tmp"));
  const auto text = files::readFile(path);
  ASSERT_TRUE(text);
  // Indented, keys sorted: "entries" before "version", and inside an entry
  // "cycleCount", "day", "healthPercent", "maxCapacity".
  const auto doc = nlohmann::json::parse(*text);
  EXPECT_EQ(doc["version"], 1);
  EXPECT_NE(text->find('\n'), std::string::npos);
  EXPECT_LT(text->find("\"entries\""), text->find("\"version\""));
  EXPECT_LT(text->find("\"cycleCount\""), text->find("\"day\""));
  EXPECT_LT(text->find("\"healthPercent\""), text->find("\"maxCapacity\""));

  BatteryHistoryStore reopened = open();
  // Day keys come from the UTC calendar. A record one day later adds an entry rather than
  // replacing the first.
  EXPECT_EQ(reopened.entries(), (std::vector<Entry>{{"2024-03-05", 90, 4500, 120}, {"2024-03-06", 88, 4400, 121}}));
}

TEST_F(BatteryHistoryStoreTest, AnyVersionLoadsAndStoredOrderIsKept) {
  // Loading does not check the version number. Missing fields read as absent, and entries keep
  // their file order, duplicates included.
  write(R"({"version": 7, "entries": [{"day": "2024-03-05", "cycleCount": 3},
                                       {"day": "2024-03-01", "healthPercent": null},
                                       {"day": "2024-03-05", "cycleCount": 2}]})");
  BatteryHistoryStore store = open();
  EXPECT_EQ(store.entries(), (std::vector<Entry>{{"2024-03-05", std::nullopt, std::nullopt, 3},
                                                 {"2024-03-01", std::nullopt, std::nullopt, std::nullopt},
                                                 {"2024-03-05", std::nullopt, std::nullopt, 2}}));
  // The next recording sorts and replaces both duplicates of its day.
  EXPECT_TRUE(store.record(health(5000, 9), kMarch5Noon));
  EXPECT_EQ(store.entries(), (std::vector<Entry>{{"2024-03-01", std::nullopt, std::nullopt, std::nullopt},
                                                 {"2024-03-05", 100, 5000, 9}}));
  // Any write stores version 1 again.
  EXPECT_EQ(nlohmann::json::parse(*files::readFile(path))["version"], 1);
}

TEST_F(BatteryHistoryStoreTest, UndecodableFilesAreMovedAside) {
  // A file with no version, an entry with no day, a wrongly typed field and non-JSON text all
  // count as undecodable.
  const char* damaged[] = {
      R"({"entries": []})",
      R"({"version": 1, "entries": [{"healthPercent": 90}]})",
      R"({"version": 1, "entries": [{"day": "2024-03-05", "cycleCount": "12"}]})",
      "not json at all",
  };
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    // The first round has no copy to remove yet.
    (void)files::removeItem(path + ".bak");
    write(text);
    BatteryHistoryStore store = open();
    EXPECT_TRUE(store.entries().empty());
    // The store renames the file to .bak with its bytes unchanged and starts with an empty list.
    EXPECT_FALSE(files::exists(path));
    EXPECT_EQ(files::readFile(path + ".bak"), std::string(text));
    // The next recording writes a fresh file.
    EXPECT_TRUE(store.record(health(4500, 1), kMarch5Noon));
    EXPECT_EQ(nlohmann::json::parse(*files::readFile(path))["version"], 1);
    ASSERT_TRUE(files::removeItem(path));
  }
}

TEST_F(BatteryHistoryStoreTest, FailedWriteKeepsTheListAndAnswersFalse) {
  // A file where the folder should be makes every write fail.
  ASSERT_TRUE(files::writeAtomically(dir.file("Pommelbox"), "in the way"));
  BatteryHistoryStore store = open();
  EXPECT_FALSE(store.record(health(4500, 1), kMarch5Noon));
  // The entry stays in memory even though writing failed.
  EXPECT_EQ(store.entries().size(), 1u);
  EXPECT_FALSE(store.record(health(4500, 1), kMarch5Noon));  // unchanged: not written again
}

TEST_F(BatteryHistoryStoreTest, AFlushWritesWhatAFailedWriteLeftPending) {
  BatteryHistoryStore store = open();
  EXPECT_TRUE(store.flush()) << "nothing waits";
  EXPECT_FALSE(files::exists(path)) << "and nothing is written for it";
  {
    // Writes fail while this helper is in scope, so the recorded day stays pending and flush fails
    // too.
    testing_support::NoRoomToWrite full;
    EXPECT_FALSE(store.record(health(4500, 120), kMarch5Noon));
    EXPECT_FALSE(store.flush());
  }
  EXPECT_FALSE(store.record(health(4500, 120), kMarch5Noon)) << "the same day again changes nothing";
  EXPECT_TRUE(store.flush());
  // A fresh store reads back the day that the flush wrote.
  EXPECT_EQ(open().entries(), (std::vector<Entry>{{"2024-03-05", 90, 4500, 120}}));
}

TEST_F(BatteryHistoryStoreTest, AnEarlierDayThanAFullHistoryWritesNothing) {
  std::vector<Entry> full;
  // Fills the history with maxEntries consecutive days starting at the March 5 constant.
  for (std::size_t i = 0; i < BatteryHistory::maxEntries; ++i)
    full.push_back({BatteryHistory::dayKey(kMarch5Noon + static_cast<double>(i) * 86400, utc), 90, 4500, 1});
  write(BatteryHistory::encodeFile(full).dump());
  const auto before = files::readFile(path);
  BatteryHistoryStore store = open();
  // A day earlier than the oldest entry of a full history is dropped, so neither the list nor the
  // file changes.
  EXPECT_FALSE(store.record(health(4000, 2), kMarch5Noon - 86400));
  EXPECT_EQ(store.entries(), full);
  EXPECT_EQ(files::readFile(path), before);
  // A later day pushes out the oldest entry, so the list stays at maxEntries and starts at the
  // second day.
  EXPECT_TRUE(store.record(health(4000, 2), kMarch5Noon + 1100 * 86400.0));
  EXPECT_EQ(store.entries().size(), BatteryHistory::maxEntries);
  EXPECT_EQ(store.entries().front(), full[1]);
}

TEST_F(BatteryHistoryStoreTest, AnUnreadableFileIsReadAgainAndNeverReplacedBeforeThat) {
  { open().record(health(4500, 120), kMarch5Noon); }
  std::optional<BatteryHistoryStore> store;
  {
    testing_support::NoFreeDescriptors exhausted;
    // The store opens while no file descriptors are free, so it cannot read the existing file. Its
    // record then fails rather than overwriting the stored day.
    store.emplace(PrivateJSONFile(path), utc);
    EXPECT_FALSE(store->record(health(4400, 121), kMarch5Noon + 86400));
  }
  // The file still holds only the first day.
  EXPECT_EQ(open().entries().size(), 1u);
  // Once descriptors are free again, the store rereads the file and keeps the stored day alongside
  // the new one.
  EXPECT_TRUE(store->record(health(4400, 121), kMarch5Noon + 86400));
  EXPECT_EQ(store->entries(), (std::vector<Entry>{{"2024-03-05", 90, 4500, 120}, {"2024-03-06", 88, 4400, 121}}));
  EXPECT_EQ(open().entries(), store->entries());
}
