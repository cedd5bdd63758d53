/*
 * Tests for ClipboardFavoritesStore: refusing blank, duplicate and over-limit additions, deriving
 * names, renaming and removing with change notices, reloading from its JSON file, and keeping
 * changes that failed to save. Every store comes from the fixture's make(), which points it at one
 * file in a temporary directory, gives it a manual clock and counts its onChange calls. A second
 * make() therefore reloads whatever the first one saved.
 */
#include "PommelboxCore/Storage/ClipboardFavoritesStore.h"

#include <fstream>

#include <gtest/gtest.h>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/JsonValue.h"
#include "Support/FileAttacks.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

// Builds n copies of s; a three-byte UTF-8 character repeated 45 times (135 bytes) tests that the
// name's 40 limit counts characters, keeping 120 bytes.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class ClipboardFavoritesStoreTests : public ::testing::Test {
 protected:
  // Each call builds a fresh store on the same path, so a later call reads back what earlier
  // stores wrote.
  std::unique_ptr<ClipboardFavoritesStore> make() {
    auto store = std::make_unique<ClipboardFavoritesStore>(dir_.file("clipboard-favorites.json"), clock_.function());
    store->onChange = [this] { ++changes_; };
    return store;
  }
  testing_support::TempDir dir_;
  // Starting at 1700000000 makes createdAt predictable; after advance(5) the second favourite
  // reloads with 1700000005.
  platform::ManualClock clock_{1700000000};
  int changes_ = 0;
};

TEST_F(ClipboardFavoritesStoreTests, RefusesBlankDuplicateAndOverflow) {
  auto store = make();
  // Text made only of blanks, a multi-byte one included, is refused.
  EXPECT_FALSE(store->add(" \n\t\xE2\x80\xA9", std::nullopt));
  ASSERT_TRUE(store->add("text", std::nullopt));
  // A duplicate is judged by text alone, so a different name does not let it in.
  EXPECT_FALSE(store->add("text", "other name"));
  EXPECT_TRUE(store->add("text ", std::nullopt));  // trailing blank: another favourite
  EXPECT_TRUE(store->contains("text"));
  EXPECT_FALSE(store->contains(" text"));
  // Fills from the current count (2) up to maxCount; the checks below show that is 200, ending
  // with "n199".
  for (std::size_t i = store->favorites().size(); i < ClipboardFavoritesStore::maxCount; ++i) {
    ASSERT_TRUE(store->add("n" + std::to_string(i), std::nullopt));
  }
  EXPECT_FALSE(store->add("one too many", std::nullopt));
  EXPECT_EQ(store->favorites().size(), 200u);
  EXPECT_EQ(store->favorites().back().text, "n199");
}

TEST_F(ClipboardFavoritesStoreTests, NamesFromCallerOrFirstLine) {
  auto store = make();
  // A blank caller name falls back to the text's first line, and longer names are cut to 40
  // characters.
  EXPECT_EQ(store->add("a", "   ")->name, "a");
  EXPECT_EQ(store->add("b", std::string(50, 'x'))->name, std::string(40, 'x'));
  EXPECT_EQ(store->add("\n\n   word  \nnext", std::nullopt)->name, "word");
  EXPECT_EQ(ClipboardFavoritesStore::defaultName(repeat("\xED\x95\x9C", 45)), repeat("\xED\x95\x9C", 40));
  EXPECT_EQ(ClipboardFavoritesStore::defaultName("\xC2\xA0 x\r\ny"), "x");
  // No line with text: the whole text trimmed of spaces and tabs only.
  EXPECT_EQ(ClipboardFavoritesStore::defaultName("\r\n \t"), "\r\n");
}

