#pragma once
// Decides, at Space, what the word typed in the input method becomes: kept as
// the mode would have it, turned into Hangul or other text, taken as English,
// or replayed into another input source.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "PommelboxCore/Hangul/KoreanLayout.h"
#include "PommelboxCore/Typo/TypoDecider.h"

namespace pommelbox {

enum class IMELanguage : std::uint8_t { korean, english };

struct IMEWordDecision {
  // Commit this Hangul in place of the word; the language becomes Korean.
  struct Hangul {
    std::string text;
    bool operator==(const Hangul&) const = default;
  };
  // Commit this text in place of the word, with a space after it if asked.
  struct Text {
    std::string text;
    bool appendSpace = false;
    bool operator==(const Text&) const = default;
  };
  // Give up the word here and type `keys` again in the input source.
  struct Replay {
    std::string sourceID;
    std::string keys;
    bool operator==(const Replay&) const = default;
  };
  // Finish the word the ordinary way of the current mode.
  struct Compose {
    bool operator==(const Compose&) const = default;
  };
  // The word is English: commit the typed letters; the language becomes English.
  struct English {
    bool operator==(const English&) const = default;
  };

  std::variant<Hangul, Text, Replay, Compose, English> value;

  static IMEWordDecision hangul(std::string t) { return {Hangul{std::move(t)}}; }
  static IMEWordDecision text(std::string t, bool appendSpace) { return {Text{std::move(t), appendSpace}}; }
  static IMEWordDecision replay(std::string sourceID, std::string keys) {
    return {Replay{std::move(sourceID), std::move(keys)}};
  }
  static IMEWordDecision compose() { return {Compose{}}; }
  static IMEWordDecision english() { return {English{}}; }

  bool operator==(const IMEWordDecision&) const = default;
};

// The language once a decision has been carried out.
IMELanguage next(IMELanguage current, const IMEWordDecision& after);

class IMEWordResolver {
 public:
  IMEWordResolver(TypoDecider decider, KoreanLayoutList layouts)
      : decider_(std::move(decider)), layouts_(std::move(layouts)) {}

  // `word` is what was typed: Latin keys in Korean mode, letters in English mode.
  IMEWordDecision resolve(std::string_view word, IMELanguage current) const;

  const TypoDecider& decider() const { return decider_; }
  const KoreanLayoutList& layouts() const { return layouts_; }

 private:
  IMEWordDecision resolveEnglish(std::string_view word) const;
  IMEWordDecision resolveKorean(std::string_view word) const;
  IMEWordDecision mapped(std::string_view word, IMELanguage current) const;
  std::optional<std::string> cleanHangul(std::string_view word) const;

  TypoDecider decider_;
  KoreanLayoutList layouts_;
};

}  // namespace pommelbox
