#include <gtest/gtest.h>

#include <span>

#include "Platform/Foundation/Unicode.h"
#include "PommelboxCore/Hangul/HangulComposer.h"
#include "PommelboxCore/Hangul/KoreanLayout.h"

using namespace pommelbox;
using HangulComposer::Result;

namespace {

std::string utf8(std::u32string_view s) { return platform::unicode::fromUtf32(s); }

void expectResult(const Result& r, std::u32string_view text, std::u32string_view strays, bool broken) {
  EXPECT_EQ(r.text(), utf8(text));
  const auto s = r.strayJamo();
  EXPECT_EQ(std::u32string(s.begin(), s.end()), strays);
  EXPECT_EQ(r.isBroken(), broken);
}

}  // namespace

TEST(HangulComposer, TwoSetAutomaton) {
  struct Case {
    std::u32string letters;
    std::u32string text;
    std::u32string strays;
    bool broken;
  };
  const Case cases[] = {
      {U"ㅎㅏㄴㄱㅡㄹ", U"한글", U"", false},
      {U"ㄱㅏㅂㅅㅏ", U"갑사", U"", false},  // a compound final splits before a vowel
      {U"ㅇㅏㄴㅈㅏ", U"안자", U"", false},
      {U"ㅇㅏㄴㅈㅇㅏ", U"앉아", U"", false},  // ... but not before a consonant
      {U"ㅂㅏㄹㅂㄱㅗ", U"밟고", U"", false},
      {U"ㄲㅏㄱ", U"깍", U"", false},
      {U"ㄱㅏㄲㅏ", U"가까", U"", false},    // a doubled final moves whole
      {U"ㄱㅏㄱㄱ", U"각ㄱ", U"ㄱ", false},  // one trailing consonant is pending
      {U"ㄱㄱ", U"ㄱㄱ", U"ㄱㄱ", true},     // no doubling by repetition
      {U"ㄱㅏㄸ", U"가ㄸ", U"ㄸ", false},    // ㄸ cannot close a syllable
      {U"ㅗㅏ", U"ㅘ", U"ㅘ", true},
      {U"ㄴㅏㅓ", U"나ㅓ", U"ㅓ", true},
      {U"ㄷㅏㄹㄱㅇㅣ", U"닭이", U"", false},
      {U"ㄱ", U"ㄱ", U"ㄱ", false},
      {U"ㅏ", U"ㅏ", U"ㅏ", true},
      {U"ㅏㄱ", U"ㅏㄱ", U"ㅏㄱ", true},
      {U"ㄱㅗㅏㅇ", U"광", U"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8(c.letters));
    expectResult(HangulComposer::compose(std::span<const char32_t>(c.letters.data(), c.letters.size())), c.text,
                 c.strays, c.broken);
  }
}

TEST(HangulComposer, ThreeSetAutomaton) {
  using K = HangulKey;
  struct Case {
    std::vector<HangulKey> keys;
    std::u32string text;
    std::u32string strays;
    bool broken;
  };
  const Case cases[] = {
      {{K::cho(U'ㅎ'), K::jung(U'ㅏ'), K::jong(U'ㄴ'), K::cho(U'ㄱ'), K::jung(U'ㅡ'), K::jong(U'ㄹ')},
       U"한글",
       U"",
       false},
      {{K::cho(U'ㄱ'), K::cho(U'ㄱ'), K::jung(U'ㅏ')}, U"까", U"", false},
      {{K::cho(U'ㄱ'), K::jung(U'ㅏ'), K::jong(U'ㄱ'), K::jong(U'ㄱ')}, U"갂", U"", false},
      {{K::cho(U'ㄱ'), K::jung(U'ㅏ'), K::jong(U'ㄹ'), K::jong(U'ㅁ')}, U"갊", U"", false},
      {{K::cho(U'ㄱ'), K::jung(U'ㅗ'), K::jung(U'ㅏ')}, U"과", U"", false},
      {{K::cho(U'ㄱ'), K::jung(U'ㅏ'), K::cho(U'ㅇ')}, U"가ㅇ", U"ㅇ", false},
      {{K::cho(U'ㅇ'), K::jung(U'ㅏ'), K::jong(U'ㄴ'), K::jung(U'ㅣ')}, U"안ㅣ", U"ㅣ", true},
      {{K::cho(U'ㄱ'), K::jung(U'ㅏ'), K::jong(U'ㄴ'), K::jong(U'ㄴ')}, U"간ㄴ", U"ㄴ", false},
      {{K::cho(U'ㄴ'), K::cho(U'ㄴ')}, U"ㄴㄴ", U"ㄴㄴ", true},
      {{K::cho(U'ㄱ'), K::cho(U'ㄱ'), K::cho(U'ㄱ')}, U"ㄲㄱ", U"ㄲㄱ", true},
      {{K::jung(U'ㅏ'), K::jong(U'ㄴ')}, U"ㅏㄴ", U"ㅏㄴ", true},
      {{K::cho(U'ㄱ'), K::jung(U'ㅏ'), K::jong(U'ㄱ'), K::jong(U'ㄱ'), K::jong(U'ㄱ')}, U"갂ㄱ", U"ㄱ", false},
      // A plain letter among role keys flushes the syllable and stays a stray.
      {{K::cho(U'ㄱ'), K::jung(U'ㅏ'), K::jamo(U'ㄴ'), K::cho(U'ㄴ'), K::jung(U'ㅏ')}, U"가ㄴ나", U"ㄴ", true},
      // A final without a syllable is held alone and ends as a stray.
      {{K::jong(U'ㄴ'), K::cho(U'ㄱ'), K::jung(U'ㅏ')}, U"ㄴ가", U"ㄴ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8(c.text));
    expectResult(HangulComposer::composeRoles(c.keys), c.text, c.strays, c.broken);
  }
}

TEST(HangulComposer, EmptyAndSingleResults) {
  const Result empty = HangulComposer::compose(std::span<const char32_t>());
  EXPECT_TRUE(empty.units.empty());
  EXPECT_EQ(empty.text(), "");
  EXPECT_FALSE(empty.endsWithPendingConsonant());
  EXPECT_FALSE(empty.isBroken());
  EXPECT_TRUE(empty.isClean());
  const auto viaLayout = HangulComposer::compose("", *DubeolsikLayout::shared());
  ASSERT_TRUE(viaLayout);
  EXPECT_TRUE(viaLayout->units.empty());

  const char32_t consonant[] = {U'ㄱ'};
  const Result one = HangulComposer::compose(consonant);
  EXPECT_TRUE(one.endsWithPendingConsonant());
  EXPECT_FALSE(one.isBroken());
  EXPECT_FALSE(one.isClean());
}

TEST(HangulComposer, KeysOutsideTheLayoutGiveNone) {
  EXPECT_FALSE(HangulComposer::compose("gks1", *DubeolsikLayout::shared()));
  EXPECT_FALSE(HangulComposer::compose("gk s", *DubeolsikLayout::shared()));
  EXPECT_FALSE(HangulComposer::compose("한", *DubeolsikLayout::shared()));
  EXPECT_FALSE(HangulComposer::compose("mfH", *Sebeolsik390Layout::shared()));  // H is a literal there
  EXPECT_FALSE(HangulComposer::compose("mfB", *SebeolsikFinalLayout::shared()));
  EXPECT_FALSE(HangulComposer::compose("\r\n", *DubeolsikLayout::shared()));
}

TEST(HangulComposer, ForeignLettersFromAPlainKeyStayStrays) {
  // No layout of ours delivers these, but a syllable must never be formed
  // from letters the tables cannot place.
  const char32_t compoundInitial[] = {U'ㄳ', U'ㅏ'};
  const Result r = HangulComposer::compose(compoundInitial);
  EXPECT_EQ(r.text(), utf8(U"ㄳㅏ"));
  EXPECT_TRUE(r.isBroken());
  const char32_t latin[] = {U'x', U'ㅏ', U'ㄴ'};
  const Result r2 = HangulComposer::compose(latin);
  EXPECT_EQ(r2.strayJamo().size(), 3u);
}

namespace {

// A layout whose "a" is a plain letter and whose other keys carry roles.
class MixedLayout final : public KoreanLayout {
 public:
  std::optional<HangulKey> key(std::string_view c) const override {
    if (c == "a") return HangulKey::jamo(U'ㄱ');
    if (c == "b") return HangulKey::jung(U'ㅏ');
    if (c == "c") return HangulKey::jamo(U'ㅏ');
    if (c == "k") return HangulKey::cho(U'ㄱ');
    return std::nullopt;
  }
  bool capitalMeansEnglish() const override { return false; }
  std::string_view inputSourceID() const override { return "mixed"; }
  std::string_view typeName() const override { return "MixedLayout"; }
};

}  // namespace

TEST(HangulComposer, OneRoleKeySendsTheWholeListToTheThreeSetAutomaton) {
  const MixedLayout layout;
  struct Case {
    const char* keys;
    std::u32string text;
    std::u32string strays;
  };
  const Case cases[] = {
      {"ac", U"가", U""},        // plain letters only: the two-set automaton
      {"ab", U"ㄱㅏ", U"ㄱㅏ"},  // a plain letter among role keys is a stray
      {"kba", U"가ㄱ", U"ㄱ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const auto r = HangulComposer::compose(c.keys, layout);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text(), utf8(c.text));
    const auto strays = r->strayJamo();
    EXPECT_EQ(std::u32string(strays.begin(), strays.end()), c.strays);
    const auto clean = HangulComposer::composeClean(c.keys, layout, 4);
    EXPECT_EQ(clean.has_value(), c.strays.empty());
    // A layout without a table of one-byte keys is asked key by key.
    EXPECT_EQ(HangulComposer::composeText(c.keys, layout), utf8(c.text));
    EXPECT_EQ(HangulComposer::composeUnbrokenText(c.keys, layout).has_value(), !r->isBroken());
  }
}
