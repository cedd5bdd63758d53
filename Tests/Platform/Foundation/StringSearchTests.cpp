/*
 * Tests unicode::contains and FoldedText, which find a needle in a text after optional case and
 * diacritic folding. A match must cover whole characters, so it never ends inside CR LF or a
 * Hangul syllable. A table of cases checks that both entry points give the expected answer. Two
 * broader tests compare FoldedText, folded once and searched many times, with test_support's
 * reference folding: first over mixed-script texts, then over long random splices of them.
 */
#include "Platform/Foundation/StringSearch.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Platform/Foundation/Unicode.h"
#include "Support/ReferenceTextSearch.h"

namespace u = platform::unicode;

namespace {

constexpr u::SearchOptions literal{};
constexpr u::SearchOptions caseOnly{.caseInsensitive = true};
// loose ignores both case and accents; a fourth set, accents only, appears in everyOption below.
constexpr u::SearchOptions loose{.caseInsensitive = true, .diacriticInsensitive = true};

struct Case {
  const char* what;
  std::string text;
  std::string needle;
  u::SearchOptions options;
  bool found;
};

TEST(StringSearchTests, MatchesWholeCharactersUnderEachOption) {
  const std::string cafe = "caf\xC3\xA9";             // café, precomposed
  const std::string cafeDecomposed = "cafe\xCC\x81";  // café, e + U+0301
  const std::string ga = "\xEA\xB0\x80";              // 가
  const std::string gak = "\xEA\xB0\x81";             // 각
  const std::string gaJamo = "\xE1\x84\x80\xE1\x85\xA1";
  // Worked: under full case folding "ß" becomes "ss", so "STRASSE" finds "Straße"; a needle "s"
  // would cover only half of that folded character and is refused. In "ß sa", the standalone s
  // later on still matches.
  const Case cases[] = {
      {"plain substring", "hello world", "o w", literal, true},
      {"case matters by default", "Hello", "hello", literal, false},
      {"case ignored", "Hello", "hELLO", caseOnly, true},
      {"accent matters without the option", cafe, "cafe", caseOnly, false},
      {"capitals without accents find accents", cafe, "CAFE", loose, true},
      {"accents find plain letters", "Cafe", cafe, loose, true},
      {"decomposed text, precomposed needle", cafeDecomposed, cafe, literal, true},
      {"precomposed text, decomposed needle", cafe, cafeDecomposed, literal, true},
      {"decomposed text, plain needle", "x " + cafeDecomposed + " y", "CAFE Y", loose, true},
      {"a base letter is not half of an accented one", cafe, "cafe", literal, false},
      {"full case folding",
       "Stra\xC3\x9F"
       "e",
       "STRASSE", caseOnly, true},
      {"dotted capital I", "\xC4\xB0stanbul", "istanbul", loose, true},
      {"Greek with tonos", "\xCE\x86\xCE\xBB\xCF\x86\xCE\xB1", "\xCE\xB1\xCE\xBB\xCF\x86\xCE\xB1", loose, true},
      {"Hangul syllable", "x" + gak + "y", gak, loose, true},
      {"a syllable is not found inside a longer one", gak, ga, loose, false},
      {"conjoining jamo equal the syllable", "a" + gaJamo + "b", ga, loose, true},
      {"syllable needle inside jamo text, not a prefix of a longer syllable", gaJamo + "\xE1\x86\xA8", ga, loose,
       false},
      {"CR LF is one character", "a\r\nb", "\n", literal, false},
      {"CR LF found whole", "a\r\nb", "a\r\n", literal, true},
      {"LF alone", "a\nb", "\n", literal, true},
      {"empty needle finds nothing", "abc", "", loose, false},
      {"needle longer than text", "ab", "abc", loose, false},
      {"empty text", "", "a", loose, false},
      {"half of a folded character is no match", "\xC3\x9F", "s", caseOnly, false},
      {"a later whole match still counts", "\xC3\x9F sa", "s", caseOnly, true},
      {"ill-formed bytes do not match valid text",
       "a\xFF"
       "b",
       "ab", loose, false},
  };
  for (const Case& c : cases) {
    // contains folds both strings on every call, while FoldedText folds ahead; the two must agree
    // on every case, including those in literal mode where precomposed and decomposed accents
    // still match.
    EXPECT_EQ(u::contains(c.text, c.needle, c.options), c.found) << c.what;
    EXPECT_EQ(u::FoldedText(c.text, c.options).contains(u::FoldedText(c.needle, c.options)), c.found)
        << c.what << ", folded ahead";
  }
}

// Texts of the kind a clipboard history holds: scripts mixed, capitals,
// full-width forms, Hangul as syllables and as conjoining jamo, accents
// precomposed and combining, emoji sequences, line breaks, ill-formed bytes.
// A literal split before a letter ends an escape: "\x9Fe" would be one byte.
// NOLINTBEGIN(bugprone-suspicious-missing-comma)
const std::vector<std::string> mixedTexts = {
    "Meeting moved to Room 42. Bring the BUDGET draft.",
    "Caf\xC3\xA9 na\xC3\xAFve R\xC3\xA9SUM\xC3\xA9 cafe\xCC\x81 Stra\xC3\x9F"
    "e \xC4\xB0stanbul \xE2\x84\xAA"
    "elvin",
    "\xED\x9A\x8C\xEC\x9D\x98\xEC\x8B\xA4 \xEC\x98\x88\xEC\x95\xBD \xEB\xB2\x88\xED\x98\xB8\xEB\x8A\x94 4021",
    "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB \xEA\xB0\x80\xE1\x86\xA8 \xEA\xB0\x81 \xE1\x84\x80\xEA\xB0\x80",
    "\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3 \xEF\xBD\x81\xEF\xBD\x82\xEF\xBD\x83 ABC \xEF\xBC\x91\xEF\xBC\x92",
    "ok \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD \xF0\x9F\x87\xB0\xF0\x9F\x87\xB7 "
    "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7 1\xEF\xB8\x8F\xE2\x83\xA3 \xC2\xA9",
    "line one\r\nline two\rthree\n\xCE\x86\xCE\xBB\xCF\x86\xCE\xB1 \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0",
    "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7 \xD8\x80\xD9\xA1 \xE6\x9D\xB1\xE4\xBA\xAC \xE3\x81\x8B\xE3\x82\x99",
    "bad \xFF bytes \xE2\x82 here \xEF\xBF\xBD",
};
// NOLINTEND(bugprone-suspicious-missing-comma)

constexpr u::SearchOptions everyOption[] = {literal, caseOnly, loose, {.diacriticInsensitive = true}};

// Needles cut from the texts at every code point, and bent: capitals,
// accents dropped, full-width letters.
std::vector<std::string> needlesFrom(const std::string& text) {
  // Worked: a text of 5 code points gives 4+4+3+2+1 = 14 pieces and 28 needles with their
  // uppercase forms, plus 19 fixed extras. Pieces may split an accent from its base or CR from LF,
  // which tests that only whole characters match.
  std::vector<std::string> needles;
  const std::u32string points = u::toUtf32(text);
  for (std::size_t begin = 0; begin < points.size(); ++begin) {
    // The begin + length bound keeps every substr inside the code-point string.
    for (std::size_t length = 1; length <= 4 && begin + length <= points.size(); ++length) {
      const std::string piece = u::fromUtf32(points.substr(begin, length));
      needles.push_back(piece);
      needles.push_back(u::uppercased(piece));
    }
  }
  // These needles are added to every text whatever it contains, so each text is also searched for
  // short pieces it may lack.
  for (const char* extra : {"e", "E", "s", "ss", "SS", "i", "k", "\xC3\xA9", "e\xCC\x81", "\xCC\x81", "\r", "\n",
                            "\xEA\xB0\x80", "\xE1\x84\x80", "\xEF\xBD\x81", "a", "A", " ", "\xE2\x80\x8D"}) {
    needles.push_back(extra);
  }
  return needles;
}

TEST(StringSearchTests, FoldedAheadFindsWhatThePlainFoldingFinds) {
  // The loops cover every option set, every text and every needle; ASSERT stops the test at the
  // first disagreement instead of flooding the output.
  for (const u::SearchOptions options : everyOption) {
    for (const std::string& text : mixedTexts) {
      // Each text is folded once per option set and reused for all of its needles.
      const u::FoldedText folded(text, options);
      for (const std::string& needle : needlesFrom(text)) {
        ASSERT_EQ(folded.contains(u::FoldedText(needle, options)),
                  test_support::referenceContains(text, needle, options))
            << "text \"" << text << "\" needle \"" << needle << "\" case " << options.caseInsensitive << " accents "
            << options.diacriticInsensitive;
      }
    }
  }
}

// Long entries spliced from the pieces above at random, searched for pieces
// of one another: joins and boundaries deep inside a long text.
TEST(StringSearchTests, LongMixedTextsAgreeWithThePlainFolding) {
  // A fixed seed makes the spliced texts and needles the same on every run.
  std::mt19937 random(4021);
  for (int round = 0; round < 40; ++round) {
    std::string text;
    while (text.size() < 4000) {
      const std::string& piece = mixedTexts[random() % mixedTexts.size()];
      const std::size_t begin = random() % piece.size();
      // Worked: for a piece of 10 bytes with begin 7, the length is 1 to 3, so the substring ends
      // at most at byte 10. Offsets count bytes, so a splice may cut a UTF-8 sequence and leave
      // ill-formed bytes at a join.
      text += piece.substr(begin, random() % (piece.size() - begin) + 1);
    }
    const u::FoldedText folded(text, loose);
    // The reference also folds the text once here and then answers every probe against it.
    const test_support::ReferenceFolding reference(text, loose);
    for (int probe = 0; probe < 30; ++probe) {
      const std::string& piece = mixedTexts[random() % mixedTexts.size()];
      const std::size_t begin = random() % piece.size();
      // Needles are 1 to 6 bytes long, and substr stops at the piece's end, so a needle near the
      // end can be shorter.
      const std::string needle = piece.substr(begin, random() % 6 + 1);
      // Only agreement is checked: most random needles are absent, and both sides must then say
      // false.
      ASSERT_EQ(folded.contains(u::FoldedText(needle, loose)), reference.contains(needle))
          << "round " << round << " needle \"" << needle << "\"";
    }
  }
}

}  // namespace
