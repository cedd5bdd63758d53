#include <gtest/gtest.h>

#include <set>

#include "PommelboxCore/Hangul/KoreanLayoutCatalog.h"
#include "PommelboxCore/Typo/IMEWordResolver.h"
#include "PommelboxCore/Typo/JapaneseLanguage.h"
#include "PommelboxCore/Typo/KoreanLanguage.h"
#include "PommelboxCore/Typo/MappedLanguage.h"
#include "WordModelFixture.h"

namespace ime_word_resolver_tests {

using namespace pommelbox;
using typo_test::bothModels;
using D = IMEWordDecision;

namespace {

const std::string romaji(JapaneseLanguage::romajiSourceID);
constexpr float floorValue = TypoDecider::standardEnglishScoreFloor;

IMEWordResolver resolver(std::shared_ptr<const EnglishModel> model, KoreanLayoutList layouts,
                         TypingLanguageList languages) {
  return IMEWordResolver(TypoDecider(std::move(model), std::move(languages), floorValue), std::move(layouts));
}

IMEWordResolver koreanOnly(std::shared_ptr<const EnglishModel> model, KoreanLayoutList layouts) {
  TypingLanguageList languages{std::make_shared<KoreanLanguage>(layouts)};
  return resolver(std::move(model), std::move(layouts), std::move(languages));
}

TypingLanguageList allLanguages(const KoreanLayoutList& layouts) {
  return {std::make_shared<KoreanLanguage>(layouts), std::make_shared<JapaneseLanguage>(romaji, 2),
          MappedLanguages::russian("com.apple.keylayout.Russian", typo_test::spellChecker())};
}

struct Row {
  const char* word;
  IMELanguage current;
  D decision;
};

void expectRows(const IMEWordResolver& r, std::initializer_list<Row> rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.word) + (row.current == IMELanguage::korean ? " in Korean" : " in English"));
    EXPECT_EQ(r.resolve(row.word, row.current), row.decision);
  }
}

// A checker that knows a fixed set of words.
class FixedChecker final : public EnglishWordChecking {
 public:
  explicit FixedChecker(std::set<std::string> known) : known_(std::move(known)) {}
  bool isKnownWord(std::string_view word) override { return known_.contains(std::string(word)); }

 private:
  std::set<std::string> known_;
};

const KoreanLayoutList dubeolsik{DubeolsikLayout::shared()};

}  // namespace

TEST(IMEWordResolver, KoreanMode) {
  REQUIRE_WORD_LIST();
  constexpr auto K = IMELanguage::korean;
  for (const auto& m : bothModels) {
    SCOPED_TRACE(m.name);
    expectRows(koreanOnly(m.model(), dubeolsik), {
                                                     {"dkssud", K, D::compose()},  // Korean stays Korean
                                                     {"gksrmf", K, D::compose()},
                                                     {"hello", K, D::english()},  // English typed on the Korean layout
                                                     {"dogs", K, D::english()},
                                                     {"dog", K, D::compose()},  // its keys make clean Hangul (앻)
                                                     {"apirk", K, D::text("api가", true)},
                                                     {"appdmf", K, D::text("app을", true)},
                                                     {"githubdp", K, D::text("github에", true)},
                                                     {"qwxz", K, D::compose()},
                                                     {"is", K, D::compose()},
                                                 });
    // Clean on any enabled layout is enough to keep the word Korean: held is
    // ㅗ디ㅇ on Dubeolsik but 녀지 on Sebeolsik 390.
    expectRows(koreanOnly(m.model(), {DubeolsikLayout::shared(), Sebeolsik390Layout::shared()}),
               {
                   {"held", K, D::compose()},
                   {"hello", K, D::english()},
               });
  }
}

