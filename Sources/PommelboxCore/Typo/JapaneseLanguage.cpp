/*
 * Recognises romaji typed in the wrong input source. A word of more than three ASCII letters that
 * parses fully into at least `minimumKana_` kana is replayed into the Japanese source. Beside that
 * sit a fixed table mapping romaji particles and endings to kana, and a greedy parser that counts
 * the kana of a romaji word.
 */
#include "PommelboxCore/Typo/JapaneseLanguage.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "PommelboxCore/Text/TextCharacters.h"

namespace pommelbox {

bool JapaneseLanguage::canRead(std::string_view character) const {
  // Only a single ASCII letter counts; multibyte characters and other bytes do not.
  return character.size() == 1 && text::isASCIILetter(character[0]);
}

LanguageReading JapaneseLanguage::read(std::string_view word) const {
  if (!text::isASCIILetterWord(word)) return LanguageReading::notCovered();
  // Words of three letters or fewer are never read as Japanese, whatever they would parse to.
  if (word.size() <= 3) return LanguageReading::notThisLanguage();
  const std::optional<int> kana = RomajiParser::kanaCount(word);
  // A word that does not parse and one with too few kana both read as not Japanese.
  if (!kana || *kana < minimumKana_) return LanguageReading::notThisLanguage();
  return LanguageReading::converted(TypoAction::replay(sourceID_));
}

namespace JapaneseParticles {

namespace {

const std::unordered_map<std::string_view, std::string_view>& table() {
  // Built once on first use; keys and values are string literals, so the views stay valid.
  static const std::unordered_map<std::string_view, std::string_view> entries{
      {"ha", "は"},     {"ga", "が"},          {"wo", "を"},          {"ni", "に"},     {"de", "で"},
      {"no", "の"},     {"to", "と"},          {"mo", "も"},          {"he", "へ"},     {"ya", "や"},
      {"dake", "だけ"}, {"shika", "しか"},     {"nado", "など"},      {"dewa", "では"}, {"demo", "でも"},
      {"tomo", "とも"}, {"desu", "です"},      {"kara", "から"},      {"made", "まで"}, {"yori", "より"},
      {"masu", "ます"}, {"deshita", "でした"}, {"mashita", "ました"}, {"da", "だ"},     {"datta", "だった"},
      {"suru", "する"}, {"shita", "した"},     {"ka", "か"},          {"ne", "ね"},     {"yo", "よ"},
  };
  return entries;
}

}  // namespace

// Exact lower-case match only; any other spelling gives none.
std::optional<std::string> kana(std::string_view romaji) {
  auto it = table().find(romaji);
  if (it == table().end()) return std::nullopt;
  return std::string(it->second);
}

std::size_t longestRomaji() {
  // Computed once from the table; 'deshita' and 'mashita' are the longest keys, so the result is
  // 7.
  static const std::size_t longest = [] {
    std::size_t n = 0;
    for (const auto& [romaji, kana] : table()) n = std::max(n, romaji.size());
    return n;
  }();
  return longest;
}

}  // namespace JapaneseParticles

namespace RomajiParser {
namespace {

constexpr bool isVowel(char c) { return c == 'a' || c == 'i' || c == 'u' || c == 'e' || c == 'o'; }

constexpr std::array<std::string_view, 40> consonants{"",   "k",  "s",  "t",  "n",  "h",  "m",  "y",  "r",  "w",
                                                      "g",  "z",  "d",  "b",  "p",  "j",  "f",  "v",  "ky", "sh",
                                                      "ch", "ts", "ny", "hy", "my", "ry", "gy", "by", "py", "sy",
                                                      "ty", "dy", "zy", "th", "dh", "fy", "wh", "kw", "gw", "qw"};

// These pairs are rejected even though each consonant and vowel is valid on its own. For example,
// 'ti' makes 'tiki' fail to parse.
constexpr std::array<std::string_view, 13> invalidSyllables{"yi", "ye", "wu", "wi", "we", "ti", "tu",
                                                            "di", "du", "si", "zi", "hu", "jix"};

bool isConsonant(std::string_view c) { return std::find(consonants.begin(), consonants.end(), c) != consonants.end(); }

bool isInvalid(std::string_view consonant, char vowel) {
  std::string syllable(consonant);
  syllable += vowel;
  return std::find(invalidSyllables.begin(), invalidSyllables.end(), syllable) != invalidSyllables.end();
}

}  // namespace

std::optional<int> kanaCount(std::string_view word) {
  if (word.empty()) return std::nullopt;
  if (!std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; })) return std::nullopt;
  const std::size_t n = word.size();
  int count = 0;
  std::size_t i = 0;
  while (i < n) {
    const char c = word[i];
    // A doubled consonant other than n is a small tsu. 'kitte' counts ki, tsu, te: 3.
    if (i + 1 < n && word[i + 1] == c && !isVowel(c) && c != 'n') {
      ++count;  // a small tsu
      ++i;
      continue;
    }
    // An n is a kana of its own at the end of the word, before a consonant, or as 'nn', which
    // takes both letters. Before a vowel or y it begins a syllable instead; 'kanji' counts ka, n,
    // ji: 3.
    if (c == 'n') {
      if (i + 1 == n) {
        ++count;
        ++i;
        continue;
      }
      const char next = word[i + 1];
      if (next != 'y' && !isVowel(next)) {
        ++count;
        i += next == 'n' ? 2 : 1;
        continue;
      }
    }
    if (isVowel(c)) {
      ++count;
      ++i;
      continue;
    }
    bool parsed = false;
    // The two-letter consonant is tried first, so 'sha' is read as one kana and does not fail on
    // 's' followed by 'h'.
    for (const std::size_t length : {std::size_t{2}, std::size_t{1}}) {
      if (i + length >= n) continue;  // the vowel after the consonant must exist
      const std::string_view consonant = word.substr(i, length);
      const char vowel = word[i + length];
      if (!isConsonant(consonant) || !isVowel(vowel) || isInvalid(consonant, vowel)) continue;
      // A two-letter consonant ending in y takes only a, u or o. 'kyo' parses, but 'kye' fails,
      // because 'k' is then followed by 'y', which is no vowel.
      if (length == 2 && consonant[1] == 'y' && vowel != 'a' && vowel != 'u' && vowel != 'o') continue;
      ++count;
      i += length + 1;
      parsed = true;
      break;
    }
    // A letter that starts no syllable makes the whole word unreadable.
    if (!parsed) return std::nullopt;
  }
  return count;
}

}  // namespace RomajiParser
}  // namespace pommelbox
