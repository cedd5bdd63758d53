/*
 * Tests the localisation layer. The checks cover the key catalogue and raw key names, which
 * argument kinds each format key takes, and choosing a language from preferred-language
 * identifiers. They also show that the language is fixed on first use while scoped
 * `L10n::Override`s can change it for a while. Lookup tests write small English and Korean tables
 * into a temporary folder through `L10nFixture` and install them with an Override, which lets them
 * check fallback from Korean to English to the key, which translations are dropped or shown, and
 * that each table file is read only once. The last tests name physical keys, shortcuts, Windows
 * shortcuts and Finder menu items.
 */
#include "PommelboxUI/L10n/L10n.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <latch>
#include <thread>

#include "Platform/Foundation/PreferredLanguages.h"
#include "PommelboxCore/Config/Rule.h"
#include "PommelboxCore/Pro/FinderMenuItem.h"
#include "PommelboxCore/WindowsKeys/WindowsShortcut.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/L10n/L10nFixture.h"

namespace pommelbox {
namespace {

using L10n::Key;

// English modifier names, shared by the lookup tests and the shortcut-naming test, because key and
// shortcut names are read from the "modifier.*" entries.
const char* const englishModifiers = R"(
"modifier.leftCommand" = "Left Command"; "modifier.rightCommand" = "Right Command";
"modifier.leftOption" = "Left Option"; "modifier.rightOption" = "Right Option";
"modifier.leftShift" = "Left Shift"; "modifier.rightShift" = "Right Shift";
"modifier.leftControl" = "Left Control"; "modifier.rightControl" = "Right Control";
)";

// Which keys there are, the shipped tables say (LocalizableStringsTests.cpp
// compares each with the catalogue); here, that the catalogue holds each
// once, in order, under its own name.
TEST(L10nKey, CatalogueHasEveryKeyInOrderByItsName) {
  // Each key's index equals its position in `allKeys`, and raw names round-trip. Strings outside
  // the catalogue, such as a modifier entry, a release-notes key, a wrong-case name or an empty
  // string, give `nullopt`.
  EXPECT_EQ(L10n::allKeys.front(), Key::appName);
  for (std::size_t i = 0; i < L10n::allKeys.size(); ++i) EXPECT_EQ(L10n::index(L10n::allKeys[i]), i);
  EXPECT_EQ(toRaw(Key::menuQuit), "menuQuit");
  for (const Key key : L10n::allKeys) EXPECT_EQ(fromRaw<Key>(toRaw(key)), key) << toRaw(key);
  EXPECT_EQ(fromRaw<Key>("menuQuit"), Key::menuQuit);
  for (const char* outside : {"modifier.leftCommand", "relnotes.1.0.0", "MenuQuit", ""})
    EXPECT_EQ(fromRaw<Key>(outside), std::nullopt) << outside;
}

// `formatArguments` lists each conversion's kind in argument order; batteryLowNotice, for
// instance, takes a text and then an integer. Keys that are not formats list none.
TEST(L10nKey, FormatKeysNameTheirArgumentKinds) {
  using Kind = platform::FormatArgument::Kind;
  const auto kinds = [](Key key) {
    const auto span = L10n::formatArguments(key);
    return std::vector<Kind>(span.begin(), span.end());
  };
  EXPECT_EQ(kinds(Key::batteryLowNotice), (std::vector{Kind::text, Kind::integer}));
  EXPECT_EQ(kinds(Key::batteryTrendSummary), (std::vector{Kind::integer, Kind::integer, Kind::integer}));
  EXPECT_EQ(kinds(Key::onbStepOf), (std::vector{Kind::text, Kind::text}));
  EXPECT_EQ(kinds(Key::diagWarnTrigger), (std::vector{Kind::text}));
  EXPECT_EQ(kinds(Key::searchStatusBuilding), (std::vector{Kind::text}));
  // A label beside its value, not a format.
  EXPECT_TRUE(kinds(Key::batteryHealthTemperature).empty());
  EXPECT_TRUE(kinds(Key::menuQuit).empty());
}

// The first identifier that names a language wins: "ja-JP" is skipped and "ko-KR" is taken. Case
// does not matter, and a language code counts only when it stands alone or is followed by "-", so
// "kor" and "ko_KR" fall to English. An empty list gives English, and "en_US" is passed over in
// favour of a later "ko".
TEST(L10n, DetectTakesTheFirstIdentifierThatNamesALanguage) {
  const struct {
    std::vector<std::string> preferred;
    L10nLanguage expected;
  } cases[] = {
      {{"ko-Kore-KR"}, L10nLanguage::ko},
      {{"KO"}, L10nLanguage::ko},
      {{"ko"}, L10nLanguage::ko},
      {{"kor"}, L10nLanguage::en},
      {{"ko_KR"}, L10nLanguage::en},
      {{"fr-FR"}, L10nLanguage::en},
      {{}, L10nLanguage::en},
      {{"en_US", "ko"}, L10nLanguage::ko},
      {{"ja-JP", "ko-KR", "en-US"}, L10nLanguage::ko},
      {{"en-GB", "ko"}, L10nLanguage::en},
      {{"EN-gb", "ko"}, L10nLanguage::en},
  };
  for (const auto& c : cases) {
    std::string list;
    for (const auto& identifier : c.preferred) list += identifier + " ";
    EXPECT_EQ(L10n::detect(c.preferred), c.expected) << list;
  }
  // The environment's locale names reach detection as identifiers.
  const auto korean = platform::preferredLanguages([](const std::string& name) -> std::optional<std::string> {
    if (name == "LANG") return "ko_KR.UTF-8";
    return std::nullopt;
  });
  EXPECT_EQ(L10n::detect(korean), L10nLanguage::ko);
}

// LANGUAGE is set to the opposite of the first language, so a later reading of the environment
// would show up as a change. Overrides nest, the innermost one wins, and the first language
// returns when they end. LANGUAGE is put back afterwards.
TEST(L10n, LanguageIsFixedAtFirstUse) {
  const L10nLanguage first = L10n::language();
  const char* before = std::getenv("LANGUAGE");
  const std::string saved = before ? before : "";
  ::setenv("LANGUAGE", first == L10nLanguage::ko ? "en" : "ko", 1);
  EXPECT_EQ(L10n::language(), first);
  {
    const L10n::Override korean(L10nLanguage::ko);
    EXPECT_EQ(L10n::language(), L10nLanguage::ko);
    const L10n::Override english(L10nLanguage::en);
    EXPECT_EQ(L10n::language(), L10nLanguage::en);
  }
  EXPECT_EQ(L10n::language(), first);
  if (before)
    ::setenv("LANGUAGE", saved.c_str(), 1);
  else
    ::unsetenv("LANGUAGE");
}

// The English table holds the modifiers plus texts with and without conversions. The Korean table
// is partial: it has an empty entry, a text whose conversion kind does not fit, arguments in
// reversed positions, and a bare "%".
class L10nLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    tables.write(L10nLanguage::en, std::string(englishModifiers) + R"x(
      "menuQuit" = "Quit"; "menuSettings" = "Settings…"; "clipboardEmpty" = "Nothing copied";
      "aboutVersion" = "Version %@"; "batteryLowNotice" = "%@ battery low (%d%%)";
      "settingsVersion" = "Development build"; "typoExceptionsTitle" = "Exceptions (%d)";
      "menuFeedback" = "100% sure";
    )x");
    tables.write(L10nLanguage::ko, R"x(
      "menuQuit" = "종료"; "clipboardEmpty" = "";
      /* a translation that asks for an integer where a text comes: dropped */
      "aboutVersion" = "버전 %d";
      "batteryLowNotice" = "%2$d%% 남음: %1$@";
      "menuFeedback" = "100% 확실";
      "modifier.rightCommand" = "오른쪽 Command";
    )x");
  }

  L10nFixture tables;
};