TEST(IMEWordResolver, KoreanModeMixedWordWhoseWholeIsHangul) {
  REQUIRE_WORD_LIST();
  // aidms splits into ai + 은 on Dubeolsik, and the whole word is the clean
  // Hangul 먀은; ai is a technical term (a dictionary word), so the split wins.
  const auto r = koreanOnly(typo_test::plainModel(), dubeolsik);
  EXPECT_EQ(r.resolve("aidms", IMELanguage::korean), D::text("ai은", true));
  // A prefix known only to the spell checker (no dictionary word) gives way
  // when the whole word is clean Hangul: rkawk + dms splits into rkawk + 은,
  // but the keys also make 감자은.
  auto checker = std::make_shared<FixedChecker>(std::set<std::string>{"rkawk", "zzzz"});
  const auto model =
      std::make_shared<const EnglishModel>(std::vector<std::string>{}, std::vector<std::string>{}, checker);
  const auto r2 = koreanOnly(model, dubeolsik);
  ASSERT_EQ(r2.decider().mixedTypedOnKorean("rkawkdms", *DubeolsikLayout::shared()),
            (TypoDecider::Split{"rkawk", "은"}));
  EXPECT_EQ(r2.resolve("rkawkdms", IMELanguage::korean), D::compose());
  // Without clean Hangul of the whole word (ㅋㅋㅋㅋ은) the split stands.
  EXPECT_EQ(r2.resolve("zzzzdms", IMELanguage::korean), D::text("zzzz은", true));
}

TEST(IMEWordResolver, EnglishMode) {
  REQUIRE_WORD_LIST();
  constexpr auto E = IMELanguage::english;
  for (const auto& m : bothModels) {
    SCOPED_TRACE(m.name);
    expectRows(koreanOnly(m.model(), dubeolsik),
               {
                   {"hello", E, D::english()},
                   {"is", E, D::english()},           // two letters: straight to the decider
                   {"dkssud", E, D::hangul("안녕")},  // Korean keys typed in English mode
                   {"tkfkdgo", E, D::hangul("사랑해")},
                   {"apirk", E, D::hangul("api가")},
                   {"qwxz", E, D::english()},
                   {"123", E, D::english()},  // undecided: the typed letters stay
                   {"café", E, D::english()},
               });
  }
}

TEST(IMEWordResolver, EnglishModeWordKnownOnlyToTheSpellChecker) {
  // With a spell checker, a word it accepts that the word list lacks, whose
  // keys make clean Hangul, is taken as Hangul.
  auto checker = std::make_shared<FixedChecker>(std::set<std::string>{"rkawk", "hello", "rk"});
  const auto withChecker =
      std::make_shared<const EnglishModel>(std::vector<std::string>{"hello"}, std::vector<std::string>{}, checker);
  const auto r = koreanOnly(withChecker, dubeolsik);
  EXPECT_EQ(r.resolve("rkawk", IMELanguage::english), D::hangul("감자"));
  // Two letters are too few for the rule: the decider takes the known word as English.
  EXPECT_EQ(r.resolve("rk", IMELanguage::english), D::english());
  EXPECT_EQ(r.resolve("hello", IMELanguage::english), D::english());  // a dictionary word
  // Without a checker a known word is a dictionary word: the rule never applies.
  const auto plain =
      std::make_shared<const EnglishModel>(std::vector<std::string>{"rkawk"}, std::vector<std::string>{}, nullptr);
  EXPECT_EQ(koreanOnly(plain, dubeolsik).resolve("rkawk", IMELanguage::english), D::english());
}

TEST(IMEWordResolver, RealSpellCheckerWordOutsideTheList) {
  REQUIRE_WORD_LIST();
  const auto model = typo_test::spellModel();
  ASSERT_FALSE(model->isDictionaryWord("aka"));
  ASSERT_TRUE(model->isWord("aka"));  // the fixture spell checker knows it
  // The decider alone would keep it: the spell checker makes it a known word.
  EXPECT_EQ(koreanOnly(model, dubeolsik).decider().decide("aka"), TypoReading::english());
  EXPECT_EQ(koreanOnly(model, dubeolsik).resolve("aka", IMELanguage::english), D::hangul("맘"));
  // Without the checker it is no known word, and the Korean reading gives the same Hangul.
  EXPECT_EQ(koreanOnly(typo_test::plainModel(), dubeolsik).resolve("aka", IMELanguage::english), D::hangul("맘"));
}

