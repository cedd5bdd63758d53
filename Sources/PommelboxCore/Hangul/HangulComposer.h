#pragma once
// Turns typed keys into Hangul. Composition is a pure function of the whole
// key sequence: callers keep the raw keys, so the same keys can be tried on
// several layouts. The functions compose a sequence afresh; `Composition`
// follows one as it grows and shrinks a key at a time, with the same answers.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "PommelboxCore/Hangul/HangulKey.h"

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

// The composition of keys typed one at a time on one layout. After every key
// it keeps the automaton's state, so a key costs the same however long the
// word, and taking the last key back restores the state before it instead
// of composing the rest again. Its answers are always those of the
// functions above for the keys held: `isComposed` whether `compose` gives a
// result, `isBroken` and `appendText` that result's.
//
// Keys are pushed one user-perceived character at a time: the caller splits
// its text into characters. Room for `expectedKeys` keys is reserved up
// front, so holding up to that many allocates nothing. A plain value.
class Composition {
 public:
  Composition(std::shared_ptr<const KoreanLayout> layout, std::size_t expectedKeys);

  void push(std::string_view character);
  // False when no key is held.
  bool pop();
  void clear();

  std::size_t size() const { return held_.size() + unmapped_; }
  // Every key held is a key of the layout.
  bool isComposed() const { return unmapped_ == 0; }
  // The composition is broken (`Result::isBroken`); false when not composed.
  bool isBroken() const { return isComposed() && (state_.flags & State::broken) != 0; }
  // The composed text, while `isComposed`; valid until the next change.
  std::string_view text() const { return {text_.data(), textSize_}; }
  // Appends the composed text to `out`; nothing when not composed.
  void appendText(std::string& out) const;

  // The automaton between keys: the syllable under construction, how much
  // text the settled units make, the verdict on them so far, and whether
  // the whole text is broken once the open syllable is closed. Kept small:
  // one is written for every key. Of no use outside the composer, which
  // reads it from helpers of its own.
  struct State {
    enum Flag : std::uint8_t { endsWithConsonant = 1, anyRole = 2, broken = 4 };
    char32_t cho = 0, jung = 0, jong = 0;  // 0 for an empty slot
    std::uint32_t textSize = 0;
    std::uint32_t strays = 0;
    std::uint8_t flags = 0;  // of Flag; anyRole: a key so far has a role, the three-set automaton's
  };

 private:
  void step(const HangulKey& key);
  void replay();
  void close();

  std::shared_ptr<const KoreanLayout> layout_;
  const std::array<std::optional<HangulKey>, 128>* table_;  // the layout's `asciiKeys`
  // A key of the layout and the state before it.
  struct Held {
    HangulKey key;
    State before;
  };
  std::vector<Held> held_;    // the keys while all are the layout's
  std::size_t unmapped_ = 0;  // keys from the first that is none of the layout's on
  State state_;               // after all of `held_`
  // The settled units of `state_`, then its open syllable closed, in the
  // first `textSize_` bytes; the rest is room for the keys to come.
  std::vector<char> text_;
  std::size_t textSize_ = 0;
  bool threeSet_ = false;  // the automaton that made the states
};

// The two-set automaton over plain letters.
Result compose(std::span<const char32_t> jamos);
// The three-set automaton over keys with roles.
Result composeRoles(std::span<const HangulKey> keys);

}  // namespace HangulComposer
}  // namespace pommelbox
