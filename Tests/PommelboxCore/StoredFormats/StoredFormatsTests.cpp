// One sample of every file the product keeps, as the current writers write
// it. Each is read with the product's own decoder and written back with its
// own writer; the bytes must come out as they went in. A change to a stored
// form (a renamed key, a date written another way, a different escape)
// fails here first, before it reaches a user's files.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "Platform/Foundation/JsonValue.h"
#include "Platform/Foundation/PropertyList.h"
#include "PommelboxCore/Audio/AudioProfile.h"
#include "PommelboxCore/Battery/BatteryHistory.h"
#include "PommelboxCore/Config/ConfigCoding.h"
#include "PommelboxCore/Devices/ConnectionHistory.h"
#include "PommelboxCore/Devices/DeviceProfile.h"
#include "PommelboxCore/Search/SearchSnapshot.h"
#include "PommelboxCore/Storage/ClipboardFavoritesStore.h"
#include "PommelboxCore/Storage/ClipboardHistoryStore.h"
#include "PommelboxCore/Storage/MemoStore.h"
#include "PommelboxCore/Storage/PrivateJSONFile.h"
#include "PommelboxCore/Storage/StoreCoding.h"
#include "Support/FixtureFiles.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

using testing_support::fixture;
using testing_support::TempDir;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string placed(const TempDir& dir, const char* name) {
  const std::string path = dir.file(name);
  std::filesystem::copy_file(std::string(POMMELBOX_TEST_DIR) + "/" + name, path);
  return path;
}

nlohmann::json document(const std::string& bytes) {
  const auto parsed = platform::json::parse(bytes);
  if (!parsed) throw std::runtime_error("not JSON");
  return *parsed;
}

// The file read by its decoder and written back by its writer.
struct Format {
  const char* file;
  std::function<std::string(const std::string&)> roundTrip;
};

TEST(StoredFormatsTests, DecodersAndWritersKeepEveryFormatByteForByte) {
  const Format formats[] = {
      {"config.json", [](const std::string& bytes) { return ConfigCoding::encode(ConfigCoding::decode(bytes)); }},
      {"defaults.json",
       [](const std::string& bytes) {
         const auto value = platform::PlistValue::fromJSON(bytes);
         return value ? value->toJSON(true) : std::string();
       }},
      {"battery-history.json",
       [](const std::string& bytes) {
         return PrivateJSONFile::encode(BatteryHistory::encodeFile(BatteryHistory::decodeFile(document(bytes))), true);
       }},
      {"connection-history.json",
       [](const std::string& bytes) {
         return PrivateJSONFile::encode(ConnectionHistory::encodeFile(ConnectionHistory::decodeFile(document(bytes))),
                                        true);
       }},
      {"device-profiles.json",
       [](const std::string& bytes) {
         const nlohmann::json in = document(bytes);
         nlohmann::json out = store_coding::listDocument(
             "profiles", store_coding::listFromDocument(in, "profiles", deviceProfileFromJSON));
         out["baseline"] = deviceSettingsFromJSON(platform::json::ObjectReader(in).object("baseline"));
         return PrivateJSONFile::encode(out, true);
       }},
      {"audio-profiles.json",
       [](const std::string& bytes) {
         const auto profiles = store_coding::listFromDocument(document(bytes), "profiles", audioProfileFromJSON);
         return PrivateJSONFile::encode(store_coding::listDocument("profiles", profiles), true);
       }},
  };
  for (const Format& format : formats) {
    SCOPED_TRACE(format.file);
    const std::string golden = fixture(format.file);
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(format.roundTrip(golden), golden);
  }
}

