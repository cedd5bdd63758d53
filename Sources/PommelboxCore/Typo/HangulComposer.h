#pragma once
// Turns typed keys into Hangul. Composition is a pure function of the whole
// key sequence: callers keep the raw keys and compose them afresh whenever
// they need the text, so the same keys can be tried on several layouts.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "PommelboxCore/Typo/HangulKey.h"

namespace pommelbox {

class KoreanLayout;

namespace HangulComposer {

// One piece of output: a precomposed syllable, or a stray letter that did not
// become part of one.
struct Unit {
  enum class Kind : std::uint8_t { syllable, jamo };

  Kind kind = Kind::syllable;
  char32_t character = 0;

  static constexpr Unit syllable(char32_t c) { return {Kind::syllable, c}; }
  static constexpr Unit jamo(char32_t c) { return {Kind::jamo, c}; }

  bool operator==(const Unit&) const = default;
};

struct Result {
  std::vector<Unit> units;

  std::string text() const;
  std::vector<char32_t> strayJamo() const;
  bool hasStrayJamo() const;
  // The last unit is a stray consonant: while typing, that is the initial of
  // the next syllable still waiting for its vowel.
  bool endsWithPendingConsonant() const;
  // More strays than that one pending consonant: the keys do not spell Korean.
  bool isBroken() const;
  // Complete syllables only.
  bool isClean() const { return !isBroken() && !endsWithPendingConsonant(); }

  bool operator==(const Result&) const = default;
};

// Maps each typed character through the layout; none when one is no key of
// it. All-`jamo` keys go to the two-set automaton, any role key sends the
// whole list to the three-set one.
std::optional<Result> compose(std::string_view keys, const KoreanLayout& layout);
// The text of `compose`, built without its units: what the input method
// shows after every key. Short texts allocate nothing.
std::optional<std::string> composeText(std::string_view keys, const KoreanLayout& layout);
// The same, only when the composition is not broken (`Result::isBroken`):
// what layout detection asks of each layout.
std::optional<std::string> composeUnbrokenText(std::string_view keys, const KoreanLayout& layout);
// The composition when it is clean (complete syllables only) with at most
// `maxSyllables` syllables, else none: the same answer as `compose` followed
// by those two tests, but it stops at the first stray letter or the syllable
// past the limit, so keys that are no short word cost little.
std::optional<Result> composeClean(std::string_view keys, const KoreanLayout& layout, std::size_t maxSyllables);
// The same for keys already mapped through a layout.
std::optional<Result> composeClean(std::span<const HangulKey> keys, std::size_t maxSyllables);
// The two-set automaton over plain letters.
Result compose(std::span<const char32_t> jamos);
// The three-set automaton over keys with roles.
Result composeRoles(std::span<const HangulKey> keys);

}  // namespace HangulComposer
}  // namespace pommelbox
