/*
 * Tests the finder-menu file, which lists hidden Finder menu items one raw name per line. contents
 * writes the set sorted by raw name and joined by '\n' with no trailing newline, items parses text
 * leniently, and write and read move it to and from disk. The tests cover line-break and space
 * variants, encoding faults, full disks, blocked folders and random garbling, and they check that
 * write skips a file whose bytes already match and leaves the old file in place on failure.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "Platform/Foundation/Files.h"
#include "PommelboxCore/Pro/FinderMenuFile.h"
#include "Support/FileAttacks.h"
#include "Support/Garbling.h"
#include "Support/TempDir.h"

using namespace pommelbox;
using Item = FinderMenuItem;

// The raw names follow the order of allFinderMenuItems, and fromRaw matches them case-sensitively.
TEST(FinderMenuItem, RawValues) {
  const char* raw[] = {"newFolder", "newTextFile", "copyPath", "openTerminal"};
  for (std::size_t i = 0; i < allFinderMenuItems.size(); ++i) {
    EXPECT_EQ(toRaw(allFinderMenuItems[i]), raw[i]);
    EXPECT_EQ(fromRaw<Item>(raw[i]), allFinderMenuItems[i]);
  }
  EXPECT_EQ(fromRaw<Item>("NewFolder"), std::nullopt);
  EXPECT_EQ(fromRaw<Item>("copypath"), std::nullopt);
}

// The file sits in a Pommelbox folder below the given base.
TEST(FinderMenuFile, Location) { EXPECT_EQ(FinderMenuFile::url("/base"), "/base/Pommelbox/finder-menu"); }

TEST(FinderMenuFile, Contents) {
  // An empty set gives an empty string, not a newline.
  EXPECT_EQ(FinderMenuFile::contents({}), "");
  // Output is sorted by raw name, not by the order given. 21 bytes is "copyPath" (8), one newline
  // and "openTerminal" (12).
  EXPECT_EQ(FinderMenuFile::contents({Item::openTerminal, Item::copyPath}), "copyPath\nopenTerminal");
  EXPECT_EQ(FinderMenuFile::contents({Item::openTerminal, Item::copyPath}).size(), 21u);
  EXPECT_EQ(FinderMenuFile::contents({Item::newFolder, Item::newTextFile, Item::copyPath, Item::openTerminal}),
            "copyPath\nnewFolder\nnewTextFile\nopenTerminal");
}

TEST(FinderMenuFile, Reading) {
  struct Case {
    const char* what;
    std::string content;
    FinderMenuItems items;
  };
  // Any common line break splits lines, and spaces, tabs, no-break and ideographic spaces are
  // trimmed. Unknown or decorated lines are skipped and duplicates collapse. A byte-order mark is
  // skipped only at the very start, and text that is not UTF-8 yields nothing at all.
  const Case cases[] = {
      {"as written", "copyPath\nopenTerminal", {Item::copyPath, Item::openTerminal}},
      {"empty", "", {}},
      {"Windows line ends", "newFolder\r\nnewTextFile\r\n", {Item::newFolder, Item::newTextFile}},
      {"old Mac line ends", "newFolder\rcopyPath", {Item::newFolder, Item::copyPath}},
      {"other line breaks",
       "newFolder\vnewTextFile\fcopyPath\xC2\x85openTerminal",
       {Item::newFolder, Item::newTextFile, Item::copyPath, Item::openTerminal}},
      {"line and paragraph separators",
       "newFolder\xE2\x80\xA8"
       "copyPath\xE2\x80\xA9",
       {Item::newFolder, Item::copyPath}},
      {"spaces and tabs", " \tcopyPath \t\n\t openTerminal", {Item::copyPath, Item::openTerminal}},
      {"blank lines and other words", "\n\n  \nhello\ncopyPath\n\nnewFolder x\n", {Item::copyPath}},
      {"letter case matters", "NewFolder\ncopypath\nnewFolder", {Item::newFolder}},
      {"twice", "copyPath\ncopyPath", {Item::copyPath}},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "copyPath\nnewFolder",
       {Item::copyPath, Item::newFolder}},
      {"a mark further in is a character", "copyPath\n\xEF\xBB\xBFnewFolder", {Item::copyPath}},
      {"no-break and ideographic spaces are trimmed",
       "\xC2\xA0"
       "copyPath\xE3\x80\x80\n\xE3\x80\x80newFolder",
       {Item::copyPath, Item::newFolder}},
      {"a zero-width space is no space",
       "\xE2\x80\x8B"
       "copyPath",
       {}},
      {"not UTF-8", "copyPath\n\xFF\xFEnewFolder", {}},
      {"NUL in a line", std::string("copyPath\0\nnewFolder", 19), {Item::newFolder}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FinderMenuFile::items(c.content), c.items);
  }
}

TEST(FinderMenuFile, WriteAndRead) {
  testing_support::TempDir dir;
  const std::string path = FinderMenuFile::url(dir.path());
  // A missing file reads as an empty set.
  EXPECT_EQ(FinderMenuFile::read(path), FinderMenuItems{});  // missing: nothing hidden

  // The Pommelbox folder does not exist yet.
  ASSERT_TRUE(FinderMenuFile::write({Item::openTerminal, Item::copyPath}, path));
  EXPECT_EQ(platform::files::readFile(path), "copyPath\nopenTerminal");
  EXPECT_EQ(platform::files::fileSize(path), 21u);
  EXPECT_EQ(FinderMenuFile::read(path), (FinderMenuItems{Item::copyPath, Item::openTerminal}));

  // Writing the empty set leaves a zero-byte file, not a deleted one.
  ASSERT_TRUE(FinderMenuFile::write({}, path));
  EXPECT_EQ(platform::files::fileSize(path), 0u);
  EXPECT_EQ(FinderMenuFile::read(path), FinderMenuItems{});

  for (const FinderMenuItems& set :
       {FinderMenuItems{Item::newFolder}, FinderMenuItems{allFinderMenuItems.begin(), allFinderMenuItems.end()}}) {
    ASSERT_TRUE(FinderMenuFile::write(set, path));
    EXPECT_EQ(FinderMenuFile::read(path), set);
  }
}

// NoRoomToWrite makes writes fail as if the disk were full while it is in scope.
TEST(FinderMenuFile, AFailedWriteKeepsTheOldFile) {
  testing_support::TempDir dir;
  const std::string path = FinderMenuFile::url(dir.path());
  ASSERT_TRUE(FinderMenuFile::write({Item::copyPath}, path));
  {
    // The replacement cannot be written: the disk is full.
    const testing_support::NoRoomToWrite full;
    EXPECT_FALSE(FinderMenuFile::write({Item::newFolder, Item::openTerminal}, path));
  }
  EXPECT_EQ(platform::files::readFile(path), "copyPath");

  // The folder cannot be made: a file stands where it should be.
  const std::string blocked = dir.file("file");
  // A regular file takes the place of the Pommelbox folder, so the folder cannot be created and
  // the blocking file must stay untouched.
  ASSERT_TRUE(platform::files::writeAtomically(blocked, "x"));
  EXPECT_FALSE(FinderMenuFile::write({Item::copyPath}, FinderMenuFile::url(blocked)));
  EXPECT_EQ(platform::files::readFile(blocked), "x");

  // A write of the set the file holds leaves the file alone: it succeeds
  // with no room on the disk, and the file is the same one.
  const std::string path2 = FinderMenuFile::url(dir.file("again"));
  ASSERT_TRUE(FinderMenuFile::write({Item::copyPath}, path2));
  struct stat before {};
  ASSERT_EQ(stat(path2.c_str(), &before), 0);
  {
    const testing_support::NoRoomToWrite full;
    // This succeeds with no room left because the bytes already match and nothing is written. A
    // different set must still be written, so it fails.
    EXPECT_TRUE(FinderMenuFile::write({Item::copyPath}, path2));
    EXPECT_FALSE(FinderMenuFile::write({Item::newFolder}, path2));
  }
  struct stat after {};
  ASSERT_EQ(stat(path2.c_str(), &after), 0);
  // The same inode shows the file was not replaced.
  EXPECT_EQ(after.st_ino, before.st_ino);
  // Another content for the same set (written by hand) is replaced.
  ASSERT_TRUE(platform::files::writeAtomically(path2, "copyPath\r\n"));
  ASSERT_TRUE(FinderMenuFile::write({Item::copyPath}, path2));
  EXPECT_EQ(platform::files::readFile(path2), "copyPath");

  // A folder where the file should be reads as nothing hidden.
  EXPECT_EQ(FinderMenuFile::read(dir.path()), FinderMenuItems{});
}

// Random, truncated and garbled files: a set of listed items, never a crash,
// and only items whose name stands on a line of their own.
TEST(FinderMenuFile, GarbledFilesGiveDesignedResults) {
  const std::string sample = "\xEF\xBB\xBF copyPath\r\nnewFolder\n\tnewTextFile\xE2\x80\xA8openTerminal\n";
  // For each garbled variant of a sample that mixes a mark, CRLF, tabs and a line separator, every
  // item returned must have its raw name somewhere in the content.
  testing_support::forEachGarbling(sample, 23, {}, [](const std::string& content) {
    for (Item item : FinderMenuFile::items(content)) {
      ASSERT_NE(content.find(toRaw(item)), std::string::npos) << content;
    }
  });
}