// The notes stores sort, prune and choose compact or indented output
// themselves, so their files go through the stores: load, make the store
// write what it loaded, compare.
TEST(StoredFormatsTests, NotesStoresRewriteTheirFilesUnchanged) {
  TempDir dir;
  const auto clock = [] { return 1714642300.0; };

  const std::string memos = placed(dir, MemoStore::fileName);
  {
    MemoStore store(memos, clock);
    ASSERT_EQ(store.memos().size(), 3u);
    const auto id = store.memos().back().id;
    store.togglePin(id);
    store.togglePin(id);
  }
  EXPECT_EQ(slurp(memos), fixture(MemoStore::fileName));

  const std::string favorites = placed(dir, ClipboardFavoritesStore::fileName);
  {
    ClipboardFavoritesStore store(favorites, clock);
    ASSERT_EQ(store.favorites().size(), 2u);
    const auto probe = store.add("probe", std::string("probe"));
    ASSERT_TRUE(probe);
    store.remove(probe->id);
  }
  EXPECT_EQ(slurp(favorites), fixture(ClipboardFavoritesStore::fileName));

  const std::string history = placed(dir, ClipboardHistoryStore::fileName);
  {
    const auto store =
        ClipboardHistoryStore::create(history, 1e12, 1000, ClipboardHistoryStore::defaultMaxTotalBytes, nullptr, clock);
    ASSERT_EQ(store->entries().size(), 3u);
    const auto id = store->entries().front().id;
    store->togglePin(id);
    store->togglePin(id);
  }
  EXPECT_EQ(slurp(history), fixture(ClipboardHistoryStore::fileName));
}

// The snapshot's blocks are whatever the compressor makes of the arrays, so
// only its header and the header's checksum are held byte for byte; the
// index itself must read back the same. A snapshot of the version before is
// refused as unsupported, which has the app rebuild the index.
TEST(StoredFormatsTests, SnapshotHeaderAndIndexSurviveARewrite) {
  TempDir dir;
  const std::string golden = std::string(POMMELBOX_TEST_DIR) + "/search-index.snap";
  const auto [index, header] = search_snapshot::read(golden);
  SnapshotHeader expected;
  expected.version = search_snapshot::kCurrentVersion;
  expected.roots = {"/", "/Volumes/Backup"};
  expected.ignore = {"/dev", "/proc", "/Volumes/Backup/.Trashes"};
  expected.volumeUUID = "12345678-9ABC-DEF0-1234-56789ABCDEF0";
  expected.lastEventID = 18446744073709551615ull;
  expected.entryCount = 17;
  expected.savedAt = 1714555800;
  EXPECT_EQ(header, expected);
  std::vector<std::string> paths;
  for (const IndexedEntry& e : index->allEntries()) paths.push_back(e.path);
  EXPECT_NE(std::find(paths.begin(), paths.end(), "/Users/u/Documents/\xEB\xB3\xB4\xEA\xB3\xA0\xEC\x84\x9C.hwp"),
            paths.end());
  EXPECT_NE(std::find(paths.begin(), paths.end(), "/Volumes/Backup/caf\xC3\xA9.txt"), paths.end());

  const std::string copy = dir.file("copy.snap");
  search_snapshot::write(*index, header, copy);
  const std::string original = slurp(golden), rewritten = slurp(copy);
  const std::size_t headerEnd = 12 + 4 +
                                (static_cast<std::size_t>(static_cast<unsigned char>(original[8])) |
                                 static_cast<std::size_t>(static_cast<unsigned char>(original[9])) << 8);
  EXPECT_EQ(rewritten.substr(0, headerEnd), original.substr(0, headerEnd));
  const auto [again, againHeader] = search_snapshot::read(copy);
  EXPECT_EQ(againHeader, header);
  EXPECT_EQ(again->regions(), index->regions());

  try {
    search_snapshot::read(std::string(POMMELBOX_TEST_DIR) + "/search-index-v1.snap");
    ADD_FAILURE() << "a version-1 snapshot loaded";
  } catch (const SnapshotError& e) {
    EXPECT_EQ(e, SnapshotError::unsupportedVersion(1));
  }
}

}  // namespace
}  // namespace pommelbox
