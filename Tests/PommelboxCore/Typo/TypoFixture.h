#pragma once
// A typo decider over a small in-memory English model and the three typing
// languages of the Latin layout (Korean on 2-Set Korean, Japanese romaji,
// Russian over a fixed word list): what the session and corrector tests
// judge words with, without any dictionary of the machine.

#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "PommelboxCore/Hangul/KoreanLayout.h"
#include "PommelboxCore/Typo/EnglishModel.h"
#include "PommelboxCore/Typo/JapaneseLanguage.h"
#include "PommelboxCore/Typo/KoreanLanguage.h"
#include "PommelboxCore/Typo/MappedLanguage.h"
#include "PommelboxCore/Typo/TypoDecider.h"
#include "PommelboxCore/Typo/TypoSession.h"

namespace typo_test {

inline constexpr const char* dubeolsikID = "com.apple.inputmethod.Korean.2SetKorean";
inline constexpr const char* russianID = "com.apple.keylayout.Russian";

inline std::shared_ptr<const pommelbox::EnglishModel> smallEnglishModel() {
  static const auto model = std::make_shared<const pommelbox::EnglishModel>(
      std::vector<std::string>{"hello", "world", "make", "keyboard", "book", "dog", "is", "the", "you", "sushi"},
      std::vector<std::string>(pommelbox::EnglishModel::techTerms().begin(),
                               pommelbox::EnglishModel::techTerms().end()),
      nullptr);
  return model;
}

inline pommelbox::TypingLanguageList latinLanguages() {
  static const std::set<std::string> russianWords{"привет", "книга", "друг"};
  return {
      std::make_shared<const pommelbox::KoreanLanguage>(
          pommelbox::KoreanLayoutList{pommelbox::DubeolsikLayout::shared()}),
      std::make_shared<const pommelbox::JapaneseLanguage>(std::string(pommelbox::JapaneseLanguage::romajiSourceID), 2),
      std::make_shared<const pommelbox::MappedLanguage>(
          "ru", russianID, pommelbox::MappedLanguages::russianTable(), 3,
          [](const std::string& word) { return russianWords.contains(word); })};
}

inline std::shared_ptr<const pommelbox::TypoDecider> smallDecider() {
  return std::make_shared<const pommelbox::TypoDecider>(smallEnglishModel(), latinLanguages(),
                                                        pommelbox::TypoDecider::standardEnglishScoreFloor);
}

}  // namespace typo_test

namespace pommelbox {

inline void PrintTo(const ScreenExpectation& e, std::ostream* os) {
  if (const auto* typed = std::get_if<ScreenExpectation::Typed>(&e.value)) {
    *os << "typed(\"" << typed->text << "\")";
  } else if (const auto* word = std::get_if<ScreenExpectation::HangulWord>(&e.value)) {
    *os << "hangulWord(" << word->maxChars << ")";
  } else {
    *os << "none";
  }
}

inline void PrintTo(const TypoSession::Replacement& r, std::ostream* os) {
  *os << "{delete " << r.deleteCount << ", text \"" << r.text << "\", replay " << r.replayInto.value_or("-")
      << " keys \"" << r.keys << "\", space " << r.appendSpace << ", switch " << r.switchTo.value_or("-")
      << ", expect ";
  PrintTo(r.expectation, os);
  *os << "}";
}

}  // namespace pommelbox
