#pragma once
// A language whose words may be typed on the Latin layout by mistake, and the
// values that travel with its readings.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace pommelbox {

class KoreanLayout;

// What a recognised word turns into.
struct TypoAction {
  // Erase the typed word and type this text in its place.
  struct Text {
    std::string text;
    bool operator==(const Text&) const = default;
  };
  // Erase the typed word, switch to this input source and press the same keys
  // again there, so that its input method composes them.
  struct Replay {
    std::string inputSourceID;
    bool operator==(const Replay&) const = default;
  };

  std::variant<Text, Replay> value;

  static TypoAction text(std::string t) { return {Text{std::move(t)}}; }
  static TypoAction replay(std::string sourceID) { return {Replay{std::move(sourceID)}}; }
  const Text* asText() const { return std::get_if<Text>(&value); }
  const Replay* asReplay() const { return std::get_if<Replay>(&value); }

  bool operator==(const TypoAction&) const = default;
};

// One language's answer for a typed word.
struct LanguageReading {
  struct Converted {
    TypoAction action;
    bool operator==(const Converted&) const = default;
  };
  // Some character cannot be typed in this language's mapping.
  struct NotCovered {
    bool operator==(const NotCovered&) const = default;
  };
  // Every character can be read, but the result is no word of the language.
  struct NotThisLanguage {
    bool operator==(const NotThisLanguage&) const = default;
  };

  std::variant<Converted, NotCovered, NotThisLanguage> value;

  static LanguageReading converted(TypoAction action) { return {Converted{std::move(action)}}; }
  static LanguageReading notCovered() { return {NotCovered{}}; }
  static LanguageReading notThisLanguage() { return {NotThisLanguage{}}; }
  const Converted* asConverted() const { return std::get_if<Converted>(&value); }
  bool isNotCovered() const { return std::holds_alternative<NotCovered>(value); }
  bool isNotThisLanguage() const { return std::holds_alternative<NotThisLanguage>(value); }

  bool operator==(const LanguageReading&) const = default;
};

// The decider's verdict on a word.
struct TypoReading {
  struct Converted {
    std::string language;  // the id of the language the word was meant in
    TypoAction action;
    bool operator==(const Converted&) const = default;
  };
  struct English {
    bool operator==(const English&) const = default;
  };
  struct Undecided {
    bool operator==(const Undecided&) const = default;
  };

  std::variant<Converted, English, Undecided> value;

  static TypoReading converted(std::string language, TypoAction action) {
    return {Converted{std::move(language), std::move(action)}};
  }
  static TypoReading english() { return {English{}}; }
  static TypoReading undecided() { return {Undecided{}}; }
  const Converted* asConverted() const { return std::get_if<Converted>(&value); }
  bool isEnglish() const { return std::holds_alternative<English>(value); }

  bool operator==(const TypoReading&) const = default;
};

// No member throws: a word the language cannot read is a reading of its own
// (NotCovered or NotThisLanguage).
class TypingLanguage {
 public:
  virtual ~TypingLanguage() = default;
  // A short language code: "ko", "ja", "ru".
  virtual std::string_view id() const = 0;
  // Whether the character can be part of a word of this language typed on
  // the Latin layout.
  virtual bool canRead(std::string_view character) const = 0;
  virtual LanguageReading read(std::string_view word) const = 0;

  // What the decider asks of a language beyond a word's reading.
  // The Korean layouts whose keys may type a particle after an English word
  // (api + rk: api가); empty for a language typed on no Korean layout.
  virtual std::span<const std::shared_ptr<const KoreanLayout>> particleLayouts() const { return {}; }
  // Whether a romaji particle after an English word (keyboard + wo) belongs
  // to this language.
  virtual bool takesRomajiParticles() const { return false; }
  // The input source to select once a word read in this language was
  // replaced by its text; none when the reading names none.
  virtual std::optional<std::string> sourceAfterText(std::string_view word) const {
    (void)word;
    return std::nullopt;
  }
};

using TypingLanguageRef = std::shared_ptr<const TypingLanguage>;
using TypingLanguageList = std::vector<TypingLanguageRef>;

}  // namespace pommelbox
