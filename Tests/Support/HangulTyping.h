/*
 * Turns Hangul text into the key presses that type it on the layout LayoutKind names, for tests
 * and benchmarks. typeHangul splits each precomposed syllable into initial, medial and final, then
 * asks the helpers in detail for keys. Dubeolsik uses one table for every position, while the
 * Sebeolsik layouts use separate tables for initials, medials and finals. Compound vowels and
 * finals missing from a table are typed as their two parts, recursively, and letters nothing
 * covers make the helpers throw.
 */
#pragma once
// Test and benchmark helper: the keys a person presses to type a Hangul text
// on each of the three Korean layouts (the inverse of the layouts' tables).
// Characters other than syllables and jamo are passed through unchanged.

#include <array>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Platform/Foundation/Unicode.h"
#include "PommelboxCore/Hangul/Jamo.h"

namespace testing_support {

enum class LayoutKind { dubeolsik, sebeolsik390, sebeolsikFinal };

namespace detail {

// Each compound vowel as the two simple vowels typed in a row to build it.
inline const std::map<char32_t, std::u32string>& compoundVowels() {
  static const std::map<char32_t, std::u32string> table{{U'ㅘ', U"ㅗㅏ"}, {U'ㅙ', U"ㅗㅐ"}, {U'ㅚ', U"ㅗㅣ"},
                                                        {U'ㅝ', U"ㅜㅓ"}, {U'ㅞ', U"ㅜㅔ"}, {U'ㅟ', U"ㅜㅣ"},
                                                        {U'ㅢ', U"ㅡㅣ"}};
  return table;
}

inline std::string dubeolsikKey(char32_t letter) {
  static const std::map<char32_t, std::string> table{
      {U'ㅂ', "q"}, {U'ㅈ', "w"}, {U'ㄷ', "e"}, {U'ㄱ', "r"}, {U'ㅅ', "t"}, {U'ㅛ', "y"}, {U'ㅕ', "u"},
      {U'ㅑ', "i"}, {U'ㅐ', "o"}, {U'ㅔ', "p"}, {U'ㅁ', "a"}, {U'ㄴ', "s"}, {U'ㅇ', "d"}, {U'ㄹ', "f"},
      {U'ㅎ', "g"}, {U'ㅗ', "h"}, {U'ㅓ', "j"}, {U'ㅏ', "k"}, {U'ㅣ', "l"}, {U'ㅋ', "z"}, {U'ㅌ', "x"},
      {U'ㅊ', "c"}, {U'ㅍ', "v"}, {U'ㅠ', "b"}, {U'ㅜ', "n"}, {U'ㅡ', "m"}, {U'ㅃ', "Q"}, {U'ㅉ', "W"},
      {U'ㄸ', "E"}, {U'ㄲ', "R"}, {U'ㅆ', "T"}, {U'ㅒ', "O"}, {U'ㅖ', "P"}};
  if (auto it = table.find(letter); it != table.end()) return it->second;
  if (auto it = compoundVowels().find(letter); it != compoundVowels().end()) {
    // A compound vowel is its two parts' keys, so ㅘ gives h then k, "hk".
    return dubeolsikKey(it->second[0]) + dubeolsikKey(it->second[1]);
  }
  // A final that Jamo::finalSplit divides is typed as both parts' keys; any other letter has no
  // key and throws.
  if (auto split = pommelbox::Jamo::finalSplit(letter)) return dubeolsikKey(split->first) + dubeolsikKey(split->second);
  throw std::invalid_argument("no Dubeolsik key");
}

inline const std::map<char32_t, std::string>& sebeolsikInitials() {
  static const std::map<char32_t, std::string> table{
      {U'ㄱ', "k"},  {U'ㄴ', "h"},  {U'ㄷ', "u"},  {U'ㄹ', "y"},  {U'ㅁ', "i"}, {U'ㅂ', ";"}, {U'ㅅ', "n"},
      {U'ㅇ', "j"},  {U'ㅈ', "l"},  {U'ㅊ', "o"},  {U'ㅋ', "0"},  {U'ㅌ', "'"}, {U'ㅍ', "p"}, {U'ㅎ', "m"},
      {U'ㄲ', "kk"}, {U'ㄸ', "uu"}, {U'ㅃ', ";;"}, {U'ㅆ', "nn"}, {U'ㅉ', "ll"}};
  return table;
}

// final selects the Sebeolsik Final layout over 390, not a syllable's final position; ㅒ is the one
// medial whose key differs between them.
inline std::string sebeolsikMedial(char32_t letter, bool final) {
  static const std::map<char32_t, std::string> table{
      {U'ㅏ', "f"}, {U'ㅐ', "r"}, {U'ㅑ', "6"}, {U'ㅓ', "t"}, {U'ㅔ', "c"}, {U'ㅕ', "e"}, {U'ㅖ', "7"},
      {U'ㅗ', "v"}, {U'ㅛ', "4"}, {U'ㅜ', "b"}, {U'ㅠ', "5"}, {U'ㅡ', "g"}, {U'ㅢ', "8"}, {U'ㅣ', "d"}};
  if (letter == U'ㅒ') return final ? "G" : "R";
  if (auto it = table.find(letter); it != table.end()) return it->second;
  // at throws std::out_of_range for a letter that is no vowel here. ㅘ becomes the compound-only
  // "/" then ㅏ's "f", giving "/f".
  const std::u32string& pair = compoundVowels().at(letter);
  // The second ㅗ/ㅜ keys ("/" and "9") are the ones made for compound vowels.
  const std::string first = pair[0] == U'ㅗ' ? "/" : (pair[0] == U'ㅜ' ? "9" : sebeolsikMedial(pair[0], final));
  return first + sebeolsikMedial(pair[1], final);
}

inline std::string sebeolsikFinalKey(char32_t letter, bool final) {
  static const std::map<char32_t, std::string> shared{
      {U'ㄱ', "x"}, {U'ㄴ', "s"}, {U'ㄶ', "S"}, {U'ㄷ', "A"}, {U'ㄹ', "w"}, {U'ㅁ', "z"}, {U'ㅂ', "3"}, {U'ㅄ', "X"},
      {U'ㅅ', "q"}, {U'ㅆ', "2"}, {U'ㅇ', "a"}, {U'ㅊ', "Z"}, {U'ㅌ', "W"}, {U'ㅍ', "Q"}, {U'ㅎ', "1"}};
  static const std::map<char32_t, std::string> only390{{U'ㄲ', "F"}, {U'ㄺ', "D"}, {U'ㄻ', "C"},
                                                       {U'ㅀ', "V"}, {U'ㅈ', "!"}, {U'ㅋ', "E"}};
  static const std::map<char32_t, std::string> onlyFinal{{U'ㄲ', "!"}, {U'ㄳ', "V"}, {U'ㄵ', "E"}, {U'ㄺ', "@"},
                                                         {U'ㄻ', "F"}, {U'ㄼ', "D"}, {U'ㄽ', "T"}, {U'ㄾ', "%"},
                                                         {U'ㄿ', "$"}, {U'ㅀ', "R"}, {U'ㅈ', "#"}, {U'ㅋ', "C"}};
  if (auto it = shared.find(letter); it != shared.end()) return it->second;
  // Keys the layouts disagree on come from the chosen layout's table. A final in neither table is
  // split, and value() throws std::bad_optional_access when it cannot be.
  const auto& own = final ? onlyFinal : only390;
  if (auto it = own.find(letter); it != own.end()) return it->second;
  const auto split = pommelbox::Jamo::finalSplit(letter).value();
  return sebeolsikFinalKey(split.first, final) + sebeolsikFinalKey(split.second, final);
}

}  // namespace detail

// The keys for `text` on the layout.
inline std::string typeHangul(std::string_view text, LayoutKind layout) {
  std::string keys;
  for (const char32_t s : platform::unicode::toUtf32(text)) {
    // A syllable's offset is initial × 21 × 28 + medial × 28 + final; offset 29 gives initial 0,
    // medial (29 / 28) % 21 = 1 and final 29 % 28 = 1.
    if (s >= pommelbox::Jamo::syllableBase && s <= pommelbox::Jamo::syllableLast) {
      const auto offset = s - pommelbox::Jamo::syllableBase;
      const char32_t cho = pommelbox::Jamo::choseong[offset / (21 * 28)];
      const char32_t jung = pommelbox::Jamo::jungseong[(offset / 28) % 21];
      // A zero jongseong entry means no final, and no key is added for it.
      const char32_t jong = pommelbox::Jamo::jongseong[offset % 28];
      if (layout == LayoutKind::dubeolsik) {
        keys += detail::dubeolsikKey(cho) + detail::dubeolsikKey(jung);
        if (jong) keys += detail::dubeolsikKey(jong);
      } else {
        const bool final = layout == LayoutKind::sebeolsikFinal;
        // at throws std::out_of_range for an initial missing from the table; doubled initials
        // there are their base key pressed twice.
        keys += detail::sebeolsikInitials().at(cho) + detail::sebeolsikMedial(jung, final);
        if (jong) keys += detail::sebeolsikFinalKey(jong, final);
      }
    } else {
      // Anything outside the syllable range, jamo included, is appended as its own code point.
      keys += platform::unicode::fromCodePoint(s);
    }
  }
  return keys;
}

}  // namespace testing_support
