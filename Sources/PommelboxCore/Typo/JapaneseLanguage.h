#pragma once
// Japanese typed as romaji on the Latin layout: a word that parses wholly as
// romaji syllables is read as Japanese, to be replayed into the romaji source.

#include <optional>
#include <string>
#include <string_view>

#include "PommelboxCore/Typo/TypingLanguage.h"

namespace pommelbox {

class JapaneseLanguage final : public TypingLanguage {
 public:
  static constexpr std::string_view languageID = "ja";
  static constexpr std::string_view romajiSourceID = "com.apple.inputmethod.Kotoeri.RomajiTyping.Japanese";

  JapaneseLanguage(std::string sourceID, int minimumKana) : sourceID_(std::move(sourceID)), minimumKana_(minimumKana) {}

  std::string_view id() const override { return languageID; }
  bool canRead(std::string_view character) const override;
  LanguageReading read(std::string_view word) const override;
  bool takesRomajiParticles() const override { return true; }
  std::optional<std::string> sourceAfterText(std::string_view) const override { return sourceID_; }

  const std::string& sourceID() const { return sourceID_; }
  int minimumKana() const { return minimumKana_; }

 private:
  std::string sourceID_;
  int minimumKana_;
};

// Romaji particles and endings that follow an English word (keyboard + wo).
namespace JapaneseParticles {
std::optional<std::string> kana(std::string_view romaji);
// Letters of the longest romaji in the table.
std::size_t longestRomaji();
}  // namespace JapaneseParticles

namespace RomajiParser {
// The number of kana the word spells; none unless it is all romaji in
// lower-case letters.
std::optional<int> kanaCount(std::string_view word);
}  // namespace RomajiParser

}  // namespace pommelbox
