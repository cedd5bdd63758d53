/*
 * Tests LocalizationFiles, which searches an ordered list of folders for a language's
 * .lproj/Localizable.strings, parses the first file found into a TextTable and keeps that table
 * per language. The tests build folders with L10nFixture and check four things: which folder wins;
 * that every failure gives an empty table and one log record; that a table is read once and
 * reused, even when empty; and that TextTable drops format texts whose conversions do not fit
 * their key. A second constructor argument replaces file reading, and here it makes every read
 * fail.
 */
#include "Platform/Foundation/Bundle.h"
#include "PommelboxUI/L10n/LocalizationFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "PommelboxUI/L10n/L10nFixture.h"
#include "Support/CapturedLog.h"
#include "Support/ScopedEnvironment.h"

namespace pommelbox {
namespace {

using L10n::Key;

TEST(LocalizationFiles, ResourcesComeFirstThenTheFallbackFolder) {
  L10nFixture tables;
  tables.write(L10nLanguage::ko, R"("menuQuit" = "종료";)", "resources");
  tables.write(L10nLanguage::ko, R"("menuQuit" = "끝";)", "fallback");
  tables.write(L10nLanguage::en, R"("menuQuit" = "Quit";)", "fallback");
  LocalizationFiles files({tables.folder("resources"), tables.folder("fallback")});
  // Korean exists in both folders, and the earlier folder in the list wins, so the value comes
  // from "resources". English exists only in "fallback", so the search moves on to it.
  EXPECT_EQ(files.path(L10nLanguage::ko), tables.folder("resources") + "/ko.lproj/Localizable.strings");
  EXPECT_EQ(files.path(L10nLanguage::en), tables.folder("fallback") + "/en.lproj/Localizable.strings");
  EXPECT_EQ(*files.strings(L10nLanguage::ko).find(Key::menuQuit), "종료");
  // find takes either a Key or its raw string and returns a pointer to the text.
  EXPECT_EQ(*files.strings(L10nLanguage::en).find("menuQuit"), "Quit");

  // A folder that does not exist gives no path and an empty table, not an error.
  LocalizationFiles nowhere({tables.folder("missing")});
  EXPECT_EQ(nowhere.path(L10nLanguage::en), std::nullopt);
  EXPECT_TRUE(nowhere.strings(L10nLanguage::en).empty());
}

// The program finds its tables where it runs, never in the tree it was
// built from: that tree may be gone, and a release carries no path of it.
TEST(LocalizationFiles, ShippedTablesComeFromTheAppResourcesOnly) {
  L10nFixture tables;
  tables.write(L10nLanguage::ko, R"("menuQuit" = "종료";)", "Resources");
  // The optional lets construction happen inside the environment scope while the checks run after
  // the variable is restored. The path therefore comes from the folder list captured at
  // construction.
  std::optional<LocalizationFiles> files;
  {
    // Inside this scope, resourcePath() resolves to the fixture's "Resources" folder, which holds
    // only a Korean table.
    testing_support::ScopedEnvironment resources("POMMELBOX_RESOURCES", tables.folder("Resources").c_str());
    files.emplace(std::vector<std::string>{platform::bundle::resourcePath().value_or("")});
  }
  EXPECT_EQ(files->path(L10nLanguage::ko), tables.folder("Resources") + "/ko.lproj/Localizable.strings");
  EXPECT_EQ(files->path(L10nLanguage::en), std::nullopt) << "no English table among the resources";
}

TEST(LocalizationFiles, EachTableThatCannotBeHadIsLoggedOnce) {
  L10nFixture tables;
  // The missing ";" is what makes the English table fail to parse.
  tables.write(L10nLanguage::en, R"("menuQuit" = "Quit")");
  testing_support::CapturedLog log("L10n");
  LocalizationFiles files({tables.folder("resources"), tables.folder()});
  for (int lookup = 0; lookup < 3; ++lookup) {
    EXPECT_TRUE(files.strings(L10nLanguage::ko).empty());
    EXPECT_TRUE(files.strings(L10nLanguage::en).empty());
  }
  const auto records = log.records();
  // Three rounds of two lookups give six failed lookups but only two records, one per language.
  ASSERT_EQ(records.size(), 2u) << log.text();
  EXPECT_EQ(records[0].level, platform::LogLevel::error);
  // A missing table lists every searched folder, joined by ", ". A parse failure gives the path,
  // the line and the reason.
  EXPECT_EQ(records[0].message, "no ko text table: no ko.lproj/Localizable.strings in " + tables.folder("resources") +
                                    ", " + tables.folder());
  EXPECT_EQ(records[1].message, "no en text table: " + tables.folder() +
                                    "/en.lproj/Localizable.strings: line 1: expected \";\" at the end");

  // The reader fails every read with EACCES, so the table exists but is logged as "cannot be
  // read".
  LocalizationFiles unreadable({tables.folder()}, [](const std::string& path) -> platform::Result<std::string> {
    return platform::failure("cannot read " + path, EACCES);
  });
  // An empty folder list is logged as "in no resources folder".
  LocalizationFiles nowhere({});
  EXPECT_TRUE(unreadable.strings(L10nLanguage::en).empty());
  EXPECT_TRUE(nowhere.strings(L10nLanguage::en).empty());
  EXPECT_EQ(log.count("no en text table: " + tables.folder() + "/en.lproj/Localizable.strings cannot be read"), 1u)
      << log.text();
  EXPECT_EQ(log.count("no en text table: no en.lproj/Localizable.strings in no resources folder"), 1u) << log.text();

  // A table that loads says nothing.
  tables.write(L10nLanguage::ko, R"("menuQuit" = "종료";)");
  LocalizationFiles good({tables.folder()});
  EXPECT_FALSE(good.strings(L10nLanguage::ko).empty());
  // The four records are the two from the first round plus one each from unreadable and nowhere.
  // The good table adds none.
  EXPECT_EQ(log.records().size(), 4u) << log.text();
}

TEST(LocalizationFiles, BadTableFilesGiveEmptyTables) {
  const struct {
    const char* name;
    std::string contents;
  } cases[] = {
      {"not UTF-8", "\"menuQuit\" = \"\xFF\";"},
      {"broken syntax", R"("menuQuit" = "Quit")"},
      {"a value that is not text", R"("menuQuit" = "Quit"; "menuSettings" = { "a" = "b"; };)"},
      {"an unterminated comment", "\"menuQuit\" = \"Quit\"; /*"},
  };
  // Each case gets its own fixture, so no file is carried over from an earlier case. A file that
  // fails anywhere gives an empty table, not the entries before the fault.
  for (const auto& c : cases) {
    L10nFixture tables;
    tables.write(L10nLanguage::en, c.contents);
    EXPECT_TRUE(tables.files()->strings(L10nLanguage::en).empty()) << c.name;
  }
  // A file that cannot be read, and a folder where the file should be.
  L10nFixture tables;
  tables.write(L10nLanguage::en, R"("menuQuit" = "Quit";)");
  LocalizationFiles unreadable({tables.folder()}, [](const std::string& path) -> platform::Result<std::string> {
    return platform::failure("cannot read " + path, EACCES);
  });
  EXPECT_TRUE(unreadable.strings(L10nLanguage::en).empty());
  // A directory sits at the file's path, and path() does not accept it, so the search finds
  // nothing.
  ASSERT_TRUE(platform::files::createDirectories(tables.folder("odd") + "/en.lproj/Localizable.strings"));
  LocalizationFiles folder({tables.folder("odd")});
  EXPECT_EQ(folder.path(L10nLanguage::en), std::nullopt);
  EXPECT_TRUE(folder.strings(L10nLanguage::en).empty());
}

TEST(LocalizationFiles, ATableIsReadOnceAndKeptEvenWhenEmpty) {
  L10nFixture tables;
  tables.write(L10nLanguage::ko, R"("menuQuit" = "종료";)");
  const auto files = tables.files();
  const TextTable& first = files->strings(L10nLanguage::ko);
  // Rewriting the file after the first lookup shows that a later lookup returns the cached table:
  // the same address, the old text and one read.
  tables.write(L10nLanguage::ko, R"("menuQuit" = "바뀜";)");
  EXPECT_EQ(&files->strings(L10nLanguage::ko), &first);
  EXPECT_EQ(*first.find(Key::menuQuit), "종료");
  EXPECT_EQ(tables.reads(L10nLanguage::ko), 1);

  EXPECT_TRUE(files->strings(L10nLanguage::en).empty());  // no English file: empty, not retried
  tables.write(L10nLanguage::en, R"("menuQuit" = "Quit";)");
  // The empty result for the missing English file is cached too, so a file written later is not
  // picked up.
  EXPECT_TRUE(files->strings(L10nLanguage::en).empty());
}

TEST(TextTable, FormatTextsThatDoNotFitTheirArgumentsAreLeftOut) {
  // Whether a text fits depends on the argument kinds the catalogue gives its key. The dropped
  // ones mismatch in number or kind, or skip a position, as onbStepOf does with %1$@ and %3$@.
  const TextTable table = *TextTable::fromContents(R"(
    "aboutVersion" = "Version %d";
    "batteryLowNotice" = "%2$d%% %1$@";
    "batteryTrendSummary" = "%d days, %d%% to %d%% and %d";
    "remapPresetCount" = "%@ shortcuts";
    "onbStepOf" = "Step %1$@ of %3$@";
    "typoExceptionsTitle" = "Exceptions";
    "settingsVersion" = "Version %@";
    "menuFeedback" = "100% %d";
    "relnotes.1.0.0" = "%@";
  )");
  for (const Key dropped : {Key::aboutVersion, Key::batteryTrendSummary, Key::remapPresetCount, Key::onbStepOf})
    EXPECT_EQ(table.find(dropped), nullptr) << toRaw(dropped);
  // Positional conversions, no conversion at all, and texts that are no
  // formats (whatever they hold) stay.
  for (const Key kept : {Key::batteryLowNotice, Key::typoExceptionsTitle, Key::settingsVersion, Key::menuFeedback})
    EXPECT_NE(table.find(kept), nullptr) << toRaw(kept);
  // Release notes are not catalogue keys, so their "%@" is not checked as a format.
  EXPECT_NE(table.find("relnotes.1.0.0"), nullptr);

  // A copy finds its entries by key like the original.
  const TextTable copy = table;  // NOLINT(performance-unnecessary-copy-initialization): the copy is what is tested
  ASSERT_NE(copy.find(Key::settingsVersion), nullptr);
  EXPECT_EQ(*copy.find(Key::settingsVersion), "Version %@");
  // Each copy finds entries in its own storage, so its pointers differ from the original's and do
  // not point into it.
  EXPECT_NE(copy.find(Key::settingsVersion), table.find(Key::settingsVersion));
}

}  // namespace
}  // namespace pommelbox