// The lookup order for Korean is the Korean table, then English, then the key itself. An entry
// present but empty still counts as found.
TEST_F(L10nLookup, KoreanFallsBackToEnglishThenToTheKey) {
  const L10n::Override korean(L10nLanguage::ko, tables.files());
  EXPECT_EQ(L10n::t(Key::menuQuit), "종료");
  EXPECT_EQ(L10n::t(Key::menuSettings), "Settings…");  // only in English
  EXPECT_EQ(L10n::t(Key::clipboardEmpty), "");         // empty is present
  EXPECT_EQ(L10n::t(Key::menuCatUse), "menuCatUse");   // in neither
  EXPECT_EQ(L10n::string("menuQuit"), "종료");
  EXPECT_EQ(L10n::string("modifier.leftCommand"), "Left Command");
  EXPECT_EQ(L10n::string("no.such.key"), "no.such.key");
  EXPECT_EQ(L10n::keyName(ModifierKey::rightCommand), "오른쪽 Command");
  EXPECT_EQ(L10n::keyName(ModifierKey::leftOption), "Left Option");
  EXPECT_EQ(*L10n::table(L10nLanguage::ko).find(Key::menuQuit), "종료");
}

TEST_F(L10nLookup, EnglishNeverLooksAtTheKoreanTable) {
  const L10n::Override english(L10nLanguage::en, tables.files());
  EXPECT_EQ(L10n::t(Key::menuQuit), "Quit");
  EXPECT_EQ(L10n::t(Key::clipboardEmpty), "Nothing copied");
  EXPECT_EQ(L10n::t(Key::menuCatUse), "menuCatUse");
  // Under English the Korean file is never opened; the fixture's read count for it stays at zero.
  EXPECT_EQ(tables.reads(L10nLanguage::ko), 0);
}

