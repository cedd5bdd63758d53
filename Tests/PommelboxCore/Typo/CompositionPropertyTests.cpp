// Random key strings on every layout: composition never fails on keys of the
// layout, every syllable is a precomposed Hangul syllable, every stray is a
// compatibility jamo, and the text is exactly the units in order.

#include <gtest/gtest.h>

#include <random>

#include "Platform/Foundation/Unicode.h"
#include "PommelboxCore/Hangul/HangulComposer.h"
#include "PommelboxCore/Hangul/Jamo.h"
#include "PommelboxCore/Hangul/KoreanLayout.h"
#include "PommelboxCore/Typo/KoreanIMEBuffer.h"
#include "Support/HangulTyping.h"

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
    while (buffer.deleteLast()) {}
    EXPECT_TRUE(buffer.isEmpty());
  }
}

// The text the input method shows after every key is the full composition's
// text, and its unbroken text is that text when it is not broken, whether the keys are read from the layout's table
// or a character at a time (past ASCII, a CR), and past the keys that fit
// on the stack.
TEST(CompositionProperty, TextCompositionAgreesWithTheFullOne) {
  std::mt19937 rng(47);
  const std::string others[] = {"\xC3\xA9", "\r\n", "\r", ",", "e\xCC\x81", "\xED\x95\x9C"};
  for (const KoreanLayoutRef& layout :
       {DubeolsikLayout::shared(), Sebeolsik390Layout::shared(), SebeolsikFinalLayout::shared()}) {
    SCOPED_TRACE(std::string(layout->typeName()));
    const std::string alphabet = keyAlphabet(*layout);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<std::size_t> other(0, std::size(others) - 1);
    std::uniform_int_distribution<int> length(0, 90);
    int composed = 0;
    for (int round = 0; round < 20000; ++round) {
      std::string keys;
      for (int n = length(rng); n > 0; --n) {
        if (rng() % 40 == 0) {
          keys += others[other(rng)];
        } else {
          keys.push_back(alphabet[pick(rng)]);
        }
      }
      const auto full = HangulComposer::compose(keys, *layout);
      const auto text = HangulComposer::composeText(keys, *layout);
      const auto unbroken = HangulComposer::composeUnbrokenText(keys, *layout);
      ASSERT_EQ(text.has_value(), full.has_value()) << keys;
      ASSERT_EQ(unbroken.has_value(), full && !full->isBroken()) << keys;
      if (!full) continue;
      ASSERT_EQ(*text, full->text()) << keys;
      if (unbroken) {
        ASSERT_EQ(*unbroken, *text) << keys;
      }
      composed += !keys.empty();
    }
    EXPECT_GT(composed, 5000);  // not only keys that are none
  }
}

