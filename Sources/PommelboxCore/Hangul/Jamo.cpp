/*
 * Answers the letter questions declared in the Jamo header from constant tables. Three index
 * tables, one per place in a syllable, are built at compile time from the header's letter lists
 * and map a letter to its index or to -1. The merge tables are short lists searched in order.
 * `syllable` and `finalOf` do the standard precomposed-syllable arithmetic with those indices.
 * Nothing here keeps state between calls.
 */
#include "PommelboxCore/Hangul/Jamo.h"

#include <cstdint>

namespace pommelbox::Jamo {
namespace {

// Every letter the tables know lies in ㄱ (U+3131) ... ㅣ (U+3163), so one
// small array per role answers each lookup with one bounds check.
constexpr char32_t firstLetter = 0x3131;
constexpr char32_t lastLetter = 0x3163;
// Both ends count: 0x3163 − 0x3131 + 1 = 51 slots.
constexpr std::size_t letterCount = lastLetter - firstLetter + 1;

using IndexTable = std::array<std::int8_t, letterCount>;

// Fills every slot with -1, then writes each listed letter's index at its offset from ㄱ, skipping
// list entries before `first`; e.g. ㄴ, entry 2 of the initials, lands in slot 0x3134 − 0x3131 = 3.
template <std::size_t N>
constexpr IndexTable makeIndex(const std::array<char32_t, N>& letters, int first) {
  IndexTable table{};
  for (auto& entry : table) entry = -1;
  for (std::size_t i = static_cast<std::size_t>(first); i < N; ++i) {
    table[letters[i] - firstLetter] = static_cast<std::int8_t>(i);
  }
  return table;
}

constexpr IndexTable choTable = makeIndex(choseong, 0);
constexpr IndexTable jungTable = makeIndex(jungseong, 0);
// Starts at 1 because entry 0 of the finals is the U'\0' placeholder: subtracting ㄱ from it would
// index far outside the array, which a constant expression rejects. Index 0 stays implied as "no
// final".
constexpr IndexTable jongTable = makeIndex(jongseong, 1);

// The range test comes first, so any scalar outside the letters, syllables and ASCII included,
// answers none instead of reading past the array.
std::optional<int> lookup(const IndexTable& table, char32_t letter) {
  if (letter < firstLetter || letter > lastLetter) return std::nullopt;
  // The entries are numbers, small indices or -1 for none, never characters.
  // NOLINTNEXTLINE(bugprone-signed-char-misuse)
  const int index = table[letter - firstLetter];
  if (index < 0) return std::nullopt;
  return index;
}

struct Merge {
  char32_t first;
  char32_t second;
  char32_t result;
};

constexpr std::array<Merge, 7> vowelCombos{{
    {U'ㅗ', U'ㅏ', U'ㅘ'},
    {U'ㅗ', U'ㅐ', U'ㅙ'},
    {U'ㅗ', U'ㅣ', U'ㅚ'},
    {U'ㅜ', U'ㅓ', U'ㅝ'},
    {U'ㅜ', U'ㅔ', U'ㅞ'},
    {U'ㅜ', U'ㅣ', U'ㅟ'},
    {U'ㅡ', U'ㅣ', U'ㅢ'},
}};

constexpr std::array<Merge, 11> finalCombos{{
    {U'ㄱ', U'ㅅ', U'ㄳ'},
    {U'ㄴ', U'ㅈ', U'ㄵ'},
    {U'ㄴ', U'ㅎ', U'ㄶ'},
    {U'ㄹ', U'ㄱ', U'ㄺ'},
    {U'ㄹ', U'ㅁ', U'ㄻ'},
    {U'ㄹ', U'ㅂ', U'ㄼ'},
    {U'ㄹ', U'ㅅ', U'ㄽ'},
    {U'ㄹ', U'ㅌ', U'ㄾ'},
    {U'ㄹ', U'ㅍ', U'ㄿ'},
    {U'ㄹ', U'ㅎ', U'ㅀ'},
    {U'ㅂ', U'ㅅ', U'ㅄ'},
}};

template <std::size_t N>
std::optional<char32_t> merged(const std::array<Merge, N>& table, char32_t first, char32_t second) {
  for (const Merge& m : table) {
    if (m.first == first && m.second == second) return m.result;
  }
  return std::nullopt;
}

}  // namespace

std::optional<int> choIndex(char32_t letter) { return lookup(choTable, letter); }
std::optional<int> jungIndex(char32_t letter) { return lookup(jungTable, letter); }
std::optional<int> jongIndex(char32_t letter) { return lookup(jongTable, letter); }

std::optional<char32_t> vowelCombo(char32_t first, char32_t second) { return merged(vowelCombos, first, second); }

std::optional<char32_t> finalCombo(char32_t first, char32_t second) { return merged(finalCombos, first, second); }

std::optional<std::pair<char32_t, char32_t>> finalSplit(char32_t compound) {
  for (const Merge& m : finalCombos) {
    if (m.result == compound) return std::pair{m.first, m.second};
  }
  return std::nullopt;
}

std::optional<char32_t> doubledInitial(char32_t letter) {
  switch (letter) {
    case U'ㄱ': return U'ㄲ';
    case U'ㄷ': return U'ㄸ';
    case U'ㅂ': return U'ㅃ';
    case U'ㅅ': return U'ㅆ';
    case U'ㅈ': return U'ㅉ';
    default: return std::nullopt;
  }
}

std::optional<char32_t> doubledFinal(char32_t letter) {
  switch (letter) {
    case U'ㄱ': return U'ㄲ';
    case U'ㅅ': return U'ㅆ';
    default: return std::nullopt;
  }
}

// A letter counts if it can open or close a syllable, so ㄳ (a final only) and ㄸ (an initial only)
// are both consonants.
bool isConsonant(char32_t letter) { return choIndex(letter) || jongIndex(letter); }

bool isVowel(char32_t letter) { return jungIndex(letter).has_value(); }

std::optional<char32_t> syllable(char32_t cho, char32_t jung, std::optional<char32_t> jong) {
  const auto c = choIndex(cho);
  const auto v = jungIndex(jung);
  if (!c || !v) return std::nullopt;
  // A final with no final index becomes 0, the same as no final, which yields the open syllable.
  const int f = jong ? jongIndex(*jong).value_or(0) : 0;
  // Each initial spans 21 × 28 scalars and each medial 28. Example: 한 is ㅎ (18), ㅏ (0), ㄴ (4): (18
  // × 21 + 0) × 28 + 4 = 10588, and 0xAC00 + 10588 = 0xD55C.
  return syllableBase + static_cast<char32_t>((*c * 21 + *v) * 28 + f);
}

std::optional<char32_t> finalOf(char32_t s) {
  if (s < syllableBase || s > syllableLast) return std::nullopt;
  // The remainder is the final's index: for 한, 10588 mod 28 = 4, entry ㄴ; 0 means no final.
  const auto f = (s - syllableBase) % 28;
  if (f == 0) return std::nullopt;
  return jongseong[f];
}

}  // namespace pommelbox::Jamo
