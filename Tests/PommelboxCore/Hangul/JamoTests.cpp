/*
 * Checks the Jamo tables and arithmetic that turn Hangul compatibility jamo into precomposed
 * syllables: the initial, medial and final tables and their indexes, vowel and final merging and
 * splitting, consonant doubling, and reading the final back out of a syllable. The later tests
 * compare whole tables against literal code points and sweep every letter pair and every syllable,
 * so any change to a table shows up as a specific mismatch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "PommelboxCore/Hangul/Jamo.h"

using namespace pommelbox;

TEST(Jamo, SyllableArithmetic) {
  EXPECT_EQ(Jamo::syllable(U'ㄱ', U'ㅏ'), U'가');
  EXPECT_EQ(Jamo::syllable(U'ㅎ', U'ㅣ', U'ㅎ'), U'힣');
  EXPECT_EQ(Jamo::syllable(U'ㅎ', U'ㅏ', U'ㄴ'), U'한');
  EXPECT_EQ(Jamo::syllable(U'ㄷ', U'ㅏ', U'ㄺ'), U'닭');
  // ㄸ cannot close a syllable: the final is dropped, not rejected.
  EXPECT_EQ(Jamo::syllable(U'ㄷ', U'ㅏ', U'ㄸ'), U'다');
}

TEST(Jamo, SyllableOutsideTheTablesIsNoneInsteadOfAStrayScalar) {
  EXPECT_FALSE(Jamo::syllable(U'ㄳ', U'ㅏ'));  // a compound final cannot open a syllable
  // Inputs outside the tables give no value rather than arithmetic on a bad index: a Latin letter,
  // two consonants, or a NUL medial.
  EXPECT_FALSE(Jamo::syllable(U'a', U'ㅏ'));
  EXPECT_FALSE(Jamo::syllable(U'ㄱ', U'ㄱ'));
  EXPECT_FALSE(Jamo::syllable(U'ㄱ', U'\0'));
}

TEST(Jamo, EveryIndexMatchesItsTable) {
  // Each index function inverts its table; finals start at 1 because entry 0 is the empty final,
  // which jongIndex rejects.
  for (std::size_t i = 0; i < Jamo::choseong.size(); ++i) EXPECT_EQ(Jamo::choIndex(Jamo::choseong[i]), int(i));
  for (std::size_t i = 0; i < Jamo::jungseong.size(); ++i) {
    EXPECT_EQ(Jamo::jungIndex(Jamo::jungseong[i]), int(i));
    // Medials are contiguous code points starting at ㅏ, so a medial's index is its offset from ㅏ.
    EXPECT_EQ(Jamo::jungseong[i], U'ㅏ' + i);
  }
  for (std::size_t i = 1; i < Jamo::jongseong.size(); ++i) EXPECT_EQ(Jamo::jongIndex(Jamo::jongseong[i]), int(i));
  EXPECT_FALSE(Jamo::jongIndex(U'\0'));
  // These doubled consonants can open a syllable but not close one, and the compound finals below
  // are the other way round.
  for (char32_t only : {U'ㄸ', U'ㅃ', U'ㅉ'}) {
    EXPECT_TRUE(Jamo::choIndex(only));
    EXPECT_FALSE(Jamo::jongIndex(only));
  }
  for (char32_t only : {U'ㄳ', U'ㄵ', U'ㄶ', U'ㄺ', U'ㄻ', U'ㄼ', U'ㄽ', U'ㄾ', U'ㄿ', U'ㅀ', U'ㅄ'}) {
    EXPECT_FALSE(Jamo::choIndex(only));
    EXPECT_TRUE(Jamo::jongIndex(only));
  }
}

TEST(Jamo, ConsonantTest) {
  for (char32_t c : {U'ㄱ', U'ㄳ', U'ㄸ', U'ㅎ'}) EXPECT_TRUE(Jamo::isConsonant(c));
  // A vowel, a compound vowel, a Latin letter, a precomposed syllable, NUL and ㆍ are all rejected.
  for (char32_t c : {U'ㅘ', U'ㅏ', U'a', U'가', U'\0', U'ㆍ'}) EXPECT_FALSE(Jamo::isConsonant(c));
}

TEST(Jamo, MergingIsOrdered) {
  EXPECT_EQ(Jamo::vowelCombo(U'ㅗ', U'ㅏ'), U'ㅘ');
  // Merging is ordered: only the listed first-then-second order combines, and the reversed pair
  // gives none.
  EXPECT_FALSE(Jamo::vowelCombo(U'ㅏ', U'ㅗ'));
  EXPECT_EQ(Jamo::vowelCombo(U'ㅡ', U'ㅣ'), U'ㅢ');
  EXPECT_EQ(Jamo::finalCombo(U'ㄹ', U'ㄱ'), U'ㄺ');
  EXPECT_FALSE(Jamo::finalCombo(U'ㄱ', U'ㄹ'));
  EXPECT_EQ(Jamo::finalSplit(U'ㄺ'), (std::pair{U'ㄹ', U'ㄱ'}));
  EXPECT_EQ(Jamo::finalSplit(U'ㅄ'), (std::pair{U'ㅂ', U'ㅅ'}));
  // Doubled finals are single letters rather than compounds, so they do not split.
  EXPECT_FALSE(Jamo::finalSplit(U'ㄲ'));
  EXPECT_FALSE(Jamo::finalSplit(U'ㅆ'));
}

TEST(Jamo, Doubling) {
  EXPECT_EQ(Jamo::doubledInitial(U'ㄱ'), U'ㄲ');
  EXPECT_EQ(Jamo::doubledInitial(U'ㅈ'), U'ㅉ');
  EXPECT_FALSE(Jamo::doubledInitial(U'ㄴ'));
  EXPECT_EQ(Jamo::doubledFinal(U'ㅅ'), U'ㅆ');
  EXPECT_FALSE(Jamo::doubledFinal(U'ㄷ'));
}

TEST(Jamo, FinalOfSyllable) {
  EXPECT_EQ(Jamo::finalOf(U'할'), U'ㄹ');
  EXPECT_EQ(Jamo::finalOf(U'닭'), U'ㄺ');
  EXPECT_FALSE(Jamo::finalOf(U'하'));
  // Both a syllable without a final and a bare jamo give none.
  EXPECT_FALSE(Jamo::finalOf(U'ㄹ'));
}

// The letters of the three tables by code point, in index order.
TEST(Jamo, TablesByCodePoint) {
  const char32_t initials[] = {0x3131, 0x3132, 0x3134, 0x3137, 0x3138, 0x3139, 0x3141, 0x3142, 0x3143, 0x3145,
                               0x3146, 0x3147, 0x3148, 0x3149, 0x314A, 0x314B, 0x314C, 0x314D, 0x314E};
  // Entry 0 of the finals is 0, standing for no final; the search below skips it so 0 is never
  // counted a consonant.
  const char32_t finals[] = {0,      0x3131, 0x3132, 0x3133, 0x3134, 0x3135, 0x3136, 0x3137, 0x3139, 0x313A,
                             0x313B, 0x313C, 0x313D, 0x313E, 0x313F, 0x3140, 0x3141, 0x3142, 0x3144, 0x3145,
                             0x3146, 0x3147, 0x3148, 0x314A, 0x314B, 0x314C, 0x314D, 0x314E};
  ASSERT_EQ(std::size(initials), Jamo::choseong.size());
  ASSERT_EQ(std::size(finals), Jamo::jongseong.size());
  for (std::size_t i = 0; i < std::size(initials); ++i) EXPECT_EQ(Jamo::choseong[i], initials[i]) << i;
  for (std::size_t i = 0; i < std::size(finals); ++i) EXPECT_EQ(Jamo::jongseong[i], finals[i]) << i;
  EXPECT_EQ(Jamo::jungseong.front(), char32_t{0x314F});
  EXPECT_EQ(Jamo::jungseong.back(), char32_t{0x3163});
  // Every compatibility jamo: a consonant exactly when it is an initial or a final.
  for (char32_t c = 0x3131; c <= 0x318E; ++c) {
    const bool inTables = std::find(std::begin(initials), std::end(initials), c) != std::end(initials) ||
                          std::find(std::begin(finals) + 1, std::end(finals), c) != std::end(finals);
    EXPECT_EQ(Jamo::isConsonant(c), inTables) << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(Jamo::isVowel(c), c >= 0x314F && c <= 0x3163) << std::hex << static_cast<unsigned>(c);
  }
}

// Every ordered pair of letters against the full merge and doubling tables:
// exactly the listed pairs merge, and nothing else does.
TEST(Jamo, MergeTablesAreExactlyTheListedPairs) {
  struct Merge {
    char32_t first, second, result;
  };
  const Merge vowels[] = {{U'ㅗ', U'ㅏ', U'ㅘ'}, {U'ㅗ', U'ㅐ', U'ㅙ'}, {U'ㅗ', U'ㅣ', U'ㅚ'}, {U'ㅜ', U'ㅓ', U'ㅝ'},
                          {U'ㅜ', U'ㅔ', U'ㅞ'}, {U'ㅜ', U'ㅣ', U'ㅟ'}, {U'ㅡ', U'ㅣ', U'ㅢ'}};
  const Merge finals[] = {{U'ㄱ', U'ㅅ', U'ㄳ'}, {U'ㄴ', U'ㅈ', U'ㄵ'}, {U'ㄴ', U'ㅎ', U'ㄶ'}, {U'ㄹ', U'ㄱ', U'ㄺ'},
                          {U'ㄹ', U'ㅁ', U'ㄻ'}, {U'ㄹ', U'ㅂ', U'ㄼ'}, {U'ㄹ', U'ㅅ', U'ㄽ'}, {U'ㄹ', U'ㅌ', U'ㄾ'},
                          {U'ㄹ', U'ㅍ', U'ㄿ'}, {U'ㄹ', U'ㅎ', U'ㅀ'}, {U'ㅂ', U'ㅅ', U'ㅄ'}};
  const std::pair<char32_t, char32_t> doubledInitials[] = {
      {U'ㄱ', U'ㄲ'}, {U'ㄷ', U'ㄸ'}, {U'ㅂ', U'ㅃ'}, {U'ㅅ', U'ㅆ'}, {U'ㅈ', U'ㅉ'}};
  const std::pair<char32_t, char32_t> doubledFinals[] = {{U'ㄱ', U'ㄲ'}, {U'ㅅ', U'ㅆ'}};
  // Linear lookups in the reference tables; a pair or letter that is not listed gives none.
  auto find = [](const auto& table, char32_t a, char32_t b) -> std::optional<char32_t> {
    for (const Merge& m : table) {
      if (m.first == a && m.second == b) return m.result;
    }
    return std::nullopt;
  };
  auto doubled = [](const auto& table, char32_t a) -> std::optional<char32_t> {
    for (const auto& [letter, result] : table) {
      if (letter == a) return result;
    }
    return std::nullopt;
  };
  // Every ordered pair from 0x3131 to 0x3163, 51 letters and so 2601 pairs, must merge exactly as
  // the reference lists say; the split expected for a letter is the reverse of any final merge
  // that produces it.
  for (char32_t a = 0x3131; a <= 0x3163; ++a) {
    for (char32_t b = 0x3131; b <= 0x3163; ++b) {
      EXPECT_EQ(Jamo::vowelCombo(a, b), find(vowels, a, b))
          << std::hex << static_cast<unsigned>(a) << " " << static_cast<unsigned>(b);
      EXPECT_EQ(Jamo::finalCombo(a, b), find(finals, a, b))
          << std::hex << static_cast<unsigned>(a) << " " << static_cast<unsigned>(b);
    }
    std::optional<std::pair<char32_t, char32_t>> split;
    for (const Merge& m : finals) {
      if (m.result == a) split = std::pair{m.first, m.second};
    }
    EXPECT_EQ(Jamo::finalSplit(a), split) << std::hex << static_cast<unsigned>(a);
    EXPECT_EQ(Jamo::doubledInitial(a), doubled(doubledInitials, a)) << std::hex << static_cast<unsigned>(a);
    EXPECT_EQ(Jamo::doubledFinal(a), doubled(doubledFinals, a)) << std::hex << static_cast<unsigned>(a);
  }
}

// Every initial, medial and final against the Unicode arithmetic.
TEST(Jamo, EverySyllable) {
  for (std::size_t c = 0; c < 19; ++c) {
    for (std::size_t v = 0; v < 21; ++v) {
      // The standard Unicode formula is 0xAC00 + (initial × 21 + medial) × 28 + final, so ㄱ with ㅏ
      // and no final gives 0xAC00, and final index 1 gives 0xAC01.
      EXPECT_EQ(Jamo::syllable(Jamo::choseong[c], Jamo::jungseong[v]),
                static_cast<char32_t>(0xAC00 + (c * 21 + v) * 28));
      for (std::size_t f = 1; f < 28; ++f) {
        const char32_t expected = static_cast<char32_t>(0xAC00 + (c * 21 + v) * 28 + f);
        // ASSERT stops at the first wrong syllable rather than reporting up to 10773 failures, and
        // finalOf must return the same final that went in.
        ASSERT_EQ(Jamo::syllable(Jamo::choseong[c], Jamo::jungseong[v], Jamo::jongseong[f]), expected);
        ASSERT_EQ(Jamo::finalOf(expected), Jamo::jongseong[f]);
      }
    }
  }
}
