#pragma once
// What the product knows of the Korean alphabet: which letters open, fill and
// close a syllable, which pairs merge, how a merged final splits again, and the
// Unicode arithmetic that turns three letters into a precomposed syllable.
//
// Letters are Hangul Compatibility Jamo (U+3131...U+318E), one scalar each —
// the form keyboard layouts deliver and unfinished letters are shown in. The
// tables are constant and may be read from any thread.

#include <array>
#include <optional>
#include <utility>

namespace pommelbox::Jamo {

// The 19 initials in the standard's leading-consonant order.
inline constexpr std::array<char32_t, 19> choseong{U'ㄱ', U'ㄲ', U'ㄴ', U'ㄷ', U'ㄸ', U'ㄹ', U'ㅁ', U'ㅂ', U'ㅃ', U'ㅅ',
                                                   U'ㅆ', U'ㅇ', U'ㅈ', U'ㅉ', U'ㅊ', U'ㅋ', U'ㅌ', U'ㅍ', U'ㅎ'};

// The 21 medials, contiguous from ㅏ (U+314F) to ㅣ (U+3163).
inline constexpr std::array<char32_t, 21> jungseong{U'ㅏ', U'ㅐ', U'ㅑ', U'ㅒ', U'ㅓ', U'ㅔ', U'ㅕ',
                                                    U'ㅖ', U'ㅗ', U'ㅘ', U'ㅙ', U'ㅚ', U'ㅛ', U'ㅜ',
                                                    U'ㅝ', U'ㅞ', U'ㅟ', U'ㅠ', U'ㅡ', U'ㅢ', U'ㅣ'};

// Entry 0 is "no final"; 1...27 are the finals in trailing-consonant order.
inline constexpr std::array<char32_t, 28> jongseong{
    U'\0', U'ㄱ', U'ㄲ', U'ㄳ', U'ㄴ', U'ㄵ', U'ㄶ', U'ㄷ', U'ㄹ', U'ㄺ', U'ㄻ', U'ㄼ', U'ㄽ', U'ㄾ',
    U'ㄿ', U'ㅀ', U'ㅁ', U'ㅂ', U'ㅄ', U'ㅅ', U'ㅆ', U'ㅇ', U'ㅈ', U'ㅊ', U'ㅋ', U'ㅌ', U'ㅍ', U'ㅎ'};

inline constexpr char32_t syllableBase = 0xAC00;
inline constexpr char32_t syllableLast = 0xD7A3;

// Index of a letter in its table; none for letters that cannot take that place.
// `jongIndex` answers 1...27 (there is no entry for the empty final).
std::optional<int> choIndex(char32_t letter);
std::optional<int> jungIndex(char32_t letter);
std::optional<int> jongIndex(char32_t letter);

// The ordered merge tables (the reverse order merges nothing).
std::optional<char32_t> vowelCombo(char32_t first, char32_t second);
std::optional<char32_t> finalCombo(char32_t first, char32_t second);
// A compound final split back into its two letters (ㄺ → ㄹ, ㄱ); the doubled
// finals ㄲ and ㅆ are no compounds and have no split.
std::optional<std::pair<char32_t, char32_t>> finalSplit(char32_t compound);
// Consonants that double when typed twice as an initial (ㄱ ㄷ ㅂ ㅅ ㅈ) or as
// a final (ㄱ ㅅ).
std::optional<char32_t> doubledInitial(char32_t letter);
std::optional<char32_t> doubledFinal(char32_t letter);

// One of the 19 initials or the 27 finals.
bool isConsonant(char32_t letter);
bool isVowel(char32_t letter);

// The precomposed syllable of an initial, a medial and an optional final.
// A final that cannot close a syllable (ㄸ, say) is dropped. Outside callers
// only ever pass a valid initial and medial; should one not be, the answer is
// none rather than a scalar outside the syllable block.
std::optional<char32_t> syllable(char32_t cho, char32_t jung, std::optional<char32_t> jong = std::nullopt);

// The final letter of a precomposed syllable, none for an open syllable or
// any other scalar.
std::optional<char32_t> finalOf(char32_t syllable);

}  // namespace pommelbox::Jamo
