#pragma once
// Follows the word being typed, one keystroke at a time, and when the word
// ends decides whether it was typed on the wrong layout and what should
// replace it. Keeps only the keys of the current word; never looks at the
// screen and never posts events.
//
// A session watches one kind of source, fixed at creation:
//   - a Latin layout (no Korean source): the decider judges whether the word
//     belongs to one of the typing languages (Korean, Japanese romaji,
//     Russian…) and gives its text or the source to replay it in;
//   - a Korean layout: the keys' US-position characters are collected, and
//     the word is checked for English typed on the Korean layout, or English
//     followed by a Korean particle.
//
// Characters are user-perceived characters throughout. Used from one thread
// at a time (the main thread, through the corrector).

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>

#include "PommelboxCore/Hangul/KoreanLayout.h"

namespace pommelbox {

class TypoDecider;

// What the text before the caret must show for a replacement to be applied.
struct ScreenExpectation {
  // The text before the caret ends with exactly this text.
  struct Typed {
    std::string text;
    bool operator==(const Typed&) const = default;
  };
  // A space preceded by a word of Hangul only, at most `maxChars` long.
  struct HangulWord {
    int maxChars = 0;
    bool operator==(const HangulWord&) const = default;
  };
  // The screen is not consulted (replacements applied directly).
  struct None {
    bool operator==(const None&) const = default;
  };

  std::variant<Typed, HangulWord, None> value;

  static ScreenExpectation typed(std::string text) { return {Typed{std::move(text)}}; }
  static ScreenExpectation hangulWord(int maxChars) { return {HangulWord{maxChars}}; }
  static ScreenExpectation none() { return {None{}}; }

  bool operator==(const ScreenExpectation&) const = default;
};

class TypoSession {
 public:
  static constexpr std::size_t maxWordLength = 40;
  static constexpr double idleTimeout = 2.0;
  // The source English words are replayed into.
  static constexpr std::string_view englishSourceID = "com.apple.keylayout.ABC";

  // One keystroke.
  struct Input {
    // A character key.
    struct Char {
      std::string character;
      bool operator==(const Char&) const = default;
    };
    // A key that ends the word, with what it typed (a space).
    struct Boundary {
      std::string character;
      bool operator==(const Boundary&) const = default;
    };
    struct Backspace {
      bool operator==(const Backspace&) const = default;
    };
    // The current word can no longer be known: a shortcut, a key that types
    // no character, a click, another application.
    struct Reset {
      bool operator==(const Reset&) const = default;
    };

    std::variant<Char, Boundary, Backspace, Reset> value;

    static Input character(std::string c) { return {Char{std::move(c)}}; }
    static Input boundary(std::string c) { return {Boundary{std::move(c)}}; }
    static Input backspace() { return {Backspace{}}; }
    static Input reset() { return {Reset{}}; }

    bool operator==(const Input&) const = default;
  };

  // What to do about a word typed on the wrong layout.
  struct Replacement {
    ScreenExpectation expectation;
    // Characters to erase before typing; the corrector puts the count the
    // screen confirms in its place.
    int deleteCount = 0;
    // Typed as Unicode (may be empty).
    std::string text;
    // When present, switch to this source and press `keys` there.
    std::optional<std::string> replayInto;
    std::string keys;
    bool appendSpace = false;
    // The source to select shortly after.
    std::optional<std::string> switchTo;

    Replacement with(int count) const {
      Replacement copy = *this;
      copy.deleteCount = count;
      return copy;
    }
    // What the screen must show is not part of what is done.
    bool operator==(const Replacement& other) const {
      return deleteCount == other.deleteCount && text == other.text && replayInto == other.replayInto &&
             keys == other.keys && appendSpace == other.appendSpace && switchTo == other.switchTo;
    }
  };

  using Exceptions = std::unordered_set<std::string>;
  using Clock = std::function<double()>;

  // Without a Korean source the session watches a Latin layout. A null
  // clock reads the system's uptime.
  TypoSession(std::shared_ptr<const TypoDecider> decider, std::optional<KoreanLayoutRef> koreanSource, Clock now = {});

  // A replacement comes only for a boundary.
  std::optional<Replacement> handle(const Input& input);

  // Words never replaced, compared with the lower-cased word. Shared, so
  // that the corrector hands in the same set at every key without copying.
  void setExceptions(std::shared_ptr<const Exceptions> exceptions) { exceptions_ = std::move(exceptions); }
  const std::shared_ptr<const Exceptions>& exceptions() const { return exceptions_; }

  const TypoDecider& decider() const { return *decider_; }
  const std::optional<KoreanLayoutRef>& koreanSource() const { return koreanSource_; }
  // The keys of the current word, and whether it can no longer be judged.
  const std::string& buffer() const { return buffer_; }
  bool isPoisoned() const { return poisoned_; }

 private:
  bool canRead(std::string_view character) const;
  std::optional<Replacement> judge(const std::string& boundary) const;
  void clear();

  std::shared_ptr<const TypoDecider> decider_;
  std::optional<KoreanLayoutRef> koreanSource_;
  Clock now_;
  std::shared_ptr<const Exceptions> exceptions_;
  std::string buffer_;
  std::size_t characters_ = 0;  // in `buffer_`
  bool poisoned_ = false;
  std::optional<double> lastInput_;
};

}  // namespace pommelbox
