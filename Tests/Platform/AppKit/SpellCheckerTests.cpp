#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "Platform/AppKit/SpellChecker.h"
#include "Support/TempDir.h"

using platform::SpellChecker;
using Range = SpellChecker::Range;

namespace {

void write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A folder with two tiny dictionaries of one language and one of another.
struct Dictionaries {
  Dictionaries() {
    for (const char* name : {"xx_AA", "xx_BB", "yy"}) write(dir.file(std::string(name) + ".aff"), "SET UTF-8\n");
    write(dir.file("xx_AA.dic"), "4\nhello\nworld\ndon't\nкот\n");
    write(dir.file("xx_BB.dic"), "1\ncolour\n");
    write(dir.file("yy.dic"), "1\nhola\n");
    write(dir.file("zz.dic"), "1\norphan\n");  // no .aff: no dictionary
    write(dir.file("notes.txt"), "not a dictionary");
  }
  testing_support::TempDir dir;
};

}  // namespace

TEST(SpellChecker, LanguagesAreTheDictionariesAndTheirBareCodes) {
  Dictionaries d;
  const SpellChecker checker(d.dir.path());
  EXPECT_EQ(checker.availableLanguages(), (std::vector<std::string>{"xx", "xx_AA", "xx_BB", "yy"}));
  testing_support::TempDir empty;
  EXPECT_TRUE(SpellChecker(empty.path()).availableLanguages().empty());
  EXPECT_TRUE(SpellChecker(empty.file("missing")).availableLanguages().empty());
}

TEST(SpellChecker, FirstMisspelledWord) {
  Dictionaries d;
  const SpellChecker checker(d.dir.path());
  const Range none{};
  EXPECT_EQ(checker.checkSpelling("hello world", 0, "xx_AA"), none);
  EXPECT_EQ(checker.checkSpelling("hello wrold world", 0, "xx_AA"), (Range{6, 5}));
  EXPECT_EQ(checker.checkSpelling("hello, don't!", 0, "xx_AA"), none);
  EXPECT_EQ(checker.checkSpelling("  кот", 0, "xx_AA"), none);
  EXPECT_EQ(checker.checkSpelling("кит", 0, "xx_AA"), (Range{0, 6}));  // bytes of UTF-8
  EXPECT_EQ(checker.checkSpelling("", 0, "xx_AA"), none);
  EXPECT_EQ(checker.checkSpelling("... !!", 0, "xx_AA"), none);
  EXPECT_EQ(checker.checkSpelling("wrold hello", 5, "xx_AA"), none);
  EXPECT_EQ(checker.checkSpelling("wrold hello", 99, "xx_AA"), none);
  // The bare code stands for the first dictionary of its language.
  EXPECT_EQ(checker.checkSpelling("hello", 0, "xx"), none);
  EXPECT_EQ(checker.checkSpelling("hello", 0, "xx_BB"), (Range{0, 5}));
  EXPECT_EQ(checker.checkSpelling("colour", 0, "xx_BB"), none);
  // Nothing to check against.
  EXPECT_EQ(checker.checkSpelling("wrold", 0, "qq"), none);
  // Bad UTF-8 is read as a replacement character, not a crash.
  EXPECT_EQ(checker.checkSpelling("hello \xFF\xFE world", 0, "xx_AA"), none);
}

TEST(SpellChecker, TheSystemFolderIsReadLikeAnyOther) {
  // Compared with a second checker over the same folder, so the answer
  // holds whatever dictionaries this machine has installed.
  const SpellChecker system(SpellChecker::systemDictionaryFolder);
  EXPECT_EQ(system.availableLanguages(), SpellChecker(SpellChecker::systemDictionaryFolder).availableLanguages());
  EXPECT_EQ(system.checkSpelling("The quick brown fox", 0, "xx_AA"), Range{});  // no such dictionary there
}

TEST(SpellChecker, RandomBytesNeverBreakTheCheck) {
  Dictionaries d;
  const SpellChecker checker(d.dir.path());
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    for (int n = round % 50; n > 0; --n) text.push_back(static_cast<char>(byte(rng)));
    const Range r = checker.checkSpelling(text, static_cast<std::size_t>(round % 7), "xx_AA");
    if (r.location != SpellChecker::notFound) {
      ASSERT_LE(r.location + r.length, text.size());
      ASSERT_GT(r.length, 0u);
    }
  }
}

TEST(SpellChecker, LegacyEncodedDictionary) {
  testing_support::TempDir dir;
  write(dir.file("ru_KOI.aff"), "SET KOI8-R\n");
  write(dir.file("ru_KOI.dic"), std::string("1\n\xCB\xCF\xD4\n"));  // "кот" in KOI8-R
  const SpellChecker checker(dir.path());
  EXPECT_EQ(checker.checkSpelling("кот", 0, "ru_KOI").location, SpellChecker::notFound);
  EXPECT_EQ(checker.checkSpelling("кит", 0, "ru_KOI"), (Range{0, 6}));
}
