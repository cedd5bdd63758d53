/*
 * Tests the three built-in Korean layouts and the catalog that maps input source IDs to them. Each
 * layout turns a one-character key string into a HangulKey. On Dubeolsik that key is a bare jamo;
 * on the three-set layouts it is tagged as initial, vowel or final, and some of their keys give a
 * literal string instead. HangulComposer turns a whole key string into syllables. The catalog
 * builds ordered layout lists from source IDs or from the enabled sources, which it asks anew on
 * each call.
 */
#include <gtest/gtest.h>

#include "PommelboxCore/Typo/EnabledSourceListing.h"
#include "PommelboxCore/Typo/HangulComposer.h"
#include "PommelboxCore/Typo/KoreanLayout.h"
#include "PommelboxCore/Typo/KoreanLayoutCatalog.h"
#include "PommelboxCore/PommelIMEBridge.h"
#include "Support/HangulTyping.h"

using namespace pommelbox;
using K = HangulKey;

namespace {

// Returns a marker text when composition fails, so a failing EXPECT_EQ prints it beside the
// expected word instead of dereferencing an empty optional.
std::string composed(std::string_view keys, const KoreanLayout& layout) {
  auto r = HangulComposer::compose(keys, layout);
  return r ? r->text() : "<none>";
}

}  // namespace

TEST(KoreanLayout, DubeolsikKeys) {
  const auto& d = *DubeolsikLayout::shared();
  EXPECT_EQ(d.key("Q"), K::jamo(U'ㅃ'));
  EXPECT_EQ(d.key("q"), K::jamo(U'ㅂ'));
  EXPECT_EQ(d.key("A"), K::jamo(U'ㅁ'));  // capitals without a shifted jamo type the plain one
  EXPECT_EQ(d.key("O"), K::jamo(U'ㅒ'));
  EXPECT_EQ(d.key("m"), K::jamo(U'ㅡ'));
  // Only a single ASCII letter maps. Digits, punctuation, Hangul text, the empty string, two keys
  // at once and a non-ASCII letter all give no key.
  for (const char* none : {"1", ";", "한", "ㄱ", "", "qq", "é"}) EXPECT_FALSE(d.key(none)) << none;
  EXPECT_FALSE(d.literal("Q"));
  EXPECT_TRUE(d.capitalMeansEnglish());
  EXPECT_EQ(d.inputSourceID(), "com.apple.inputmethod.Korean.2SetKorean");
  // These capitals have their own shifted jamo (Q gives ㅃ and O gives ㅒ above); A and Y, which
  // type their plain jamo, do not count.
  for (const char* shift : {"Q", "W", "E", "R", "T", "O", "P"}) EXPECT_TRUE(DubeolsikLayout::isKoreanShiftKey(shift));
  for (const char* plain : {"q", "A", "Y", "1"}) EXPECT_FALSE(DubeolsikLayout::isKoreanShiftKey(plain));
}

TEST(KoreanLayout, Sebeolsik390Keys) {
  const auto& s = *Sebeolsik390Layout::shared();
  EXPECT_EQ(s.key("R"), K::jung(U'ㅒ'));
  EXPECT_EQ(s.key("r"), K::jung(U'ㅐ'));
  EXPECT_EQ(s.key(";"), K::cho(U'ㅂ'));
  EXPECT_EQ(s.key("'"), K::cho(U'ㅌ'));
  EXPECT_EQ(s.key("!"), K::jong(U'ㅈ'));
  EXPECT_EQ(s.key("V"), K::jong(U'ㅀ'));
  // H has no key on 390 but types an apostrophe as a literal, while a comma has neither.
  EXPECT_FALSE(s.key("H"));
  EXPECT_EQ(s.literal("H"), "'");
  EXPECT_FALSE(s.key(","));
  EXPECT_FALSE(s.literal(","));
  EXPECT_EQ(s.literal("`"), "\u20A9");
  EXPECT_FALSE(s.literal("k"));
  EXPECT_FALSE(s.capitalMeansEnglish());
  EXPECT_EQ(s.inputSourceID(), "com.apple.inputmethod.Korean.390Sebulshik");
}

TEST(KoreanLayout, SebeolsikFinalKeys) {
  const auto& s = *SebeolsikFinalLayout::shared();
  EXPECT_EQ(s.key("G"), K::jung(U'ㅒ'));
  EXPECT_EQ(s.key("R"), K::jong(U'ㅀ'));
  EXPECT_EQ(s.key("@"), K::jong(U'ㄺ'));
  EXPECT_EQ(s.literal("|"), "\uFFE6");
  EXPECT_EQ(s.literal("~"), "\u203B");
  EXPECT_EQ(s.literal("\""), "\u00B7");
  EXPECT_FALSE(s.key("|"));
  EXPECT_EQ(s.inputSourceID(), "com.apple.inputmethod.Korean.3SetKorean");
}

