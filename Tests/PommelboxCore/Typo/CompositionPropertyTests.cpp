// Random key strings on every layout: composition never fails on keys of the
// layout, every syllable is a precomposed Hangul syllable, every stray is a
// compatibility jamo, and the text is exactly the units in order.

#include <gtest/gtest.h>

#include <random>

#include "Platform/Foundation/Unicode.h"
#include "PommelboxCore/Typo/HangulComposer.h"
#include "PommelboxCore/Typo/Jamo.h"
#include "PommelboxCore/Typo/KoreanIMEBuffer.h"
#include "PommelboxCore/Typo/KoreanLayout.h"

using namespace pommelbox;

namespace {

std::string keyAlphabet(const KoreanLayout& layout) {
  std::string keys;
  for (int c = 0x20; c < 0x7F; ++c) {
    if (layout.key(std::string(1, static_cast<char>(c)))) keys.push_back(static_cast<char>(c));
  }
  return keys;
}

void checkInvariants(const HangulComposer::Result& r, const std::string& keys) {
  std::u32string concatenated;
  for (const auto& unit : r.units) {
    concatenated.push_back(unit.character);
    if (unit.kind == HangulComposer::Unit::Kind::syllable) {
      ASSERT_GE(unit.character, char32_t{0xAC00}) << keys;
      ASSERT_LE(unit.character, char32_t{0xD7A3}) << keys;
    } else {
      ASSERT_GE(unit.character, char32_t{0x3131}) << keys;
      ASSERT_LE(unit.character, char32_t{0x318E}) << keys;
    }
  }
  ASSERT_EQ(r.text(), platform::unicode::fromUtf32(concatenated)) << keys;
  // A clean result is syllables only; a broken one has a stray.
  if (r.isClean()) {
    ASSERT_TRUE(r.strayJamo().empty()) << keys;
  }
  if (r.isBroken()) {
    ASSERT_FALSE(r.strayJamo().empty()) << keys;
  }
}

}  // namespace

TEST(CompositionProperty, RandomKeysOnEveryLayout) {
  std::mt19937 rng(20261212);
  for (const KoreanLayoutRef& layout :
       {DubeolsikLayout::shared(), Sebeolsik390Layout::shared(), SebeolsikFinalLayout::shared()}) {
    SCOPED_TRACE(std::string(layout->typeName()));
    const std::string alphabet = keyAlphabet(*layout);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 40);
    for (int round = 0; round < 20000; ++round) {
      std::string keys;
      for (int n = length(rng); n > 0; --n) keys.push_back(alphabet[pick(rng)]);
      const auto r = HangulComposer::compose(keys, *layout);
      ASSERT_TRUE(r) << keys;
      checkInvariants(*r, keys);
    }
  }
}

TEST(CompositionProperty, RandomJamoAndRoleKeys) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> letter(0x3131, 0x3163);
  std::uniform_int_distribution<int> role(0, 3);
  for (int round = 0; round < 20000; ++round) {
    std::u32string letters;
    std::vector<HangulKey> keys;
    for (int n = round % 12; n > 0; --n) {
      const auto l = static_cast<char32_t>(letter(rng));
      letters.push_back(l);
      keys.push_back({static_cast<HangulKey::Role>(role(rng)), l});
    }
    checkInvariants(HangulComposer::compose(std::span<const char32_t>(letters)), "jamo");
    checkInvariants(HangulComposer::composeRoles(keys), "roles");
  }
}

TEST(CompositionProperty, ArbitraryTextNeverCrashes) {
  std::mt19937 rng(99);
  std::uniform_int_distribution<int> byte(0, 255);
  const KoreanIMEBuffer templateBuffer(
      KoreanLayoutList{Sebeolsik390Layout::shared(), DubeolsikLayout::shared(), SebeolsikFinalLayout::shared()});
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    for (int n = round % 24; n > 0; --n) text.push_back(static_cast<char>(byte(rng)));
    for (const KoreanLayoutRef& layout :
         {DubeolsikLayout::shared(), Sebeolsik390Layout::shared(), SebeolsikFinalLayout::shared()}) {
      if (auto r = HangulComposer::compose(text, *layout)) checkInvariants(*r, text);
    }
    KoreanIMEBuffer buffer = templateBuffer;
    for (char c : text) buffer.append(std::string_view(&c, 1));
    (void)buffer.marked();
    while (buffer.deleteLast()) {
    }
    EXPECT_TRUE(buffer.isEmpty());
  }
}