TEST_F(ClipboardFavoritesStoreTests, RenameDeleteAndReloadInOrder) {
  auto store = make();
  const auto first = *store->add("first", std::nullopt);
  clock_.advance(5);
  store->add("second", std::nullopt);
  const int before = changes_;
  // A blank new name is ignored and announces nothing, whereas the next line's unchanged name does
  // count as a change.
  store->rename(first.id, "   ");
  EXPECT_EQ(store->favorites()[0].name, "first");
  EXPECT_EQ(changes_, before);
  store->rename(first.id, "first");  // unchanged, still written and announced
  EXPECT_EQ(changes_, before + 1);
  store->rename(first.id, " Renamed ");
  // Removing an unknown id announces nothing, so only the two renames raise the count by 2.
  store->remove(platform::Uuid::random());
  EXPECT_EQ(changes_, before + 2);

  auto reloaded = make();
  ASSERT_EQ(reloaded->favorites().size(), 2u);
  EXPECT_EQ(reloaded->favorites()[0].name, "Renamed");
  EXPECT_EQ(reloaded->favorites()[1].text, "second");
  EXPECT_EQ(reloaded->favorites()[1].createdAt, 1700000005);
  std::ifstream in(dir_.file("clipboard-favorites.json"));
  const std::string file{std::istreambuf_iterator<char>(in), {}};
  // The saved file is pretty-printed with keys in alphabetical order, "favorites" before "version"
  // and "createdAt" before "id".
  EXPECT_NE(file.find('\n'), std::string::npos);
  EXPECT_LT(file.find("\"favorites\""), file.find("\"version\""));
  EXPECT_LT(file.find("\"createdAt\""), file.find("\"id\""));

  reloaded->remove(first.id);
  EXPECT_EQ(reloaded->favorites().size(), 1u);
}

TEST_F(ClipboardFavoritesStoreTests, LoadsMoreThanTheLimitWhole) {
  // 205 entries, five more than maxCount, written straight to the file: all load, and add is
  // refused because the count is already past the limit.
  nlohmann::json list = nlohmann::json::array();
  for (int i = 0; i < 205; ++i) {
    list.push_back({{"id", platform::Uuid::random().string()},
                    {"name", "n"},
                    {"text", "t" + std::to_string(i)},
                    {"createdAt", "2024-01-01T00:00:00Z"}});
  }
  std::ofstream(dir_.file("clipboard-favorites.json")) << nlohmann::json{{"version", 3}, {"favorites", list}}.dump();
  auto store = make();
  EXPECT_EQ(store->favorites().size(), 205u);
  EXPECT_FALSE(store->add("new", std::nullopt));
}

TEST_F(ClipboardFavoritesStoreTests, AFailedSaveStaysPendingUntilTheNextChangeOrFlush) {
  // Texts stored in the file in order; empty when the file is missing.
  const auto namesInFile = [this] {
    std::vector<std::string> out;
    std::ifstream in(dir_.file("clipboard-favorites.json"));
    if (!in) return out;
    const nlohmann::json document = nlohmann::json::parse(in);
    for (const auto& f : document["favorites"]) out.push_back(f["text"]);
    return out;
  };
  auto store = make();
  {
    // While `full` is in scope the save fails, the change stays in memory and the file is never
    // created.
    testing_support::NoRoomToWrite full;
    store->add("one", std::nullopt);
  }
  EXPECT_TRUE(store->hasUnsavedChanges());
  EXPECT_TRUE(namesInFile().empty());
  // The next successful change writes the pending addition along with its own.
  store->add("two", std::nullopt);
  EXPECT_EQ(namesInFile(), (std::vector<std::string>{"one", "two"}));
  {
    testing_support::NoRoomToWrite full;
    store->remove(store->favorites().front().id);
  }
  EXPECT_EQ(namesInFile().size(), 2u);
  // flush writes the removal that failed, leaving only "two" on disk.
  EXPECT_TRUE(store->flush());
  EXPECT_EQ(namesInFile(), std::vector<std::string>{"two"});

  // Favourites added while the file could not be read join those it holds.
  std::unique_ptr<ClipboardFavoritesStore> late;
  {
    // With no descriptors free the new store cannot read the file, so its adds land in memory
    // only, "two" included.
    testing_support::NoFreeDescriptors exhausted;
    late = make();
    late->add("three", std::nullopt);
    late->add("two", std::nullopt);  // not known yet: added in memory
  }
  // The flush joins the file's entries with the in-memory ones, and "two" appears once.
  EXPECT_TRUE(late->flush());
  EXPECT_EQ(namesInFile(), (std::vector<std::string>{"two", "three"}));
}

}  // namespace
}  // namespace pommelbox