TEST_F(L10nLookup, FormatsOnlyFormatKeysAndOnlyWithFittingTexts) {
  const L10n::Override korean(L10nLanguage::ko, tables.files());
  // The Korean text that does not fit was dropped at load: English shows.
  EXPECT_EQ(L10n::t(Key::aboutVersion, "1.2"), "Version 1.2");
  // A translation may put the arguments in its own order.
  EXPECT_EQ(L10n::t(Key::batteryLowNotice, "Mouse", 15), "15% 남음: Mouse");
  // A format text without conversions ignores the arguments.
  EXPECT_EQ(L10n::t(Key::settingsVersion, "1.2"), "Development build");
  // A text that is no format is shown as it stands, whatever is passed.
  EXPECT_EQ(L10n::t(Key::menuFeedback), "100% 확실");
  // For example, "%2$d%% 남음: %1$@" with ("Mouse", 15) gives "15% 남음: Mouse". A text that is not a
  // format stays as written even when an argument is passed.
  EXPECT_EQ(L10n::t(Key::menuFeedback, 5), "100% 확실");
  // A key in neither table comes back unchanged.
  EXPECT_EQ(L10n::t(Key::remapPresetCount, 3), "remapPresetCount");
  // An argument of the wrong kind stays a conversion as written.
  EXPECT_EQ(L10n::t(Key::typoExceptionsTitle, "three"), "Exceptions (%d)");
}

// One value that is not text (a parenthesised list) makes the whole Korean table unusable, so even
// the Korean text for menuQuit gives way to English.
TEST_F(L10nLookup, AKoreanTableHoldingANonTextValueShowsEverythingInEnglish) {
  tables.write(L10nLanguage::ko, R"("menuQuit" = "종료"; "menuSettings" = ("설정");)");
  const L10n::Override korean(L10nLanguage::ko, tables.files());
  EXPECT_EQ(L10n::t(Key::menuQuit), "Quit");
  EXPECT_EQ(L10n::t(Key::menuSettings), "Settings…");
}

// The latch releases all eight threads together so that their first lookups overlap. Each thread
// writes only its own slot of `seen`. menuSettings is missing in Korean, so each lookup needs both
// tables, yet each file is read exactly once, and a later lookup reads nothing more.
TEST_F(L10nLookup, FirstLookupFromEightThreadsReadsEachTableOnce) {
  const auto files = tables.files();
  const L10n::Override korean(L10nLanguage::ko, files);
  constexpr int threads = 8;
  std::latch start(threads);
  std::vector<std::string> seen(threads);
  std::vector<std::thread> workers;
  for (int i = 0; i < threads; ++i) {
    workers.emplace_back([&, i] {
      start.arrive_and_wait();
      seen[static_cast<std::size_t>(i)] = L10n::t(Key::menuSettings);  // missing in Korean: both tables
    });
  }
  for (auto& worker : workers) worker.join();
  for (const auto& text : seen) EXPECT_EQ(text, "Settings…");
  EXPECT_EQ(tables.reads(L10nLanguage::ko), 1);
  EXPECT_EQ(tables.reads(L10nLanguage::en), 1);
  L10n::t(Key::menuQuit);
  EXPECT_EQ(tables.reads(L10nLanguage::ko), 1);
}

