#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "Platform/Foundation/Unicode.h"
#include "PommelboxCore/Hangul/HangulComposer.h"
#include "PommelboxCore/Hangul/KoreanLayoutCatalog.h"
#include "PommelboxCore/Typo/JapaneseLanguage.h"
#include "PommelboxCore/Typo/KoreanLanguage.h"
#include "PommelboxCore/Typo/MappedLanguage.h"
#include "PommelboxCore/Typo/TypoDecider.h"
#include "Support/HangulTyping.h"
#include "WordModelFixture.h"

namespace typo_decider_tests {

using namespace pommelbox;
using typo_test::bothModels;

namespace {

const std::string romaji(JapaneseLanguage::romajiSourceID);
constexpr float floorValue = TypoDecider::standardEnglishScoreFloor;

TypoReading ko(const char* t) { return TypoReading::converted("ko", TypoAction::text(t)); }
TypoReading ru(const char* t) { return TypoReading::converted("ru", TypoAction::text(t)); }
TypoReading jaText(const char* t) { return TypoReading::converted("ja", TypoAction::text(t)); }
TypoReading jaReplay() { return TypoReading::converted("ja", TypoAction::replay(romaji)); }

TypingLanguageList allLanguages() {
  return {std::make_shared<KoreanLanguage>(KoreanLayoutList{DubeolsikLayout::shared(), Sebeolsik390Layout::shared()}),
          std::make_shared<JapaneseLanguage>(romaji, 2),
          MappedLanguages::russian("com.apple.keylayout.Russian", typo_test::spellChecker())};
}

struct Row {
  const char* word;
  TypoReading reading;
  std::optional<std::string> switchTo;
};

void expectRows(const TypoDecider& decider, std::initializer_list<Row> rows) {
  for (const Row& r : rows) {
    SCOPED_TRACE(r.word);
    const auto detailed = decider.decideDetailed(r.word);
    EXPECT_EQ(detailed.reading, r.reading);
    EXPECT_EQ(detailed.switchTo, r.switchTo);
    EXPECT_EQ(decider.decide(r.word), r.reading);
  }
}

const std::string dubeolsikID(KoreanLayoutCatalog::dubeolsikID);

}  // namespace

TEST(TypoDecider, KoreanTypedOnALatinLayout) {
  REQUIRE_WORD_LIST();
  for (const auto& m : bothModels) {
    SCOPED_TRACE(m.name);
    const TypoDecider decider(m.model(), KoreanLayoutList{DubeolsikLayout::shared()}, floorValue);
    expectRows(decider, {
                            {"dkssud", ko("안녕"), dubeolsikID},
                            {"dkssudgktpdy", ko("안녕하세요"), dubeolsikID},
                            {"rkatkgkqslek", ko("감사합니다"), dubeolsikID},
                            {"tkfkdgo", ko("사랑해"), dubeolsikID},
                            {"gksrmfdms", ko("한글은"), dubeolsikID},
                            {"Rkr", ko("깍"), dubeolsikID},
                            {"hello", TypoReading::english(), std::nullopt},  // a known word
                            {"HELLO", TypoReading::english(), std::nullopt},
                            {"qwxz", TypoReading::english(), std::nullopt},    // strays: not Korean
                            {"Dkssud", TypoReading::english(), std::nullopt},  // a capital of English
                            {"123", TypoReading::undecided(), std::nullopt},   // no key on the layout
                            {"r", TypoReading::undecided(), std::nullopt},
                            {"", TypoReading::undecided(), std::nullopt},
                            {"is", TypoReading::english(), std::nullopt},
                        });
  }
}

TEST(TypoDecider, EnglishScoreOverridesOnlyInNaturalCase) {
  REQUIRE_WORD_LIST();
  const auto model = typo_test::plainModel();
  const TypoDecider decider(model, KoreanLayoutList{DubeolsikLayout::shared()}, floorValue);
  // "ancent" is no word but looks English (it scores above the floor); its
  // keys make 뭋둣.
  ASSERT_FALSE(model->isWord("ancent"));
  ASSERT_GE(*model->score("ancent"), floorValue);
  EXPECT_EQ(decider.decide("ancent"), TypoReading::english());
  EXPECT_EQ(decider.decide("Ancent"), TypoReading::english());  // capital A: not Korean on Dubeolsik
  // The same letters with a shifted Korean key: unnatural case, stays Korean.
  EXPECT_EQ(decider.decide("ancEnt"), ko("뭋뚯"));
  // At exactly the floor a word is English ("not below").
  TypoDecider atFloor(model, KoreanLayoutList{DubeolsikLayout::shared()}, *model->score("ancent"));
  EXPECT_EQ(atFloor.decide("ancent"), TypoReading::english());
  atFloor.setEnglishScoreFloor(std::nextafter(*model->score("ancent"), 0.0f));
  EXPECT_EQ(atFloor.decide("ancent"), ko("뭋둣"));
}

TEST(TypoDecider, MixedWords) {
  REQUIRE_WORD_LIST();
  for (const auto& m : bothModels) {
    SCOPED_TRACE(m.name);
    const TypoDecider decider(m.model(), allLanguages(), floorValue);
    expectRows(decider, {
                            {"apirk", ko("api가"), dubeolsikID},
                            {"appdmf", ko("app을"), dubeolsikID},
                            {"githubdp", ko("github에"), dubeolsikID},
                            {"iphonedl", ko("iphone이"), dubeolsikID},
                            {"keyboardwo", jaText("keyboardを"), romaji},
                            {"keyboardWo", TypoReading::english(), std::nullopt},
                        });
  }
}

TEST(TypoDecider, JapaneseAndRussianOnALatinLayout) {
  REQUIRE_WORD_LIST();
  for (const auto& m : bothModels) {
    SCOPED_TRACE(m.name);
    const TypoDecider decider(m.model(), allLanguages(), floorValue);
    expectRows(decider, {
                            {"arigatou", jaReplay(), std::nullopt},  // a replay names its own source
                            {"konnichiha", jaReplay(), std::nullopt},
                            {"sushi", TypoReading::english(), std::nullopt},
                            {"ghbdtn", ru("привет"), "com.apple.keylayout.Russian"},
                            {"Ghbdtn", ru("Привет"), "com.apple.keylayout.Russian"},
                            {"rybuf", ru("книга"), "com.apple.keylayout.Russian"},
                            {"lheu", ru("друг"), "com.apple.keylayout.Russian"},
                            {"ljv", ru("дом"), "com.apple.keylayout.Russian"},
                            {"dkssud", ko("안녕"), dubeolsikID},  // Korean comes first
                        });
  }
}

// A language the decider knows only through the hooks of TypingLanguage.
class HookedLanguage final : public TypingLanguage {
 public:
  std::string_view id() const override { return "xx"; }
  bool canRead(std::string_view) const override { return true; }
  LanguageReading read(std::string_view) const override { return LanguageReading::notCovered(); }
  std::span<const KoreanLayoutRef> particleLayouts() const override { return layouts_; }
  bool takesRomajiParticles() const override { return true; }
  std::optional<std::string> sourceAfterText(std::string_view word) const override {
    if (word.starts_with("api")) return std::nullopt;  // a layout then names the source
    return "src.xx";
  }

