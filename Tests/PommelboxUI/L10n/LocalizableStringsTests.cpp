// The text tables the app ships, as found from a build tree.

#include <gtest/gtest.h>

#include <set>

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/StringsFile.h"
#include "Platform/Views/RenderedImage.h"
#include "Platform/Views/Views.h"
#include "PommelboxCore/Keys/ModifierKey.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/L10n/LocalizationFiles.h"

namespace pommelbox {
namespace {

using L10n::Key;
using Kind = platform::FormatArgument::Kind;

// The Windows-style commands, whose names the tables carry under "shortcut.".
const char* const windowsShortcuts[] = {
    "copy",       "paste",        "cut",       "undo",  "redo",          "selectAll",    "save",
    "find",       "newDocument",  "newTab",    "close", "print",         "finderRename", "finderNewFolder",
    "finderOpen", "finderDelete", "home",      "end",   "documentStart", "documentEnd",  "wordLeft",
    "wordRight",  "closeWindow",  "forceQuit",
};

// Builds every key a table must hold besides release notes: each catalogue key by raw name, each
// modifier key under "modifier." and each Windows-style command under "shortcut.". A set merges
// duplicates and makes the comparison order-free.
std::set<std::string> expectedKeys() {
  std::set<std::string> keys;
  for (const Key key : L10n::allKeys) keys.insert(std::string(toRaw(key)));
  for (const ModifierKey key : allModifierKeys) keys.insert("modifier." + std::string(toRaw(key)));
  for (const char* name : windowsShortcuts) keys.insert(std::string("shortcut.") + name);
  return keys;
}

}  // namespace

// Names the language in test names instead of its bytes.
void PrintTo(L10nLanguage language, std::ostream* out) { *out << code(language); }

namespace {

// Runs each test once per language, reading the table for GetParam().
class LocalizableStrings : public ::testing::TestWithParam<L10nLanguage> {
 protected:
  // Read as the file stands, before any text is left out.
  platform::strings_file::Table shipped() {
    // Searches only the app's resource folder. An absent resource path becomes an empty folder
    // string.
    LocalizationFiles files(std::vector<std::string>{platform::bundle::resourcePath().value_or("")});
    const auto path = files.path(GetParam());
    EXPECT_TRUE(path) << "no table for " << code(GetParam());
    // An empty table keeps the test going after the failed check, so the key comparison then
    // reports every expected key as missing.
    if (!path) return {};
    auto table = platform::strings_file::parse(platform::files::readFile(*path).value_or(""));
    EXPECT_TRUE(table) << *path << ": " << table.error().message;
    // An unparsable file yields an empty table, so later checks run over nothing.
    return table.value_or(platform::strings_file::Table{});
  }
};

// Sets release notes, the keys starting "relnotes.", apart. Every other key must match
// expectedKeys() in both directions, and at least one note must exist.
TEST_P(LocalizableStrings, HoldsExactlyTheCatalogueTheRunTimeKeysAndReleaseNotes) {
  std::set<std::string> keys;
  bool releaseNotes = false;
  for (const auto& [key, text] : shipped()) {
    if (key.starts_with("relnotes.")) {
      releaseNotes = true;
      // One note per line: no empty lines, none padded with spaces.
      for (const char* bad : {"\n\n", " \n", "\n ", "\r"}) EXPECT_EQ(text.find(bad), std::string::npos) << key;
      // A leading or trailing newline would mean an empty note. For example, "a\n\nb" fails on
      // "\n\n", and "a \nb" fails on " \n".
      EXPECT_FALSE(text.starts_with('\n') || text.ends_with('\n')) << key;
    } else {
      keys.insert(key);
    }
    EXPECT_FALSE(text.empty()) << key;
  }
  EXPECT_TRUE(releaseNotes);
  const std::set<std::string> expected = expectedKeys();
  for (const auto& key : expected) EXPECT_TRUE(keys.count(key)) << "missing " << key;
  // Two passes report missing and unknown keys separately.
  for (const auto& key : keys) EXPECT_TRUE(expected.count(key)) << "unknown " << key;
}

TEST_P(LocalizableStrings, FormatTextsUseEveryArgumentAndOtherTextsHoldNoConversions) {
  const auto table = shipped();
  for (const auto& [name, text] : table) {
    const auto key = fromRaw<Key>(name);
    // Names outside the catalogue, such as release notes, "modifier." and "shortcut." keys, get no
    // argument kinds, so they are treated as never formatted.
    const auto kinds = key ? L10n::formatArguments(*key) : std::span<const Kind>();
    if (kinds.empty()) {
      // Never formatted, so a "%" would show as typed.
      EXPECT_EQ(text.find('%'), std::string::npos) << name << ": " << text;
      continue;
    }
    std::vector<platform::FormatArgument> arguments;
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      // Argument i gets marker 90817 + i, so three arguments give 90817, 90818 and 90819. Integers
      // pass as numbers and others as bracketed text such as "<90818>", so a conversion that never
      // uses its argument leaves that marker missing from the result.
      const int marker = 90817 + static_cast<int>(i);
      if (kinds[i] == Kind::integer)
        arguments.emplace_back(marker);
      else
        arguments.emplace_back("<" + std::to_string(marker) + ">");
      shown.push_back(kinds[i] == Kind::integer ? std::to_string(marker) : "<" + std::to_string(marker) + ">");
    }
    const auto result = platform::formatString(text, arguments);
    EXPECT_TRUE(result.complete()) << name << ": " << text;
    for (const auto& argument : shown) EXPECT_NE(result.text.find(argument), std::string::npos) << name << ": " << text;
  }
  // Nothing is left out when the tables load.
  LocalizationFiles files(std::vector<std::string>{platform::bundle::resourcePath().value_or("")});
  // Compares the loaded table with the parsed file, and equal sizes mean loading dropped no entry.
  EXPECT_EQ(files.strings(GetParam()).entries().size(), table.size());
}

std::string languageName(const ::testing::TestParamInfo<L10nLanguage>& language) {
  // Names each instance by its language code, such as "ko" or "en".
  return std::string(code(language.param));
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, LocalizableStrings, ::testing::Values(L10nLanguage::ko, L10nLanguage::en),
                         languageName);

// Renders each Korean text offscreen in a 1600 by 200 light frame and requires no unknown glyphs.
TEST(LocalizableStringsKorean, EveryTextDrawsWithInstalledGlyphs) {
  LocalizationFiles files(std::vector<std::string>{platform::bundle::resourcePath().value_or("")});
  const TextTable& korean = files.strings(L10nLanguage::ko);
  // An empty table would let the loop pass with nothing checked.
  ASSERT_FALSE(korean.empty());
  using namespace platform::views;
  for (const auto& [key, text] : korean.entries()) {
    const auto image = renderOffscreen(Text(text).frame(1600, 200), {1600, 200}, ColorScheme::light);
    ASSERT_TRUE(image) << key;
    EXPECT_EQ(image->unknownGlyphs, 0) << key << ": " << text;
  }
}

}  // namespace
}  // namespace pommelbox
