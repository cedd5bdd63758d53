/*
 * Tests the three Korean keyboard layouts and the catalogue that maps input-source IDs to them.
 * Each layout turns one typed character into either a Hangul key or a literal string, and never
 * both. The key can be a position-free jamo on Dubeolsik, or an initial, medial or final on the
 * two Sebeolsik layouts. The exhaustive test checks every ASCII character against hand-written
 * tables, so any change to a layout's table must be mirrored there. Composition tests feed key
 * strings through HangulComposer. Catalogue tests show that layouts follow the order of the given
 * or enabled source IDs, skipping non-Korean and repeated IDs, and are re-read on every call.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/InputSources/InputSourceRegistry.h"
#include "Platform/InputSources/InputSourceRegistryControl.h"
#include "PommelboxCore/Hangul/HangulComposer.h"
#include "PommelboxCore/Hangul/KoreanLayout.h"
#include "PommelboxCore/Hangul/KoreanLayoutCatalog.h"
#include "PommelboxCore/IMEBridge/PommelIMEBridge.h"
#include "PommelboxCore/InputSources/EnabledSourceListing.h"
#include "PommelboxCore/InputSources/InputSourceCatalog.h"
#include "Support/HangulTyping.h"

using namespace pommelbox;
using K = HangulKey;

namespace {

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
  // Digits, punctuation, Hangul already composed or as a lone jamo, the empty string,
  // two-character input and non-ASCII letters all give no key; streaming `none` names the failing
  // input.
  for (const char* none : {"1", ";", "한", "ㄱ", "", "qq", "é"}) EXPECT_FALSE(d.key(none)) << none;
  // Dubeolsik has no literal keys at all, so even a shifted letter is never a literal.
  EXPECT_FALSE(d.literal("Q"));
  EXPECT_TRUE(d.capitalMeansEnglish());
  EXPECT_EQ(d.inputSourceID(), "com.apple.inputmethod.Korean.2SetKorean");
  // True exactly for the seven capitals that have their own row in the Dubeolsik table; "A" types
  // the same ㅁ as "a", so it is not a shift key.
  for (const char* shift : {"Q", "W", "E", "R", "T", "O", "P"}) EXPECT_TRUE(DubeolsikLayout::isKoreanShiftKey(shift));
  for (const char* plain : {"q", "A", "Y", "1"}) EXPECT_FALSE(DubeolsikLayout::isKoreanShiftKey(plain));
}

// Sebeolsik keys carry their position: "r" and "R" are medials, ";" and "'" are initials, "!" and
// "V" are finals.
TEST(KoreanLayout, Sebeolsik390Keys) {
  const auto& s = *Sebeolsik390Layout::shared();
  EXPECT_EQ(s.key("R"), K::jung(U'ㅒ'));
  EXPECT_EQ(s.key("r"), K::jung(U'ㅐ'));
  EXPECT_EQ(s.key(";"), K::cho(U'ㅂ'));
  EXPECT_EQ(s.key("'"), K::cho(U'ㅌ'));
  EXPECT_EQ(s.key("!"), K::jong(U'ㅈ'));
  EXPECT_EQ(s.key("V"), K::jong(U'ㅀ'));
  // "H" has no Hangul meaning but types a literal, while "," is neither and is passed on
  // untouched.
  EXPECT_FALSE(s.key("H"));
  EXPECT_EQ(s.literal("H"), "'");
  EXPECT_FALSE(s.key(","));
  EXPECT_FALSE(s.literal(","));
  EXPECT_EQ(s.literal("`"), "\u20A9");
  EXPECT_FALSE(s.literal("k"));
  // Unlike Dubeolsik, a capital here has its own meaning rather than falling back to the
  // lower-case key.
  EXPECT_FALSE(s.capitalMeansEnglish());
  EXPECT_EQ(s.inputSourceID(), "com.apple.inputmethod.Korean.390Sebulshik");
}

// Differs from 390: ㅒ moves from "R" to "G", "R" becomes the final ㅀ, and "@" gives ㄺ directly.
TEST(KoreanLayout, SebeolsikFinalKeys) {
  const auto& s = *SebeolsikFinalLayout::shared();
  EXPECT_EQ(s.key("G"), K::jung(U'ㅒ'));
  EXPECT_EQ(s.key("R"), K::jong(U'ㅀ'));
  EXPECT_EQ(s.key("@"), K::jong(U'ㄺ'));
  EXPECT_EQ(s.literal("|"), "\uFFE6");
  EXPECT_EQ(s.literal("~"), "\u203B");
  EXPECT_EQ(s.literal("\""), "\u00B7");
  // A character with a literal has no key, which keeps the two lookups exclusive.
  EXPECT_FALSE(s.key("|"));
  EXPECT_EQ(s.inputSourceID(), "com.apple.inputmethod.Korean.3SetKorean");
}

namespace {

// One expected row: a typed character and the Hangul key it must give.
struct KeyRow {
  const char* key;
  HangulKey meaning;
};
// One expected row: a typed character and the text it must insert instead of Hangul.
struct LiteralRow {
  const char* key;
  const char* literal;
};

// Every key of every layout, as the layouts are designed (lower case, then
// the shifted keys; punctuation as typed).
const KeyRow dubeolsikKeys[] = {
    {"q", K::jamo(U'ㅂ')}, {"w", K::jamo(U'ㅈ')}, {"e", K::jamo(U'ㄷ')}, {"r", K::jamo(U'ㄱ')}, {"t", K::jamo(U'ㅅ')},
    {"y", K::jamo(U'ㅛ')}, {"u", K::jamo(U'ㅕ')}, {"i", K::jamo(U'ㅑ')}, {"o", K::jamo(U'ㅐ')}, {"p", K::jamo(U'ㅔ')},
    {"a", K::jamo(U'ㅁ')}, {"s", K::jamo(U'ㄴ')}, {"d", K::jamo(U'ㅇ')}, {"f", K::jamo(U'ㄹ')}, {"g", K::jamo(U'ㅎ')},
    {"h", K::jamo(U'ㅗ')}, {"j", K::jamo(U'ㅓ')}, {"k", K::jamo(U'ㅏ')}, {"l", K::jamo(U'ㅣ')}, {"z", K::jamo(U'ㅋ')},
    {"x", K::jamo(U'ㅌ')}, {"c", K::jamo(U'ㅊ')}, {"v", K::jamo(U'ㅍ')}, {"b", K::jamo(U'ㅠ')}, {"n", K::jamo(U'ㅜ')},
    {"m", K::jamo(U'ㅡ')}, {"Q", K::jamo(U'ㅃ')}, {"W", K::jamo(U'ㅉ')}, {"E", K::jamo(U'ㄸ')}, {"R", K::jamo(U'ㄲ')},
    {"T", K::jamo(U'ㅆ')}, {"O", K::jamo(U'ㅒ')}, {"P", K::jamo(U'ㅖ')},
};
// 52 rows; some medials sit on two keys ("v" and "/" both give ㅗ, "b" and "9" both give ㅜ).
const KeyRow sebeolsik390Keys[] = {
    {"k", K::cho(U'ㄱ')},  {"h", K::cho(U'ㄴ')},  {"u", K::cho(U'ㄷ')},  {"y", K::cho(U'ㄹ')},  {"i", K::cho(U'ㅁ')},
    {";", K::cho(U'ㅂ')},  {"n", K::cho(U'ㅅ')},  {"j", K::cho(U'ㅇ')},  {"l", K::cho(U'ㅈ')},  {"o", K::cho(U'ㅊ')},
    {"0", K::cho(U'ㅋ')},  {"'", K::cho(U'ㅌ')},  {"p", K::cho(U'ㅍ')},  {"m", K::cho(U'ㅎ')},  {"f", K::jung(U'ㅏ')},
    {"r", K::jung(U'ㅐ')}, {"6", K::jung(U'ㅑ')}, {"R", K::jung(U'ㅒ')}, {"t", K::jung(U'ㅓ')}, {"c", K::jung(U'ㅔ')},
    {"e", K::jung(U'ㅕ')}, {"7", K::jung(U'ㅖ')}, {"v", K::jung(U'ㅗ')}, {"/", K::jung(U'ㅗ')}, {"4", K::jung(U'ㅛ')},
    {"b", K::jung(U'ㅜ')}, {"9", K::jung(U'ㅜ')}, {"5", K::jung(U'ㅠ')}, {"g", K::jung(U'ㅡ')}, {"8", K::jung(U'ㅢ')},
    {"d", K::jung(U'ㅣ')}, {"x", K::jong(U'ㄱ')}, {"F", K::jong(U'ㄲ')}, {"s", K::jong(U'ㄴ')}, {"S", K::jong(U'ㄶ')},
    {"A", K::jong(U'ㄷ')}, {"w", K::jong(U'ㄹ')}, {"D", K::jong(U'ㄺ')}, {"C", K::jong(U'ㄻ')}, {"V", K::jong(U'ㅀ')},
    {"z", K::jong(U'ㅁ')}, {"3", K::jong(U'ㅂ')}, {"X", K::jong(U'ㅄ')}, {"q", K::jong(U'ㅅ')}, {"2", K::jong(U'ㅆ')},
    {"a", K::jong(U'ㅇ')}, {"!", K::jong(U'ㅈ')}, {"Z", K::jong(U'ㅊ')}, {"E", K::jong(U'ㅋ')}, {"W", K::jong(U'ㅌ')},
    {"Q", K::jong(U'ㅍ')}, {"1", K::jong(U'ㅎ')},
};
// 58 rows; the six extra rows over 390 are compound finals such as ㄳ, ㄵ, ㄼ, ㄽ, ㄾ and ㄿ.
const KeyRow sebeolsikFinalKeys[] = {
    {"k", K::cho(U'ㄱ')},  {"h", K::cho(U'ㄴ')},  {"u", K::cho(U'ㄷ')},  {"y", K::cho(U'ㄹ')},  {"i", K::cho(U'ㅁ')},
    {";", K::cho(U'ㅂ')},  {"n", K::cho(U'ㅅ')},  {"j", K::cho(U'ㅇ')},  {"l", K::cho(U'ㅈ')},  {"o", K::cho(U'ㅊ')},
    {"0", K::cho(U'ㅋ')},  {"'", K::cho(U'ㅌ')},  {"p", K::cho(U'ㅍ')},  {"m", K::cho(U'ㅎ')},  {"f", K::jung(U'ㅏ')},
    {"r", K::jung(U'ㅐ')}, {"6", K::jung(U'ㅑ')}, {"G", K::jung(U'ㅒ')}, {"t", K::jung(U'ㅓ')}, {"c", K::jung(U'ㅔ')},
    {"e", K::jung(U'ㅕ')}, {"7", K::jung(U'ㅖ')}, {"v", K::jung(U'ㅗ')}, {"/", K::jung(U'ㅗ')}, {"4", K::jung(U'ㅛ')},
    {"b", K::jung(U'ㅜ')}, {"9", K::jung(U'ㅜ')}, {"5", K::jung(U'ㅠ')}, {"g", K::jung(U'ㅡ')}, {"8", K::jung(U'ㅢ')},
    {"d", K::jung(U'ㅣ')}, {"x", K::jong(U'ㄱ')}, {"!", K::jong(U'ㄲ')}, {"V", K::jong(U'ㄳ')}, {"s", K::jong(U'ㄴ')},
    {"E", K::jong(U'ㄵ')}, {"S", K::jong(U'ㄶ')}, {"A", K::jong(U'ㄷ')}, {"w", K::jong(U'ㄹ')}, {"@", K::jong(U'ㄺ')},
    {"F", K::jong(U'ㄻ')}, {"D", K::jong(U'ㄼ')}, {"T", K::jong(U'ㄽ')}, {"%", K::jong(U'ㄾ')}, {"$", K::jong(U'ㄿ')},
    {"R", K::jong(U'ㅀ')}, {"z", K::jong(U'ㅁ')}, {"3", K::jong(U'ㅂ')}, {"X", K::jong(U'ㅄ')}, {"q", K::jong(U'ㅅ')},
    {"2", K::jong(U'ㅆ')}, {"a", K::jong(U'ㅇ')}, {"#", K::jong(U'ㅈ')}, {"Z", K::jong(U'ㅊ')}, {"C", K::jong(U'ㅋ')},
    {"W", K::jong(U'ㅌ')}, {"Q", K::jong(U'ㅍ')}, {"1", K::jong(U'ㅎ')},
};
// 17 shifted or punctuation keys of 390 that insert text rather than jamo.
const LiteralRow sebeolsik390Literals[] = {
    {"H", "'"}, {"J", "4"}, {"G", "/"}, {"K", "5"}, {"B", "!"},      {"N", "0"}, {"Y", "<"}, {"M", "1"}, {"T", ";"},
    {"<", "2"}, {"P", ">"}, {">", "3"}, {"O", "9"}, {"`", "\u20A9"}, {"U", "7"}, {"I", "8"}, {"L", "6"},
};
// 33 literal rows, covering shifted letters and most punctuation of the final layout.
const LiteralRow sebeolsikFinalLiterals[] = {
    {"H", "0"}, {"^", "="},       {"B", "?"},      {"(", "'"},  {"Y", "5"}, {"&", "\u201C"}, {"O", "8"},
    {"_", ";"}, {"U", "6"},       {"*", "\u201D"}, {"I", "7"},  {")", "~"}, {"P", "9"},      {"}", "/"},
    {"L", "3"}, {"{", "%"},       {"J", "1"},      {":", "4"},  {"K", "2"}, {"|", "\uFFE6"}, {"N", "-"},
    {"<", ","}, {"M", "\""},      {"?", "!"},      {"=", ">"},  {">", "."}, {"-", ")"},      {"~", "\u203B"},
    {"]", "<"}, {"\"", "\u00B7"}, {"[", "("},      {"\\", ":"}, {"`", "*"},
};

// Linear search where the first row with an equal key wins; returns nullopt when no row matches,
// which is the expected result for most characters.
template <std::size_t N>
std::optional<HangulKey> lookup(const KeyRow (&rows)[N], const std::string& c) {
  for (const KeyRow& r : rows) {
    if (c == r.key) return r.meaning;
  }
  return std::nullopt;
}

// Same search over literal rows, copying the matched text into a std::string so it compares with
// the layout's result.
template <std::size_t N>
std::optional<std::string> lookup(const LiteralRow (&rows)[N], const std::string& c) {
  for (const LiteralRow& r : rows) {
    if (c == r.key) return std::string(r.literal);
  }
  return std::nullopt;
}

}  // namespace

// Every one-byte character, and a few others, against the full tables: a
// wrong, missing or extra key anywhere fails here.
TEST(KoreanLayout, EveryKeyAndLiteralOfEveryLayout) {
  // Pinning the table sizes makes an accidentally dropped or duplicated row fail to compile
  // instead of silently shrinking what is checked.
  static_assert(std::size(dubeolsikKeys) == 33);
  static_assert(std::size(sebeolsik390Keys) == 52 && std::size(sebeolsik390Literals) == 17);
  static_assert(std::size(sebeolsikFinalKeys) == 58 && std::size(sebeolsikFinalLiterals) == 33);
  std::vector<std::string> characters;
  // All 128 one-byte ASCII strings, including NUL and other control characters, each as a
  // one-character std::string.
  for (int c = 0; c < 128; ++c) characters.emplace_back(1, static_cast<char>(c));
  // Inputs that must map to nothing in every layout: empty, two letters, CRLF, an accented letter,
  // Hangul, a literal output fed back as input, and a full-width letter.
  for (const char* other : {"", "qq", "\r\n", "é", "ㄱ", "한", "\u20A9", "Ｑ"}) characters.emplace_back(other);

  // Pairs a layout under test with the expected key and literal functions derived from the tables
  // above.
  struct Layout {
    KoreanLayoutRef layout;
    std::function<std::optional<HangulKey>(const std::string&)> key;
    std::function<std::optional<std::string>(const std::string&)> literal;
  };
  const Layout layouts[] = {
      {DubeolsikLayout::shared(),
       [](const std::string& c) {
         // Capitals without a shifted jamo type the jamo of their lower-case key.
         if (auto k = lookup(dubeolsikKeys, c)) return k;
         // Capitals missing from the table fall back to their lower-case row: "A" becomes "a",
         // giving ㅁ, while "Q" is found directly as ㅃ.
         if (c.size() == 1 && c[0] >= 'A' && c[0] <= 'Z') {
           return lookup(dubeolsikKeys, std::string(1, static_cast<char>(c[0] - 'A' + 'a')));
         }
         return std::optional<HangulKey>{};
       },
       [](const std::string&) { return std::optional<std::string>{}; }},
      {Sebeolsik390Layout::shared(), [](const std::string& c) { return lookup(sebeolsik390Keys, c); },
       [](const std::string& c) { return lookup(sebeolsik390Literals, c); }},
      {SebeolsikFinalLayout::shared(), [](const std::string& c) { return lookup(sebeolsikFinalKeys, c); },
       [](const std::string& c) { return lookup(sebeolsikFinalLiterals, c); }},
  };
  for (const Layout& l : layouts) {
    // Names the layout in every failure message raised inside the loop.
    SCOPED_TRACE(std::string(l.layout->typeName()));
    int keys = 0;
    for (const std::string& c : characters) {
      EXPECT_EQ(l.layout->key(c), l.key(c)) << "key " << c;
      EXPECT_EQ(l.layout->literal(c), l.literal(c)) << "literal " << c;
      // No character may be both a key and a literal on any layout.
      EXPECT_FALSE(l.layout->key(c) && l.layout->literal(c)) << c;
      // Dubeolsik counts 52 keys because its 33 rows are joined by 19 capitals that fall back to
      // lower case; 390 matches its 52 rows and the final layout its 58 rows.
      keys += l.layout->key(c).has_value();
    }
    // The layouts' own counts: 26 letters in both cases on Dubeolsik.
    EXPECT_EQ(keys, l.layout->typeName() == "SebeolsikFinalLayout" ? 58 : 52);
  }
}

// Real words typed key by key on each layout compose back to the words.
TEST(KoreanLayout, RealWordsComposeOnEveryLayout) {
  using testing_support::LayoutKind;
  // Each layout is paired with the LayoutKind that tells typeHangul which key strings to produce
  // for it.
  const std::pair<LayoutKind, KoreanLayoutRef> layouts[] = {
      {LayoutKind::dubeolsik, DubeolsikLayout::shared()},
      {LayoutKind::sebeolsik390, Sebeolsik390Layout::shared()},
      {LayoutKind::sebeolsikFinal, SebeolsikFinalLayout::shared()},
  };
  // The words cover double initials, compound vowels and compound finals, including finals
  // followed by a vowel that must move to the next syllable.
  const char* words[] = {"안녕하세요", "한글",   "닭갈비", "앉아서", "읽었다", "괜찮아요", "뭐했어", "의자", "까치",
                         "빨리",       "쓰레기", "짜장면", "넋",     "값",     "밟다",     "외국어", "훨씬", "얘기",
                         "예쁘다",     "흙",     "삶",     "핥다",   "읊다",   "않는",     "없었어"};
  for (const auto& [kind, layout] : layouts) {
    for (const char* word : words) {
      // The composer must exactly invert the keys that typeHangul produced for this layout.
      const std::string keys = testing_support::typeHangul(word, kind);
      EXPECT_EQ(composed(keys, *layout), word) << layout->typeName() << " keys " << keys;
    }
  }
  // Examples worked out by hand.
  EXPECT_EQ(composed("dkssud", *DubeolsikLayout::shared()), "안녕");
  // Traced: g=ㅎ k=ㅏ s=ㄴ make 한. r=ㄱ cannot join ㄴ, so it starts the next syllable, and m=ㅡ f=ㄹ
  // complete 글.
  EXPECT_EQ(composed("gksrmf", *DubeolsikLayout::shared()), "한글");
  // Each Sebeolsik key fixes its own position: m=initial ㅎ, f=ㅏ, s=final ㄴ, then k=initial ㄱ, g=ㅡ,
  // w=final ㄹ.
  EXPECT_EQ(composed("mfskgw", *Sebeolsik390Layout::shared()), "한글");
  // u=initial ㄷ, f=ㅏ, then D=final ㄺ in one stroke; the next line reaches the same syllable with
  // w=ㄹ then x=ㄱ.
  EXPECT_EQ(composed("ufD", *Sebeolsik390Layout::shared()), "닭");
  EXPECT_EQ(composed("ufwx", *Sebeolsik390Layout::shared()), "닭");  // two finals merge
  EXPECT_EQ(composed("uf@", *SebeolsikFinalLayout::shared()), "닭");
  // h=initial ㄴ, t=ㅓ, V=final ㄳ; only the final layout has a ㄳ key.
  EXPECT_EQ(composed("htV", *SebeolsikFinalLayout::shared()), "넋");
  // j=initial ㅇ, d=ㅣ, V=final ㅀ on 390.
  EXPECT_EQ(composed("jdV", *Sebeolsik390Layout::shared()), "잃");
}

// The result follows the input order; the repeated final-layout ID and the non-Korean ABC ID are
// dropped, leaving two layouts.
TEST(KoreanLayoutCatalog, LayoutsForSourceIDs) {
  const auto list = KoreanLayoutCatalog::layouts(
      {std::string(KoreanLayoutCatalog::sebeolsikFinalID), std::string(KoreanLayoutCatalog::dubeolsikID),
       std::string(KoreanLayoutCatalog::sebeolsikFinalID), "com.apple.keylayout.ABC"});
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->typeName(), "SebeolsikFinalLayout");
  EXPECT_EQ(list[1]->typeName(), "DubeolsikLayout");

  // The bridge's own input-source ID is not one of the Korean layouts, and an absent ID gives no
  // layout either.
  EXPECT_FALSE(KoreanLayoutCatalog::layout(std::string(PommelIMEBridge::inputSourceID)));
  EXPECT_FALSE(KoreanLayoutCatalog::layout(std::nullopt));
  auto one = KoreanLayoutCatalog::layout(std::string(KoreanLayoutCatalog::sebeolsik390ID));
  ASSERT_TRUE(one);
  EXPECT_EQ((*one)->typeName(), "Sebeolsik390Layout");
}

TEST(KoreanLayoutCatalog, EnabledLayoutsAreAskedAfreshEachTime) {
  std::vector<std::string> enabled{"com.apple.keylayout.ABC", std::string(KoreanLayoutCatalog::sebeolsik390ID)};
  // The callback captures `enabled` by reference, so later changes to the vector are what the next
  // call sees.
  EnabledSourcesFromCallback sources([&] { return enabled; });
  auto first = KoreanLayoutCatalog::enabledLayouts(sources);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0]->typeName(), "Sebeolsik390Layout");
  // Adding the Dubeolsik ID after the first call raises the count to two, showing the list is not
  // cached.
  enabled.push_back(std::string(KoreanLayoutCatalog::dubeolsikID));
  EXPECT_EQ(KoreanLayoutCatalog::enabledLayouts(sources).size(), 2u);
}

// In the app the enabled sources come from the input-source catalogue, in the
// system's order, as the user enables and disables them.
TEST(KoreanLayoutCatalog, EnabledLayoutsFollowTheSystemsInputSources) {
  using platform::InputSourceRegistry;
  // A manual clock drives the run loop, so the registry never depends on real time.
  platform::ManualClock clock{0};
  platform::RunLoop loop{clock};
  auto registry = std::make_shared<InputSourceRegistry>(loop);
  const std::string threeSet(KoreanLayoutCatalog::sebeolsikFinalID), twoSet(KoreanLayoutCatalog::dubeolsikID);
  controlOf(*registry).installKeyboard("com.apple.keylayout.ABC", "ABC");
  // The Korean sources are installed as input modes with the "ko" language, unlike the plain ABC
  // keyboard.
  controlOf(*registry).installKeyboard(threeSet, "3-Set Korean", InputSourceRegistry::typeKeyboardInputMode, {"ko"});
  controlOf(*registry).installKeyboard(twoSet, "2-Set Korean", InputSourceRegistry::typeKeyboardInputMode, {"ko"});
  const CatalogSourceListing sources(std::make_shared<const InputSourceCatalog>(registry));

  // The listing reports enabled sources in installation order, and the layouts below keep that
  // order.
  EXPECT_EQ(sources.enabledKeyboardSourceIDs(),
            (std::vector<std::string>{"com.apple.keylayout.ABC", threeSet, twoSet}));
  auto layouts = KoreanLayoutCatalog::enabledLayouts(sources);
  ASSERT_EQ(layouts.size(), 2u);
  EXPECT_EQ(layouts[0]->typeName(), "SebeolsikFinalLayout");
  EXPECT_EQ(layouts[1]->typeName(), "DubeolsikLayout");

  // Disabling a source through the registry control is picked up by the very next enabledLayouts
  // call.
  controlOf(*registry).setEnabled(threeSet, false);
  layouts = KoreanLayoutCatalog::enabledLayouts(sources);
  ASSERT_EQ(layouts.size(), 1u);
  EXPECT_EQ(layouts[0]->typeName(), "DubeolsikLayout");
}
