#include <gtest/gtest.h>

#include "Platform/AppKit/SpellChecker.h"
#include "PommelboxCore/Hangul/KoreanLayoutCatalog.h"
#include "PommelboxCore/IMEBridge/PommelIMEBridge.h"
#include "PommelboxCore/Typo/JapaneseLanguage.h"
#include "PommelboxCore/Typo/KoreanLanguage.h"
#include "PommelboxCore/Typo/LanguageCatalog.h"
#include "PommelboxCore/Typo/MappedLanguage.h"
#include "Support/TempDir.h"
#include "WordModelFixture.h"

namespace typing_language_tests {

using namespace pommelbox;

namespace {

LanguageReading text(const char* t) { return LanguageReading::converted(TypoAction::text(t)); }

}  // namespace

TEST(KoreanLanguage, ReadingOnDubeolsik) {
  const KoreanLanguage korean({DubeolsikLayout::shared()});
  EXPECT_EQ(korean.id(), "ko");
  const auto e = korean.evaluate("dkssud");
  EXPECT_EQ(e.reading, text("안녕"));
  ASSERT_TRUE(e.layout);
  EXPECT_EQ((*e.layout)->typeName(), "DubeolsikLayout");
  EXPECT_EQ(korean.inputSourceID("dkssud"), "com.apple.inputmethod.Korean.2SetKorean");
  EXPECT_EQ(korean.read("hello"), LanguageReading::notThisLanguage());  // strays ㅗ ㅣ ㅐ
  EXPECT_EQ(korean.read("123"), LanguageReading::notCovered());
  EXPECT_EQ(korean.read("r"), LanguageReading::notThisLanguage());  // even one trailing consonant
  EXPECT_EQ(korean.read("gksr"), LanguageReading::notThisLanguage());
  EXPECT_EQ(korean.read("Dkssud"), LanguageReading::notThisLanguage());  // D is no shifted Hangul key
  EXPECT_EQ(korean.read("Rkr"), text("깍"));
  EXPECT_FALSE(korean.inputSourceID("hello"));
}

TEST(KoreanLanguage, FirstCleanLayoutWins) {
  const KoreanLanguage korean({Sebeolsik390Layout::shared(), DubeolsikLayout::shared()});
  auto e = korean.evaluate("mfs");
  EXPECT_EQ(e.reading, text("한"));
  EXPECT_EQ((*e.layout)->typeName(), "Sebeolsik390Layout");
  e = korean.evaluate("dkssud");
  EXPECT_EQ(e.reading, text("안녕"));
  EXPECT_EQ((*e.layout)->typeName(), "DubeolsikLayout");
  // Capitals mean nothing on three-set layouts: "Dkssud" is tried on 390 too.
  EXPECT_EQ(korean.read("Dkssud"), LanguageReading::notThisLanguage());
  EXPECT_EQ(KoreanLanguage({}).read("dkssud"), LanguageReading::notCovered());
  // A capital that Dubeolsik would take for English is a plain key on 390.
  EXPECT_TRUE(KoreanLanguage::hasEnglishOnlyCapital("mfS"));
  e = korean.evaluate("mfS");
  EXPECT_EQ(e.reading, text("핞"));
  EXPECT_EQ((*e.layout)->typeName(), "Sebeolsik390Layout");
  // Keys that no layout maps leave the language unseen; keys that one maps
  // but none composes cleanly are no Korean.
  EXPECT_EQ(korean.read("@"), LanguageReading::notCovered());
  EXPECT_EQ(korean.read("1;"), LanguageReading::notThisLanguage());
}

TEST(KoreanLanguage, CanRead) {
  const KoreanLanguage dubeolsik({DubeolsikLayout::shared()});
  const KoreanLanguage both({DubeolsikLayout::shared(), Sebeolsik390Layout::shared()});
  const KoreanLanguage none({});
  for (const auto* l : {&dubeolsik, &both, &none}) {
    EXPECT_TRUE(l->canRead("a"));
    EXPECT_TRUE(l->canRead("Z"));
    EXPECT_FALSE(l->canRead("é"));
    EXPECT_FALSE(l->canRead("한"));
  }
  EXPECT_TRUE(both.canRead(";"));
  EXPECT_TRUE(both.canRead("1"));
  EXPECT_FALSE(dubeolsik.canRead(";"));
  EXPECT_FALSE(dubeolsik.canRead("1"));
}

TEST(KoreanLanguage, EnglishOnlyCapital) {
  EXPECT_TRUE(KoreanLanguage::hasEnglishOnlyCapital("Dkssud"));
  EXPECT_TRUE(KoreanLanguage::hasEnglishOnlyCapital("hellA world"));
  EXPECT_FALSE(KoreanLanguage::hasEnglishOnlyCapital("Rkr"));
  EXPECT_FALSE(KoreanLanguage::hasEnglishOnlyCapital("QWERTOP"));
  EXPECT_FALSE(KoreanLanguage::hasEnglishOnlyCapital("dkssud1;"));
  EXPECT_TRUE(KoreanLanguage::hasEnglishOnlyCapital("Élan"));
}

TEST(JapaneseLanguage, KanaCount) {
  const std::pair<const char*, int> counts[] = {
      {"kana", 2},    {"kka", 2},     {"tta", 2},     {"nn", 1},       {"n", 1},          {"shi", 1},
      {"tsu", 1},     {"kyou", 2},    {"tokyo", 2},   {"arigatou", 5}, {"konnichiha", 5}, {"kitte", 3},
      {"mashita", 3}, {"nihongo", 4}, {"benkyou", 4}, {"a", 1},        {"nya", 1},        {"wwa", 2}};
  for (const auto& [word, n] : counts) EXPECT_EQ(RomajiParser::kanaCount(word), n) << word;
  for (const char* none :
       {"", "Kana", "si", "ti", "tu", "hu", "kye", "nyi", "kat", "kn", "xyz", "hello", "k", "ka1", "lo"}) {
    EXPECT_FALSE(RomajiParser::kanaCount(none)) << none;
  }
}

TEST(JapaneseLanguage, Read) {
  const JapaneseLanguage japanese(std::string(JapaneseLanguage::romajiSourceID), 2);
  const LanguageReading replay =
      LanguageReading::converted(TypoAction::replay(std::string(JapaneseLanguage::romajiSourceID)));
  EXPECT_EQ(japanese.read("kana"), replay);
  EXPECT_EQ(japanese.read("arigatou"), replay);
  EXPECT_EQ(japanese.read("ka"), LanguageReading::notThisLanguage());
  EXPECT_EQ(japanese.read("kan"), LanguageReading::notThisLanguage());  // three letters, romaji or not
  EXPECT_EQ(japanese.read("Kana"), LanguageReading::notThisLanguage());
  EXPECT_EQ(japanese.read("hello"), LanguageReading::notThisLanguage());
  EXPECT_EQ(japanese.read("kana1"), LanguageReading::notCovered());
  EXPECT_EQ(japanese.read("kanä"), LanguageReading::notCovered());
  EXPECT_EQ(JapaneseLanguage("src", 3).read("kana"), LanguageReading::notThisLanguage());
  EXPECT_TRUE(japanese.canRead("Q"));
  EXPECT_FALSE(japanese.canRead("1"));
  EXPECT_EQ(japanese.id(), "ja");
}

TEST(JapaneseLanguage, Particles) {
  EXPECT_EQ(JapaneseParticles::kana("wo"), "を");
  EXPECT_EQ(JapaneseParticles::kana("desu"), "です");
  EXPECT_EQ(JapaneseParticles::kana("mashita"), "ました");
  EXPECT_FALSE(JapaneseParticles::kana("Wo"));
  EXPECT_FALSE(JapaneseParticles::kana(""));
}

TEST(MappedLanguage, RussianOverTheSpellChecker) {
  auto russian = MappedLanguages::russian("com.apple.keylayout.Russian", typo_test::spellChecker());
  ASSERT_TRUE(russian);
  EXPECT_EQ(russian->id(), "ru");
  EXPECT_EQ(russian->read("ghbdtn"), text("привет"));
  EXPECT_EQ(russian->read("Ghbdtn"), text("Привет"));
  EXPECT_EQ(russian->read("GHBDTN"), text("ПРИВЕТ"));
  EXPECT_EQ(russian->read("ye"), LanguageReading::notThisLanguage());  // too short
  EXPECT_EQ(russian->read("ghbdtn1"), LanguageReading::notCovered());
  EXPECT_EQ(russian->read("ghbdtnn"), LanguageReading::notThisLanguage());
  EXPECT_TRUE(russian->canRead("Q"));
  EXPECT_TRUE(russian->canRead("q"));
  EXPECT_FALSE(russian->canRead(";"));
  EXPECT_EQ(russian->convert(""), "");
  EXPECT_EQ(russian->table().size(), 52u);
}

TEST(MappedLanguage, DictionaryIsAskedInLowerCase) {
  std::vector<std::string> asked;
  const MappedLanguage language("xx", "src", {{"a", "б"}, {"b", "в"}}, 2, [&](const std::string& w) {
    asked.push_back(w);
    return w == "бв";
  });
  EXPECT_EQ(language.read("AB"), text("БВ"));
  EXPECT_EQ(language.read("ba"), LanguageReading::notThisLanguage());
  EXPECT_EQ(asked, (std::vector<std::string>{"бв", "вб"}));
}

TEST(MappedLanguage, NoRussianWithoutRussianSpellChecking) {
  testing_support::TempDir empty;
  auto none = std::make_shared<platform::SpellChecker>(empty.path());
  for (std::string_view id : MappedLanguages::russianSourceIDs) {
    EXPECT_FALSE(MappedLanguages::russian(std::string(id), none));
  }
}

TEST(LanguageCatalog, LanguagesForSourceIDs) {
  const auto languages =
      LanguageCatalog::languages({"com.apple.keylayout.ABC", std::string(KoreanLayoutCatalog::dubeolsikID),
                                  "com.apple.inputmethod.Kotoeri.RomajiTyping.Japanese",
                                  "com.apple.keylayout.RussianWin", "com.apple.keylayout.Russian"},
                                 typo_test::spellChecker());
  ASSERT_EQ(languages.size(), 3u);
  EXPECT_EQ(languages[0]->id(), "ko");
  EXPECT_EQ(dynamic_cast<const KoreanLanguage&>(*languages[0]).layouts().size(), 1u);
  EXPECT_EQ(languages[1]->id(), "ja");
  EXPECT_EQ(dynamic_cast<const JapaneseLanguage&>(*languages[1]).sourceID(),
            "com.apple.inputmethod.Kotoeri.RomajiTyping.Japanese");
  EXPECT_EQ(dynamic_cast<const JapaneseLanguage&>(*languages[1]).minimumKana(), 2);
  EXPECT_EQ(languages[2]->id(), "ru");
  EXPECT_EQ(dynamic_cast<const MappedLanguage&>(*languages[2]).sourceID(), "com.apple.keylayout.Russian");

  EXPECT_TRUE(
      LanguageCatalog::languages({std::string(PommelIMEBridge::inputSourceID)}, typo_test::spellChecker()).empty());
  // Another romaji source name pattern is recognised; a prefix alone is not.
  EXPECT_TRUE(
      LanguageCatalog::languages({"com.apple.inputmethod.Kotoeri.RomajiTyping"}, typo_test::spellChecker()).empty());
  testing_support::TempDir empty;
  const auto withoutRussian = LanguageCatalog::languages({"com.apple.keylayout.Russian"},
                                                         std::make_shared<platform::SpellChecker>(empty.path()));
  EXPECT_TRUE(withoutRussian.empty());
}

}  // namespace typing_language_tests