TEST(KoreanLayout, TableSizesAndNoCharacterInBothTables) {
  struct Expect {
    KoreanLayoutRef layout;
    int keys;
    int literals;
  };
  for (const Expect& e : {Expect{DubeolsikLayout::shared(), 52, 0}, Expect{Sebeolsik390Layout::shared(), 52, 17},
                          Expect{SebeolsikFinalLayout::shared(), 58, 33}}) {
    SCOPED_TRACE(std::string(e.layout->typeName()));
    int keys = 0, literals = 0;
    // Every ASCII byte is probed. A byte may be a key or a literal but never both, and the counts
    // pin each table's size so an added or lost entry shows.
    for (int c = 0; c < 128; ++c) {
      const std::string ch(1, static_cast<char>(c));
      const bool key = e.layout->key(ch).has_value();
      const bool literal = e.layout->literal(ch).has_value();
      EXPECT_FALSE(key && literal) << ch;
      keys += key;
      literals += literal;
    }
    EXPECT_EQ(keys, e.keys);  // Dubeolsik: 26 letters, both cases
    EXPECT_EQ(literals, e.literals);
  }
}

// Real words typed key by key on each layout compose back to the words.
TEST(KoreanLayout, RealWordsComposeOnEveryLayout) {
  using testing_support::LayoutKind;
  const std::pair<LayoutKind, KoreanLayoutRef> layouts[] = {
      {LayoutKind::dubeolsik, DubeolsikLayout::shared()},
      {LayoutKind::sebeolsik390, Sebeolsik390Layout::shared()},
      {LayoutKind::sebeolsikFinal, SebeolsikFinalLayout::shared()},
  };
  // The words cover doubled initials, compound vowels and many compound finals, each typed through
  // the shared typing helper for every layout.
  const char* words[] = {"안녕하세요", "한글", "닭갈비", "앉아서", "읽었다", "괜찮아요", "뭐했어", "의자",
                         "까치", "빨리", "쓰레기", "짜장면", "넋", "값", "밟다", "외국어", "훨씬", "얘기", "예쁘다",
                         "흙", "삶", "핥다", "읊다", "않는", "없었어"};
  for (const auto& [kind, layout] : layouts) {
    for (const char* word : words) {
      const std::string keys = testing_support::typeHangul(word, kind);
      EXPECT_EQ(composed(keys, *layout), word) << layout->typeName() << " keys " << keys;
    }
  }
  // Examples worked out by hand.
  EXPECT_EQ(composed("dkssud", *DubeolsikLayout::shared()), "안녕");
  EXPECT_EQ(composed("gksrmf", *DubeolsikLayout::shared()), "한글");
  EXPECT_EQ(composed("mfskgw", *Sebeolsik390Layout::shared()), "한글");
  // On 390 a compound final comes either from one shifted key or, as in the next case, from two
  // finals merged.
  EXPECT_EQ(composed("ufD", *Sebeolsik390Layout::shared()), "닭");
  EXPECT_EQ(composed("ufwx", *Sebeolsik390Layout::shared()), "닭");  // two finals merge
  EXPECT_EQ(composed("uf@", *SebeolsikFinalLayout::shared()), "닭");
  EXPECT_EQ(composed("htV", *SebeolsikFinalLayout::shared()), "넋");
  EXPECT_EQ(composed("jdV", *Sebeolsik390Layout::shared()), "잃");
}

TEST(KoreanLayoutCatalog, LayoutsForSourceIDs) {
  // Duplicated and unknown IDs are dropped and the first-seen order is kept, so these four IDs
  // give two layouts with the final three-set one first.
  const auto list = KoreanLayoutCatalog::layouts({std::string(KoreanLayoutCatalog::sebeolsikFinalID),
                                                  std::string(KoreanLayoutCatalog::dubeolsikID),
                                                  std::string(KoreanLayoutCatalog::sebeolsikFinalID),
                                                  "com.apple.keylayout.ABC"});
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->typeName(), "SebeolsikFinalLayout");
  EXPECT_EQ(list[1]->typeName(), "DubeolsikLayout");

  // This program's own input source maps to no layout, and so does the absence of a source.
  EXPECT_FALSE(KoreanLayoutCatalog::layout(std::string(PommelIMEBridge::inputSourceID)));
  EXPECT_FALSE(KoreanLayoutCatalog::layout(std::nullopt));
  auto one = KoreanLayoutCatalog::layout(std::string(KoreanLayoutCatalog::sebeolsik390ID));
  ASSERT_TRUE(one);
  EXPECT_EQ((*one)->typeName(), "Sebeolsik390Layout");
}

TEST(KoreanLayoutCatalog, EnabledLayoutsAreAskedAfreshEachTime) {
  std::vector<std::string> enabled{"com.apple.keylayout.ABC", std::string(KoreanLayoutCatalog::sebeolsik390ID)};
  // The callback reads the vector by reference, so adding an ID after the first call shows whether
  // the catalog asks again instead of keeping its first answer.
  EnabledSourcesFromCallback sources([&] { return enabled; });
  auto first = KoreanLayoutCatalog::enabledLayouts(sources);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0]->typeName(), "Sebeolsik390Layout");
  enabled.push_back(std::string(KoreanLayoutCatalog::dubeolsikID));
  EXPECT_EQ(KoreanLayoutCatalog::enabledLayouts(sources).size(), 2u);
}
