/*
 * Tests the English letter-trigram model, which learns a 27×27×27 table of smoothed log
 * probabilities from a word list plus extra entries, scores letters-only words by averaging their
 * trigram log probabilities, and decides whether a word is known, either from its own list or from
 * an optional spell checker. Models are built three ways: from strings, from a word-list file
 * (fromWordList) and from the system list (systemModel). One test checks that the file path learns
 * exactly what a reference ICU construction learns. The SystemSpellChecker and SpellWordChecker
 * tests cover language choice and a per-word answer cache that is emptied whole once it holds 4000
 * entries.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <unordered_set>

#include "Platform/AppKit/SpellChecker.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/Unicode.h"
#include "PommelboxCore/Typo/EnglishModel.h"
#include "PommelboxCore/Typo/SystemSpellChecker.h"
#include "Support/TempDir.h"
#include "WordModelFixture.h"

namespace english_model_tests {

using namespace pommelbox;

namespace {

// A checker that knows a fixed set of words and counts what it was asked.
class FixedChecker final : public EnglishWordChecking {
 public:
  explicit FixedChecker(std::set<std::string> known) : known_(std::move(known)) {}
  // Each call appends the word exactly as passed, so `asked` shows which words reached the
  // checker, in what form and in what order.
  bool isKnownWord(std::string_view word) override {
    asked.emplace_back(word);
    return known_.contains(std::string(word));
  }
  std::vector<std::string> asked;

 private:
  std::set<std::string> known_;
};

// Symbol 0 is the word boundary and 1–26 are a–z, so (0,0,1) is "a" opening a word, at flat index
// (0*27+0)*27+1 = 1.
float logProbAt(const EnglishModel& m, std::size_t a, std::size_t b, std::size_t c) {
  return m.logProb()[(a * 27 + b) * 27 + c];
}

}  // namespace

TEST(EnglishModel, ScoreNeedsLettersOnly) {
  const EnglishModel model({"hello", "world"}, {}, nullptr);
  // Only non-empty runs of ASCII letters get a score; apostrophes, accents, digits, spaces and
  // other scripts give none.
  for (const char* none : {"", "don't", "naïve", "abc1", "two words", "한글"}) EXPECT_FALSE(model.score(none)) << none;
  ASSERT_TRUE(model.score("hello"));
  EXPECT_EQ(model.score("Hello"), model.score("hello"));
  EXPECT_EQ(model.score("HELLO"), model.score("hello"));
}

// A word of n letters is scored over n+1 trigrams, its letters and then the closing boundary, so
// "a" averages (boundary, boundary, a) and (boundary, a, boundary).
TEST(EnglishModel, OneLetterWordIsScoredOverTwoTrigrams) {
  const EnglishModel model({"a", "ab", "ba"}, {}, nullptr);
  const float expected = (logProbAt(model, 0, 0, 1) + logProbAt(model, 0, 1, 0)) / 2.0f;
  EXPECT_EQ(model.score("a"), expected);
}

TEST(EnglishModel, EmptyModelGivesTheSmoothedFloorEverywhere) {
  const EnglishModel model({}, {}, nullptr);
  // Add-0.5 smoothing over 27 symbols puts 27*0.5 = 13.5 in every denominator, so with no counts
  // each entry is 0.5/13.5 = 1/27.
  const float floor = std::log(0.5f / 13.5f);
  EXPECT_NEAR(floor, -3.2958f, 1e-4);
  for (float p : model.logProb()) ASSERT_EQ(p, floor);
  for (const char* w : {"a", "hello", "zzzzzz"}) {
    ASSERT_TRUE(model.score(w));
    EXPECT_FLOAT_EQ(*model.score(w), floor) << w;  // a mean of equal terms, up to rounding
  }
}

TEST(EnglishModel, ProbabilitiesOfEveryContextSumToOne) {
  // The second argument's entries ("ai") are learned like list words, and "apple" and "Apple" both
  // count, so the (boundary, boundary) context has six words, three of them opening with "a":
  // (3+0.5)/(6+13.5).
  const EnglishModel model({"the", "then", "there", "apple", "Apple"}, {"ai"}, nullptr);
  // There are 27*27 = 729 contexts, and each context's 27 continuations must form a full
  // distribution.
  for (std::size_t x = 0; x < 729; ++x) {
    double sum = 0;
    for (std::size_t c = 0; c < 27; ++c) sum += std::exp(double(model.logProb()[x * 27 + c]));
    ASSERT_NEAR(sum, 1.0, 1e-4) << x;
  }
  // Six words open the context (boundary, boundary); three of them with "a",
  // since "apple" counts once per letter case.
  EXPECT_FLOAT_EQ(logProbAt(model, 0, 0, 1), std::log(3.5f / 19.5f));
}

TEST(EnglishModel, WordListEntries) {
  // Empty entries and entries that keep anything but a–z after lower-casing are dropped, and the
  // rest are stored lower-cased, so two of these five entries survive.
  const EnglishModel model({"Aaron", "Aaron's", "", "naïve", "Zoo"}, {}, nullptr);
  EXPECT_TRUE(model.words().contains("aaron"));
  EXPECT_TRUE(model.words().contains("zoo"));
  EXPECT_EQ(model.words().size(), 2u);
  EXPECT_TRUE(model.isDictionaryWord("AARON"));
  // isDictionaryWord lower-cases its query ("AARON" matches), but a query with an apostrophe still
  // finds nothing.
  EXPECT_FALSE(model.isDictionaryWord("Aaron's"));
}

TEST(EnglishModel, IsWordWithoutChecker) {
  const EnglishModel model({"apple"}, {}, nullptr);
  EXPECT_TRUE(model.isWord("GitHub"));  // a technical term, list or not
  EXPECT_TRUE(model.isWord("ml"));
  EXPECT_TRUE(model.isWord("Apple"));
  EXPECT_FALSE(model.isWord("pear"));
  EXPECT_FALSE(model.isWord(""));
  EXPECT_TRUE(model.isTechTerm("API"));
  EXPECT_FALSE(model.isTechTerm("apple"));
  // Two of the 121 listed terms add no distinct member to techSet.
  EXPECT_EQ(EnglishModel::techTerms().size(), 121u);
  EXPECT_EQ(EnglishModel::techSet().size(), 119u);
}

// With a checker, isWord answers technical terms itself and passes every other word, the empty one
// included, to the checker unchanged, without looking at the list.
TEST(EnglishModel, IsWordWithCheckerIgnoresTheList) {
  auto checker = std::make_shared<FixedChecker>(std::set<std::string>{"Pear"});
  const EnglishModel model({"apple"}, {}, checker);
  EXPECT_FALSE(model.isWord("apple"));  // in the list, rejected by the checker
  EXPECT_TRUE(model.isDictionaryWord("apple"));
  EXPECT_TRUE(model.isWord("Pear"));  // asked exactly as typed
  EXPECT_FALSE(model.isWord("pear"));
  EXPECT_TRUE(model.isWord("github"));  // technical terms never reach the checker
  EXPECT_FALSE(model.isWord(""));
  EXPECT_EQ(checker->asked, (std::vector<std::string>{"apple", "Pear", "pear", ""}));
}

TEST(EnglishModel, SystemModelFromAFile) {
  testing_support::TempDir dir;
  const std::string path = dir.path() + "/words";
  // Every Unicode line break is used as a separator: CRLF, CR, VT, FF, NEL, LINE SEPARATOR and
  // PARAGRAPH SEPARATOR. The empty line between "date" and " Olive" adds no word.
  ASSERT_TRUE(platform::files::writeAtomically(path,
                                               "apple\r\nPear\rplum\vfig\fkiwi\xC2\x85lime\xE2\x80\xA8yuzu\xE2\x80\xA9"
                                               "date\n\n Olive\n"));
  auto model = EnglishModel::systemModel(path, nullptr);
  ASSERT_TRUE(model);
  EXPECT_FALSE(model->spellChecker());
  for (const char* w : {"apple", "pear", "plum", "fig", "kiwi", "lime", "yuzu", "date", "github"}) {
    EXPECT_TRUE(model->words().contains(w)) << w;
  }
  EXPECT_FALSE(model->words().contains("olive"));                         // pieces are not trimmed: " olive" is no word
  // The eight fruit come from the file, and the rest of the words are the technical terms, which
  // systemModel merges in.
  EXPECT_EQ(model->words().size(), 8u + EnglishModel::techSet().size());  // github is a technical term

  // A missing file and a file that is not valid UTF-8 both give no model at all, rather than a
  // partial one.
  EXPECT_FALSE(EnglishModel::systemModel(dir.path() + "/missing", nullptr));
  ASSERT_TRUE(platform::files::writeAtomically(path, "caf\xE9\n"));  // Latin-1, not UTF-8
  EXPECT_FALSE(EnglishModel::systemModel(path, nullptr));
}

// A word list's model is built without copying its lines and lower-cases
// ASCII lines by hand; it must learn exactly what lower-casing every line
// through ICU and keeping the letters-only ones teaches.
TEST(EnglishModel, WordListModelLearnsWhatTheReferenceConstructionLearns) {
  const std::string list =
      "apple\nApple\nAPPLE\naPpLe\nZebra\nz\nx\r\nAaron's\ndon't\nabc1\n olive\ntab\t\na-b\n"
      "a@b\na[b\na`b\na{b\nab\x7f\n\n\n"  // the bytes either side of A–Z and a–z
      "antidisestablishmentarianism\nANTIDISESTABLISHMENTARIANISM\r"
      "na\xC3\xAFve\n\xC3\x85ngstr\xC3\xB6m\n\xC3\x89"
      "CLAIR\n"  // naïve, Ångström, ÉCLAIR
      "\xE2\x84\xAA"
      "elvin\n"  // KELVIN SIGN: "kelvin" once lower-cased
      "\xC4\xB0stanbul\nstra\xC3\x9F"
      "e\nSTRASSE\n"  // İstanbul, straße
      "\xEF\xAC\x81sh\nplum\xE2\x80\xA8"
      "GitHub\nAPI\n\xED\x95\x9C\xEA\xB8\x80\n";  // ﬁsh, 한글
  testing_support::TempDir dir;
  const std::string path = dir.path() + "/words";
  ASSERT_TRUE(platform::files::writeAtomically(path, list));

  // The reference splits with the same line splitter but lower-cases every entry through
  // platform::unicode. The Kelvin sign and STRASSE become plain a–z, while naïve or straße keep
  // other characters and are skipped.
  const std::vector<std::string_view> lines = platform::unicode::lines(list);
  std::vector<std::string_view> entries = lines;
  entries.insert(entries.end(), EnglishModel::techTerms().begin(), EnglishModel::techTerms().end());
  std::unordered_set<std::string> words;
  std::vector<float> trigrams(EnglishModel::tableSize, 0);
  std::vector<float> contexts(EnglishModel::symbolCount * EnglishModel::symbolCount, 0);
  for (const std::string_view entry : entries) {
    const std::string lower = platform::unicode::lowercased(entry);
    if (lower.empty() || !std::all_of(lower.begin(), lower.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
      continue;
    }
    std::size_t a = 0;
    std::size_t b = 0;
    // i runs to size inclusive so that the closing boundary is also counted. For "x" the trigrams
    // are (0,0,24) and then (0,24,0), after a and b shift along.
    for (std::size_t i = 0; i <= lower.size(); ++i) {
      const std::size_t c = i < lower.size() ? static_cast<std::size_t>(lower[i] - 'a') + 1 : 0;
      trigrams[(a * 27 + b) * 27 + c] += 1;
      // A context is the index of a trigram without its last symbol, which is why the check below
      // reads contexts[i / 27].
      contexts[a * 27 + b] += 1;
      a = b;
      b = c;
    }
    words.insert(lower);
  }
  for (const char* w : {"apple", "zebra", "z", "x", "kelvin", "strasse", "antidisestablishmentarianism", "plum"}) {
    ASSERT_TRUE(words.contains(w)) << w;  // the fixture has what it means to have
  }

  // The checker knows no word; it is passed only to show that fromWordList keeps the same pointer.
  const auto checker = std::make_shared<FixedChecker>(std::set<std::string>{});
  const auto fromFile = EnglishModel::fromWordList(path, checker);
  ASSERT_TRUE(fromFile);
  EXPECT_EQ(fromFile->spellChecker(), checker);
  // Both the file model and this model, built from the raw lines plus techTerms, must match the
  // reference. This shows fromWordList also merges in the technical terms.
  const EnglishModel fromStrings(
      std::vector<std::string>(lines.begin(), lines.end()),
      std::vector<std::string>(EnglishModel::techTerms().begin(), EnglishModel::techTerms().end()), nullptr);
  for (const EnglishModel* model : std::vector<const EnglishModel*>{fromFile.get(), &fromStrings}) {
    SCOPED_TRACE(model == &fromStrings ? "from strings" : "from the file");
    EXPECT_EQ(model->words(), words);
    for (std::size_t i = 0; i < EnglishModel::tableSize; ++i) {
      // The comparison is exact, so each model must do the same float steps: log((count + 0.5) /
      // (context count + 13.5)).
      ASSERT_EQ(model->logProb()[i], std::log((trigrams[i] + 0.5f) / (contexts[i / 27] + 13.5f))) << i;
    }
  }
}

TEST(EnglishModel, SystemModelWithoutEnglishSpellChecking) {
  testing_support::TempDir dir;
  const std::string path = dir.path() + "/words";
  ASSERT_TRUE(platform::files::writeAtomically(path, "apple\n"));
  // The checker is built over an empty folder, so it has no dictionaries; the model then keeps no
  // checker and isWord falls back to the list.
  auto noDictionaries = std::make_shared<platform::SpellChecker>(dir.path());
  auto model = EnglishModel::systemModel(path, noDictionaries);
  ASSERT_TRUE(model);
  EXPECT_FALSE(model->spellChecker());
  EXPECT_TRUE(model->isWord("apple"));
}

TEST(SystemSpellChecker, PicksAnEnglishLanguage) {
  auto checker = SystemSpellChecker::create(typo_test::spellChecker());
  ASSERT_TRUE(checker);
  EXPECT_EQ(checker->language(), "en");
  testing_support::TempDir dir;
  // With no dictionaries there is no English language to pick, so create gives null.
  EXPECT_FALSE(SystemSpellChecker::create(std::make_shared<platform::SpellChecker>(dir.path())));
}

TEST(SystemSpellChecker, AnswersAndCache) {
  auto checker = SystemSpellChecker::create(typo_test::spellChecker());
  ASSERT_TRUE(checker);
  EXPECT_TRUE(checker->isKnownWord("hello"));
  EXPECT_TRUE(checker->isKnownWord("Hello"));
  EXPECT_TRUE(checker->isKnownWord("HELLO"));
  EXPECT_FALSE(checker->isKnownWord("dkssud"));
  // Cache keys are the exact text, so hello, Hello and HELLO take three entries, and the unknown
  // dkssud takes a fourth.
  EXPECT_EQ(checker->cacheSize(), 4u);
  // Rejected before the spell checker, and not cached.
  EXPECT_FALSE(checker->isKnownWord(""));
  EXPECT_FALSE(checker->isKnownWord("café"));
  EXPECT_FALSE(checker->isKnownWord("don't"));
  EXPECT_FALSE(checker->isKnownWord("two words"));
  EXPECT_EQ(checker->cacheSize(), 4u);
}

TEST(SystemSpellChecker, CacheIsDroppedWholeWhenFull) {
  auto checker = SystemSpellChecker::create(typo_test::spellChecker());
  ASSERT_TRUE(checker);
  // The word is "q" followed by the base-26 digits of i, least significant first, so each i gives
  // a distinct word: 27 gives "qbb" and 0 gives "q". The last digit is never 'a', so no two values
  // share a spelling.
  auto word = [](int i) {
    std::string w = "q";
    for (int n = i; n > 0; n /= 26) w.push_back(static_cast<char>('a' + n % 26));
    return w;
  };
  for (int i = 0; i < 4000; ++i) checker->isKnownWord(word(i));
  EXPECT_EQ(checker->cacheSize(), 4000u);
  // The 4001st distinct word empties the cache and leaves only itself.
  checker->isKnownWord(word(4000));
  EXPECT_EQ(checker->cacheSize(), 1u);
}

TEST(SpellWordChecker, ExactLanguageOnly) {
  // The fixture dictionaries, and the same with a Korean one beside them.
  testing_support::TempDir withKorean;
  for (const char* file : {"en_US.aff", "en_US.dic", "ru_RU.aff", "ru_RU.dic"}) {
    std::filesystem::copy_file(typo_test::dictionaryFolder() + "/" + file, withKorean.file(file));
  }
  ASSERT_TRUE(platform::files::writeAtomically(withKorean.file("ko_KR.aff"), "SET UTF-8\n"));
  // A minimal dictionary in Hunspell format: a count line and then one word.
  ASSERT_TRUE(platform::files::writeAtomically(withKorean.file("ko_KR.dic"), "1\n안녕\n"));
  const std::pair<std::shared_ptr<const platform::SpellChecker>, bool> cases[] = {
      {typo_test::spellChecker(), false},
      {std::make_shared<const platform::SpellChecker>(withKorean.path()), true},
  };
  for (const auto& [checker, hasKorean] : cases) {
    SCOPED_TRACE(hasKorean ? "with Korean" : "without Korean");
    // Language codes must match exactly, so the prefix "r" does not find "ru".
    EXPECT_FALSE(SpellWordChecker::create("r", checker));  // no language is named so
    const auto ko = SpellWordChecker::create("ko", checker);
    ASSERT_EQ(ko != nullptr, hasKorean);
    if (ko) {
      EXPECT_TRUE(ko->isKnownWord("안녕"));
    }
    auto ru = SpellWordChecker::create("ru", checker);
    ASSERT_TRUE(ru);
    EXPECT_TRUE(ru->isKnownWord("привет"));
    EXPECT_FALSE(ru->isKnownWord("пгивет"));
    // Both the known word and the rejected word are cached.
    EXPECT_EQ(ru->cacheSize(), 2u);
  }
}

TEST(EnglishModel, RandomWordListFilesNeverBreakTheReader) {
  testing_support::TempDir dir;
  const std::string path = dir.path() + "/words";
  // The fixed seed makes all 200 rounds repeatable.
  std::mt19937 rng(4);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> pick(0, 9);
  const char* pieces[] = {"apple", "\n", "\r\n", "\xE2\x80\xA8", "Zoo", "\xC3\xA9", "'", "\xC2", "x", "\r"};
  for (int round = 0; round < 200; ++round) {
    std::string contents;
    // Each round writes round % 40 pieces. Odd rounds write random bytes and even rounds join
    // pieces that include a lone 0xC2 lead byte and a bare CR.
    for (int n = round % 40; n > 0; --n) {
      if (round % 2) {
        contents.push_back(static_cast<char>(byte(rng)));
      } else {
        contents += pieces[pick(rng)];
      }
    }
    // Written in binary so the bytes reach the file unchanged.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
    auto model = EnglishModel::systemModel(path, nullptr);
    // A model exists exactly when the contents are valid UTF-8, and every word it learns must be
    // non-empty a–z and scorable.
    EXPECT_EQ(model != nullptr, platform::unicode::isValidUtf8(contents));
    if (!model) continue;
    for (const std::string& w : model->words()) {
      ASSERT_FALSE(w.empty());
      ASSERT_TRUE(std::all_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; })) << w;
      ASSERT_TRUE(model->score(w));
    }
  }
}

}  // namespace english_model_tests