// The clean composition is the full composition when that is clean and short
// enough, and none otherwise, whether it maps the keys itself or is handed
// them mapped.
TEST(CompositionProperty, CleanCompositionAgreesWithTheFullOne) {
  std::mt19937 rng(31);
  using testing_support::LayoutKind;
  for (const auto& [layout, kind] : {std::pair{DubeolsikLayout::shared(), LayoutKind::dubeolsik},
                                     std::pair{Sebeolsik390Layout::shared(), LayoutKind::sebeolsik390},
                                     std::pair{SebeolsikFinalLayout::shared(), LayoutKind::sebeolsikFinal}}) {
    SCOPED_TRACE(std::string(layout->typeName()));
    // Mostly keys of the layout, now and then a character that is none.
    const std::string alphabet = keyAlphabet(*layout) + "\xC3\xA9,";
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 14);
    int cleanOnes = 0;
    std::uniform_int_distribution<int> syllable(0, 11171);
    for (int round = 0; round < 20000; ++round) {
      std::string keys;
      if (round % 2) {
        // The keys of a few real syllables, now and then with one more key.
        for (int n = length(rng) % 5; n > 0; --n) {
          keys += testing_support::typeHangul(platform::unicode::fromCodePoint(char32_t(0xAC00 + syllable(rng))), kind);
        }
        if (round % 3 == 0) keys.insert(keys.size() / 2, 1, alphabet[pick(rng) % (alphabet.size() - 3)]);
      } else {
        for (int n = length(rng); n > 0; --n) {
          const char c = alphabet[pick(rng)];
          if (static_cast<unsigned char>(c) >= 0x80) {
            keys += "\xC3\xA9";
          } else {
            keys.push_back(c);
          }
        }
      }
      const auto full = HangulComposer::compose(keys, *layout);
      std::vector<HangulKey> mapped;
      for (const char c : keys) {
        if (auto k = layout->key(std::string_view(&c, 1))) mapped.push_back(*k);
      }
      for (const std::size_t limit : {0u, 1u, 2u, 4u, 100u}) {
        const bool expected = full && full->isClean() && full->units.size() <= limit;
        const auto clean = HangulComposer::composeClean(keys, *layout, limit);
        ASSERT_EQ(clean.has_value(), expected) << keys << " limit " << limit;
        if (expected) {
          ASSERT_EQ(*clean, *full) << keys;
          cleanOnes += limit == 100u && !keys.empty();
        }
        if (full) {
          ASSERT_EQ(HangulComposer::composeClean(mapped, limit), clean) << keys << " limit " << limit;
        }
      }
    }
    EXPECT_GT(cleanOnes, 3000);  // the clean answers were tried as well
  }
}

namespace {

// Both kinds of key on one layout: a key with a role sends the whole list to
// the three-set automaton, so composing key by key must switch when the first
// such key comes and switch back when it goes.
class HalfThreeSetLayout final : public KoreanLayout {
 public:
  std::optional<HangulKey> key(std::string_view c) const override {
    if (c.size() != 1) return std::nullopt;
    if (auto k = DubeolsikLayout::shared()->key(c)) return k;
    return Sebeolsik390Layout::shared()->key(c);  // digits and punctuation: keys with roles
  }
  bool capitalMeansEnglish() const override { return false; }
  std::string_view inputSourceID() const override { return "half"; }
  std::string_view typeName() const override { return "HalfThreeSetLayout"; }
};

}  // namespace

// Keys pushed and taken back one at a time compose as the keys held do when
// composed afresh, on each layout, past the room reserved, through keys that
// are none of the layout's, and across the switch of automaton.
TEST(CompositionProperty, KeyByKeyAgreesWithComposingAfresh) {
  std::mt19937 rng(1214);
  const auto half = std::make_shared<const HalfThreeSetLayout>();
  for (const KoreanLayoutRef& layout : {DubeolsikLayout::shared(), Sebeolsik390Layout::shared(),
                                        SebeolsikFinalLayout::shared(), KoreanLayoutRef(half)}) {
    SCOPED_TRACE(std::string(layout->typeName()));
    const std::string alphabet = keyAlphabet(*layout) + "\t ";
    HangulComposer::Composition composition(layout, 8);
    std::string keys;
    for (int round = 0; round < 200000; ++round) {
      if (rng() % 3 == 0 || keys.size() > 60) {
        EXPECT_EQ(composition.pop(), !keys.empty());
        if (!keys.empty()) keys.pop_back();
      } else if (rng() % 500 == 0) {
        composition.clear();
        keys.clear();
      } else {
        keys.push_back(alphabet[rng() % alphabet.size()]);
        composition.push(std::string_view(keys).substr(keys.size() - 1));
      }
      const auto full = HangulComposer::compose(keys, *layout);
      ASSERT_EQ(composition.size(), keys.size()) << keys;
      ASSERT_EQ(composition.isComposed(), full.has_value()) << keys;
      ASSERT_EQ(composition.isBroken(), full && full->isBroken()) << keys;
      std::string text = "<";
      composition.appendText(text);
      ASSERT_EQ(text, "<" + (full ? full->text() : std::string())) << keys;
    }
  }
}
