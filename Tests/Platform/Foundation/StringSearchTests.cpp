#include "Platform/Foundation/StringSearch.h"

#include <gtest/gtest.h>

#include <string>

namespace u = platform::unicode;

namespace {

constexpr u::SearchOptions literal{};
constexpr u::SearchOptions caseOnly{.caseInsensitive = true};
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
    EXPECT_EQ(u::contains(c.text, c.needle, c.options), c.found) << c.what;
    EXPECT_EQ(u::FoldedText(c.text, c.options).contains(u::FoldedText(c.needle, c.options)), c.found)
        << c.what << ", folded ahead";
  }
}

}  // namespace