 private:
  KoreanLayoutList layouts_{DubeolsikLayout::shared()};
};

TEST(TypoDecider, LanguagesTakePartThroughTheirHooks) {
  REQUIRE_WORD_LIST();
  const TypoDecider decider(typo_test::plainModel(), TypingLanguageList{std::make_shared<HookedLanguage>()},
                            floorValue);
  expectRows(decider, {
                          {"apirk", TypoReading::converted("xx", TypoAction::text("api가")), dubeolsikID},
                          {"bookdms", TypoReading::converted("xx", TypoAction::text("book은")), "src.xx"},
                          {"keyboardwo", TypoReading::converted("xx", TypoAction::text("keyboardを")), "src.xx"},
                          {"dkssud", TypoReading::undecided(), std::nullopt},
                      });
}

TEST(TypoDecider, WithoutLanguages) {
  REQUIRE_WORD_LIST();
  const TypoDecider decider(typo_test::plainModel(), TypingLanguageList{}, floorValue);
  EXPECT_EQ(decider.decide("dkssud"), TypoReading::undecided());
  EXPECT_EQ(decider.decide("hello"), TypoReading::english());
  EXPECT_FALSE(decider.canRead("a"));
}

TEST(TypoDecider, SplitEnglishAndKorean) {
  REQUIRE_WORD_LIST();
  const auto& dubeolsik = *DubeolsikLayout::shared();
  for (const auto& m : bothModels) {
    SCOPED_TRACE(m.name);
    const TypoDecider decider(m.model(), KoreanLayoutList{DubeolsikLayout::shared()}, floorValue);
    using Split = TypoDecider::Split;
    EXPECT_EQ(decider.splitEnglishAndKorean("aidms", dubeolsik), (Split{"ai", "은"}));
    EXPECT_EQ(decider.decide("aidms"), ko("먀은"));  // the whole word already reads as Korean
    EXPECT_EQ(decider.splitEnglishAndKorean("apirk", dubeolsik), (Split{"api", "가"}));
    EXPECT_FALSE(decider.splitEnglishAndKorean("apidmsdy", dubeolsik));  // 은요 is no particle
    EXPECT_FALSE(decider.splitEnglishAndKorean("rk", dubeolsik));
    EXPECT_FALSE(decider.splitEnglishAndKorean("hEllodms", dubeolsik));  // unnatural case
    EXPECT_EQ(decider.mixedTypedOnKorean("apirk", dubeolsik), (Split{"api", "가"}));
    EXPECT_FALSE(decider.mixedTypedOnKorean("api1rk", dubeolsik));
  }
}

TEST(TypoDecider, EnglishTypedOnKorean) {
  REQUIRE_WORD_LIST();
  const auto& dubeolsik = *DubeolsikLayout::shared();
  for (const auto& m : bothModels) {
    SCOPED_TRACE(m.name);
    const TypoDecider decider(m.model(), KoreanLayoutList{DubeolsikLayout::shared()}, floorValue);
    EXPECT_TRUE(decider.isEnglishTypedOnKorean("hello", dubeolsik));    // ㅗ디ㅣㅐ
    EXPECT_TRUE(decider.isEnglishTypedOnKorean("dogs", dubeolsik));     // 앻ㄴ: a lone consonant at the end
    EXPECT_FALSE(decider.isEnglishTypedOnKorean("dog", dubeolsik));     // 앻 is clean Hangul
    EXPECT_FALSE(decider.isEnglishTypedOnKorean("is", dubeolsik));      // too short
    EXPECT_FALSE(decider.isEnglishTypedOnKorean("dkssud", dubeolsik));  // no English word
    EXPECT_FALSE(decider.isEnglishTypedOnKorean("hello1", dubeolsik));
    EXPECT_EQ(decider.hangulLength("dkssud", dubeolsik), 2);
    EXPECT_EQ(decider.hangulLength("hello", dubeolsik), 4);
    EXPECT_FALSE(decider.hangulLength("a1", dubeolsik));
  }
}

TEST(TypoDecider, SplitEnglishAndJapanese) {
  REQUIRE_WORD_LIST();
  for (const auto& m : bothModels) {
    SCOPED_TRACE(m.name);
    const TypoDecider decider(m.model(), allLanguages(), floorValue);
    using Split = TypoDecider::Split;
    EXPECT_EQ(decider.splitEnglishAndJapanese("keyboardwo"), (Split{"keyboard", "を"}));
    EXPECT_EQ(decider.splitEnglishAndJapanese("aiwo"), (Split{"ai", "を"}));  // a technical term
    EXPECT_FALSE(decider.splitEnglishAndJapanese("abwo"));                    // ab is a word but no technical term
    EXPECT_FALSE(decider.splitEnglishAndJapanese("ka"));
    EXPECT_FALSE(decider.splitEnglishAndJapanese("keyboardWo"));
    EXPECT_EQ(decider.splitEnglishAndJapanese("bookdesu"), (Split{"book", "です"}));
  }
}

TEST(TypoDecider, NaturalCase) {
  for (const char* yes : {"hello", "Hello", "HELLO", "", "a", "A", "Élan"})
    EXPECT_TRUE(TypoDecider::hasNaturalCase(yes)) << yes;
  for (const char* no : {"hEllo", "HeLLo", "iPhone"}) EXPECT_FALSE(TypoDecider::hasNaturalCase(no)) << no;
}

TEST(KoreanParticles, List) {
  EXPECT_EQ(KoreanParticles::list().size(), 77u);
  for (const char* p : {"은", "에서는", "해주세요", "으로의"}) EXPECT_TRUE(KoreanParticles::isParticle(p)) << p;
  for (const char* p : {"은요", "", "ㄴ"}) EXPECT_FALSE(KoreanParticles::isParticle(p)) << p;
}

namespace {

// The mixed-word splits exactly as designed, one rest at a time, from the
// public checks: the decider's own splits skip work but must agree with them.
bool referenceLooksEnglish(const EnglishModel& english, float floor, const std::string& word,
                           const KoreanLayout& layout) {
  if (!TypoDecider::hasNaturalCase(word)) return false;
  const std::size_t length = platform::unicode::graphemeCount(word);
  if (english.isWord(word)) return length > 2 || english.isTechTerm(word);
  if (length < 4) return false;
  const auto score = english.score(word);
  if (!score || *score < floor) return false;
  const auto composed = HangulComposer::compose(word, layout);
  return !composed || !composed->isClean();
}

bool isASCIILetters(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

std::optional<TypoDecider::Split> referenceKoreanSplit(const TypoDecider& d, const std::string& word,
                                                       const KoreanLayout& layout) {
  const auto chars = platform::unicode::graphemes(word);
  if (chars.size() < 3) return std::nullopt;
  for (std::size_t i = chars.size() - 1; i >= 2; --i) {
    std::string prefix, rest;
    for (std::size_t k = 0; k < chars.size(); ++k) (k < i ? prefix : rest) += chars[k];
    if (!isASCIILetters(prefix) || !referenceLooksEnglish(*d.english(), d.englishScoreFloor(), prefix, layout)) {
      continue;
    }
    const auto composed = HangulComposer::compose(rest, layout);
    if (!composed || !composed->isClean() || !KoreanParticles::isParticle(composed->text())) continue;
    return TypoDecider::Split{prefix, composed->text()};
  }
  return std::nullopt;
}

std::optional<TypoDecider::Split> referenceJapaneseSplit(const TypoDecider& d, const std::string& word) {
  const auto chars = platform::unicode::graphemes(word);
  if (chars.size() < 4) return std::nullopt;
  for (std::size_t i = chars.size() - 1; i >= 2; --i) {
    std::string prefix, rest;
    for (std::size_t k = 0; k < chars.size(); ++k) (k < i ? prefix : rest) += chars[k];
    if (!isASCIILetters(prefix) || !d.english()->isWord(prefix)) continue;
    if (i == 2 && !d.english()->isTechTerm(prefix)) continue;
    if (!std::all_of(rest.begin(), rest.end(), [](char c) { return c >= 'a' && c <= 'z'; })) continue;
    if (auto kana = JapaneseParticles::kana(rest)) return TypoDecider::Split{prefix, *kana};
  }
  return std::nullopt;
}

}  // namespace

TEST(TypoDecider, SplitsAgreeWithTheDesignOnRandomWords) {
  REQUIRE_WORD_LIST();
  using testing_support::LayoutKind;
  const std::pair<KoreanLayoutRef, LayoutKind> layouts[] = {
      {DubeolsikLayout::shared(), LayoutKind::dubeolsik},
      {Sebeolsik390Layout::shared(), LayoutKind::sebeolsik390},
      {SebeolsikFinalLayout::shared(), LayoutKind::sebeolsikFinal}};
  const std::vector<std::string> particles(KoreanParticles::list().begin(), KoreanParticles::list().end());
  const char* prefixes[] = {"api",    "App",   "GITHUB", "ai", "os", "keyboard", "hello",       "aid", "hEllo", "zzxq",
                            "ancent", "rkawk", "book",   "ab", "x",  "",         "caf\xC3\xA9", "a1",  "I"};
  const char* endings[] = {"wo", "desu", "ka", "mashita", "Wo", "rk", "dms", "1", ";", "\r\n", "\xC3\xA9", "ghbdtn"};
  std::mt19937 rng(77);
  std::uniform_int_distribution<int> letter('a', 'z');
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  int splits = 0;
  for (const auto& m : bothModels) {
    SCOPED_TRACE(m.name);
    const TypoDecider decider(m.model(), allLanguages(), floorValue);
    for (int round = 0; round < 1500; ++round) {
      const auto& [layout, kind] = layouts[pick(3)];
      std::string word = prefixes[pick(std::size(prefixes))];
      for (int n = static_cast<int>(pick(4)); n > 0; --n) word.push_back(static_cast<char>(letter(rng)));
      switch (pick(4)) {
        case 0: word += testing_support::typeHangul(particles[pick(particles.size())], kind); break;
        case 1: word += endings[pick(std::size(endings))]; break;
        case 2:
          for (int n = static_cast<int>(pick(30)); n > 0; --n) word.push_back(static_cast<char>(letter(rng)));
          break;
        default: word += testing_support::typeHangul(particles[pick(particles.size())], kind) + endings[pick(5)];
      }
      SCOPED_TRACE(word);
      const auto korean = decider.splitEnglishAndKorean(word, *layout);
      ASSERT_EQ(korean, referenceKoreanSplit(decider, word, *layout)) << layout->typeName();
      ASSERT_EQ(decider.splitEnglishAndJapanese(word), referenceJapaneseSplit(decider, word));
      splits += korean.has_value();
    }
  }
  EXPECT_GT(splits, 100);  // the successful splits were tried as well
}

}  // namespace typo_decider_tests
