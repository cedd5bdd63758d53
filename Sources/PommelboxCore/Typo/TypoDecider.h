#pragma once
// Judges one typed word: meant as English, meant in one of the user's other
// typing languages (typed on the wrong layout), or nothing can be said. Also
// recognises an English word followed by a Korean particle typed with Korean
// keys, and on a Korean layout a plain English word whose keys make no Hangul.
// Remembers nothing between calls; used from one thread at a time (the
// English model's spell checker keeps an unguarded cache).

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "PommelboxCore/Hangul/KoreanLayout.h"
#include "PommelboxCore/Typo/TypingLanguage.h"

namespace pommelbox {

class EnglishModel;

// Particles and verb endings that follow an English word in Korean text.
namespace KoreanParticles {
const std::unordered_set<std::string_view>& list();
bool isParticle(std::string_view text);
// Syllables of the longest entry.
std::size_t maxSyllables();
}  // namespace KoreanParticles

class TypoDecider {
 public:
  // The floor every decider of the product is built with.
  static constexpr float standardEnglishScoreFloor = -2.6f;

  struct Detailed {
    TypoReading reading;
    std::optional<std::string> switchTo;  // the input source to select after correcting
  };

  // An English prefix and the text that follows it (Hangul or kana).
  struct Split {
    std::string prefix;
    std::string rest;
    bool operator==(const Split&) const = default;
  };

  TypoDecider(std::shared_ptr<const EnglishModel> english, TypingLanguageList languages, float englishScoreFloor);
  // A single Korean language over the layouts.
  TypoDecider(std::shared_ptr<const EnglishModel> english, KoreanLayoutList layouts, float englishScoreFloor);

  const std::shared_ptr<const EnglishModel>& english() const { return english_; }
  const TypingLanguageList& languages() const { return languages_; }
  float englishScoreFloor() const { return englishScoreFloor_; }
  void setEnglishScoreFloor(float floor) { englishScoreFloor_ = floor; }

  TypoReading decide(std::string_view word) const;
  Detailed decideDetailed(std::string_view word) const;
  bool canRead(std::string_view character) const;

  // Units (syllables and strays) of the composition; none when a key is
  // missing on the layout.
  std::optional<int> hangulLength(std::string_view keys, const KoreanLayout& layout) const;
  // Keys typed on a Korean layout that are really an English word.
  bool isEnglishTypedOnKorean(std::string_view keys, const KoreanLayout& layout) const;
  // English prefix + Korean keys composing into a particle (api + 가).
  std::optional<Split> splitEnglishAndKorean(std::string_view word, const KoreanLayout& layout) const;
  // The same, only for keys of ASCII letters.
  std::optional<Split> mixedTypedOnKorean(std::string_view keys, const KoreanLayout& layout) const;
  // English word + romaji particle (keyboard + wo → keyboardを).
  std::optional<Split> splitEnglishAndJapanese(std::string_view word) const;

  // Lower case, upper case, or capitalised (Hello, hello, HELLO).
  static bool hasNaturalCase(std::string_view word);

 private:
  bool looksLikeEnglishWord(std::string_view word, const KoreanLayout& layout) const;

  std::shared_ptr<const EnglishModel> english_;
  TypingLanguageList languages_;
  float englishScoreFloor_;
};

}  // namespace pommelbox
