#include <gtest/gtest.h>

#include <cmath>

#include "PommelboxCore/Typo/HangulComposer.h"
#include "PommelboxCore/Typo/JapaneseLanguage.h"
#include "PommelboxCore/Typo/KoreanLanguage.h"
#include "PommelboxCore/Typo/KoreanLayoutCatalog.h"
#include "PommelboxCore/Typo/MappedLanguage.h"
#include "PommelboxCore/Typo/TypoDecider.h"
#include "WordModelFixture.h"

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
          MappedLanguages::russian("com.apple.keylayout.Russian", platform::SpellChecker::shared())};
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
                            {"hello", TypoReading::english(), std::nullopt},   // a known word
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
  // "ancent" is no word but looks English (score about -1.86); its keys make 뭋둣.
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
    EXPECT_FALSE(decider.splitEnglishAndJapanese("abwo"));  // ab is a word but no technical term
    EXPECT_FALSE(decider.splitEnglishAndJapanese("ka"));
    EXPECT_FALSE(decider.splitEnglishAndJapanese("keyboardWo"));
    EXPECT_EQ(decider.splitEnglishAndJapanese("bookdesu"), (Split{"book", "です"}));
  }
}

TEST(TypoDecider, NaturalCase) {
  for (const char* yes : {"hello", "Hello", "HELLO", "", "a", "A", "Élan"}) EXPECT_TRUE(TypoDecider::hasNaturalCase(yes)) << yes;
  for (const char* no : {"hEllo", "HeLLo", "iPhone"}) EXPECT_FALSE(TypoDecider::hasNaturalCase(no)) << no;
}

TEST(KoreanParticles, List) {
  EXPECT_EQ(KoreanParticles::list().size(), 77u);
  for (const char* p : {"은", "에서는", "해주세요", "으로의"}) EXPECT_TRUE(KoreanParticles::isParticle(p)) << p;
  for (const char* p : {"은요", "", "ㄴ"}) EXPECT_FALSE(KoreanParticles::isParticle(p)) << p;
}
