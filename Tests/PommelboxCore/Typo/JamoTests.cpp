/*
 * Checks the jamo helpers against known Hangul syllables and against the three jamo tables. It
 * covers building a syllable from an initial, a vowel and an optional final, the per-table index
 * lookups, and which consonants may open or close a syllable. It also covers ordered merging and
 * splitting of vowels and finals, doubling, and reading the final back out of a syllable. Each
 * helper returns an empty optional rather than a wrong character when its input falls outside the
 * tables, so most negative cases test that optional with EXPECT_FALSE.
 */
#include <gtest/gtest.h>

#include "PommelboxCore/Typo/Jamo.h"

using namespace pommelbox;

TEST(Jamo, SyllableArithmetic) {
  // 가 and 힣 are the first and last precomposed syllables in Unicode, so these two pin both ends of
  // the arithmetic.
  EXPECT_EQ(Jamo::syllable(U'ㄱ', U'ㅏ'), U'가');
  EXPECT_EQ(Jamo::syllable(U'ㅎ', U'ㅣ', U'ㅎ'), U'힣');
  EXPECT_EQ(Jamo::syllable(U'ㅎ', U'ㅏ', U'ㄴ'), U'한');
  EXPECT_EQ(Jamo::syllable(U'ㄷ', U'ㅏ', U'ㄺ'), U'닭');
  // ㄸ cannot close a syllable: the final is dropped, not rejected.
  EXPECT_EQ(Jamo::syllable(U'ㄷ', U'ㅏ', U'ㄸ'), U'다');
}

TEST(Jamo, SyllableOutsideTheTablesIsNoneInsteadOfAStrayScalar) {
  EXPECT_FALSE(Jamo::syllable(U'ㄳ', U'ㅏ'));  // a compound final cannot open a syllable
  EXPECT_FALSE(Jamo::syllable(U'a', U'ㅏ'));
  EXPECT_FALSE(Jamo::syllable(U'ㄱ', U'ㄱ'));
  EXPECT_FALSE(Jamo::syllable(U'ㄱ', U'\0'));
}

TEST(Jamo, EveryIndexMatchesItsTable) {
  for (std::size_t i = 0; i < Jamo::choseong.size(); ++i) EXPECT_EQ(Jamo::choIndex(Jamo::choseong[i]), int(i));
  for (std::size_t i = 0; i < Jamo::jungseong.size(); ++i) {
    EXPECT_EQ(Jamo::jungIndex(Jamo::jungseong[i]), int(i));
    // The vowels sit contiguously from ㅏ, so each table index is also the vowel's scalar distance
    // from ㅏ.
    EXPECT_EQ(Jamo::jungseong[i], U'ㅏ' + i);
  }
  // Slot 0 is skipped because, as the next check shows, no character looks up to it.
  for (std::size_t i = 1; i < Jamo::jongseong.size(); ++i) EXPECT_EQ(Jamo::jongIndex(Jamo::jongseong[i]), int(i));
  EXPECT_FALSE(Jamo::jongIndex(U'\0'));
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
  for (char32_t c : {U'ㅘ', U'ㅏ', U'a', U'가', U'\0', U'ㆍ'}) EXPECT_FALSE(Jamo::isConsonant(c));
}

TEST(Jamo, MergingIsOrdered) {
  EXPECT_EQ(Jamo::vowelCombo(U'ㅗ', U'ㅏ'), U'ㅘ');
  EXPECT_FALSE(Jamo::vowelCombo(U'ㅏ', U'ㅗ'));
  EXPECT_EQ(Jamo::vowelCombo(U'ㅡ', U'ㅣ'), U'ㅢ');
  EXPECT_EQ(Jamo::finalCombo(U'ㄹ', U'ㄱ'), U'ㄺ');
  EXPECT_FALSE(Jamo::finalCombo(U'ㄱ', U'ㄹ'));
  EXPECT_EQ(Jamo::finalSplit(U'ㄺ'), (std::pair{U'ㄹ', U'ㄱ'}));
  EXPECT_EQ(Jamo::finalSplit(U'ㅄ'), (std::pair{U'ㅂ', U'ㅅ'}));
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
  EXPECT_FALSE(Jamo::finalOf(U'ㄹ'));
}