// Virtual key codes map to physical-key names, such as 36 to "Return" and 123 to "←". Codes
// without a name give "Key" plus the number, up to 65535.
TEST(L10nNames, KeyLabelsNameThePhysicalKey) {
  const std::pair<std::uint16_t, const char*> cases[] = {
      {36, "Return"},
      {49, "Space"},
      {117, "Forward Delete"},
      {0, "A"},
      {12, "Q"},
      {29, "0"},
      {42, "\\"},
      {50, "`"},
      {123, "←"},
      {126, "↑"},
      {122, "F1"},
      {90, "F20"},
      {200, "Key 200"},
      {10, "Key 10"},
      {127, "Key 127"},
      {65535, "Key 65535"},
  };
  for (const auto& [code, label] : cases) EXPECT_EQ(L10n::keyLabel(code), label) << code;
}

// The long form lists modifiers as Control, Option, Shift, Command, left before right, then the
// key, joined by " + ". The compact form uses one symbol per modifier kind whatever the side, so
// both Shifts give a single "⇧".
TEST(L10nNames, ShortcutsInLongAndCompactForm) {
  L10nFixture tables;
  tables.write(L10nLanguage::en, englishModifiers);
  const L10n::Override english(L10nLanguage::en, tables.files());
  using M = ModifierKey;
  const struct {
    ShortcutKey shortcut;
    const char* longForm;
    const char* compact;
  } cases[] = {
      {{49, {M::rightCommand, M::leftShift}}, "Left Shift + Right Command + Space", "⇧⌘Space"},
      {{0, {M::rightShift, M::leftShift}}, "Left Shift + Right Shift + A", "⇧A"},
      {{36, {M::leftOption, M::leftControl}}, "Left Control + Left Option + Return", "⌃⌥↩"},
      {{96, {}}, "F5", "F5"},
      {{53,
        {M::leftCommand, M::rightCommand, M::leftOption, M::rightOption, M::leftShift, M::rightShift, M::leftControl,
         M::rightControl}},
       "Left Control + Right Control + Left Option + Right Option + Left Shift + Right Shift + Left Command + "
       "Right Command + Esc",
       "⌃⌥⇧⌘Esc"},
      {{300, {M::rightControl}}, "Right Control + Key 300", "⌃Key 300"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(L10n::shortcutName(c.shortcut), c.longForm);
    EXPECT_EQ(L10n::compactShortcutName(c.shortcut), c.compact);
    // A shortcut trigger is named in the long form; a modifier-tap trigger is named by its
    // modifier alone.
    EXPECT_EQ(L10n::triggerName(Trigger::shortcut(c.shortcut)), c.longForm);
  }
  EXPECT_EQ(L10n::triggerName(Trigger::modifierTap(M::rightOption)), "Right Option");
}

TEST(L10nNames, WindowsShortcutsAndFinderItemsAreNamedFromTheTables) {
  // Uses the shipped tables, since the Override is given no files.
  const L10n::Override english(L10nLanguage::en);
  EXPECT_EQ(L10n::shortcutName(WindowsShortcut::copy), "Copy");
  EXPECT_EQ(L10n::shortcutName(WindowsShortcut::forceQuit), "Force Quit");
  const std::pair<FinderMenuItem, const char*> items[] = {
      {FinderMenuItem::newFolder, "New Folder"},
      {FinderMenuItem::newTextFile, "New Text File"},
      {FinderMenuItem::copyPath, "Copy Path"},
      {FinderMenuItem::openTerminal, "Open in Terminal"},
  };
  for (const auto& [item, name] : items) EXPECT_EQ(L10n::finderItemName(item), name);
}

}  // namespace
}  // namespace pommelbox