TEST(IMEWordResolver, OtherLanguagesInBothModes) {
  REQUIRE_WORD_LIST();
  const KoreanLayoutList layouts{Sebeolsik390Layout::shared(), DubeolsikLayout::shared()};
  for (const auto& m : bothModels) {
    SCOPED_TRACE(m.name);
    const auto r = resolver(m.model(), layouts, allLanguages(layouts));
    for (const IMELanguage mode : {IMELanguage::korean, IMELanguage::english}) {
      expectRows(r, {
                        {"ghbdtn", mode, D::text("привет", true)},
                        {"arigatou", mode, D::replay(romaji, "arigatou")},
                        {"keyboardwo", mode, D::text("keyboardを", false)},
                    });
    }
    expectRows(r, {
                      {"mfs", IMELanguage::korean, D::compose()},
                      {"mfs", IMELanguage::english, D::hangul("한")},
                      {"dkssud", IMELanguage::english, D::hangul("안녕")},
                  });
  }
}

TEST(IMEWordResolver, NoLayouts) {
  REQUIRE_WORD_LIST();
  const auto r = resolver(typo_test::plainModel(), {},
                          {std::make_shared<KoreanLanguage>(KoreanLayoutList{DubeolsikLayout::shared()})});
  // Steps that need the layouts never apply; the decider decides alone.
  EXPECT_EQ(r.resolve("hello", IMELanguage::korean), D::compose());
  EXPECT_EQ(r.resolve("dkssud", IMELanguage::english), D::hangul("안녕"));
}

// A language that reads every word the same way.
class FixedLanguage final : public TypingLanguage {
 public:
  FixedLanguage(std::string id, LanguageReading reading) : id_(std::move(id)), reading_(std::move(reading)) {}
  std::string_view id() const override { return id_; }
  bool canRead(std::string_view) const override { return true; }
  LanguageReading read(std::string_view) const override { return reading_; }

 private:
  std::string id_;
  LanguageReading reading_;
};

// How each reading of the decider becomes a decision in each mode. The model
// knows no word and scores every word below the floor, so the reading stands.
TEST(IMEWordResolver, ReadingsMapToDecisionsInBothModes) {
  const auto model =
      std::make_shared<const EnglishModel>(std::vector<std::string>{}, std::vector<std::string>{}, nullptr);
  const auto text = [](const char* t) { return LanguageReading::converted(TypoAction::text(t)); };
  const auto replay = LanguageReading::converted(TypoAction::replay("src"));
  struct Case {
    const char* language;
    LanguageReading reading;
    D inEnglish;
    D inKorean;
  };
  const Case cases[] = {
      {"ko", text("가"), D::hangul("가"), D::compose()},
      {"ko", replay, D::replay("src", "qqqq"), D::compose()},
      {"ja", replay, D::replay("src", "qqqq"), D::replay("src", "qqqq")},
      {"ru", replay, D::replay("src", "qqqq"), D::replay("src", "qqqq")},
      {"ja", text("かな"), D::text("かな", false), D::text("かな", false)},
      {"ru", text("дом"), D::text("дом", true), D::text("дом", true)},
      // Languages are compared as exact texts.
      {"KO", text("가"), D::text("가", true), D::text("가", true)},
      {"jap", text("かな"), D::text("かな", true), D::text("かな", true)},
      {"ko", LanguageReading::notThisLanguage(), D::english(), D::compose()},  // english
      {"ko", LanguageReading::notCovered(), D::english(), D::compose()},       // undecided
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    const auto r = resolver(model, {}, {std::make_shared<FixedLanguage>(c.language, c.reading)});
    EXPECT_EQ(r.resolve("qqqq", IMELanguage::english), c.inEnglish);
    EXPECT_EQ(r.resolve("qqqq", IMELanguage::korean), c.inKorean);
  }
}

TEST(IMEWordResolver, NextLanguage) {
  for (const IMELanguage l : {IMELanguage::korean, IMELanguage::english}) {
    EXPECT_EQ(next(l, D::text("x", true)), l);
    EXPECT_EQ(next(l, D::replay("s", "k")), l);
    EXPECT_EQ(next(l, D::compose()), l);
    EXPECT_EQ(next(l, D::hangul("가")), IMELanguage::korean);
    EXPECT_EQ(next(l, D::english()), IMELanguage::english);
  }
}

}  // namespace ime_word_resolver_tests
