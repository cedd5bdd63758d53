#pragma once
// Korean typed on the Latin layout: the word is read key for key on the
// user's Korean layouts, and the first layout that turns it into clean Hangul
// gives the reading (and the input source to switch to).

#include <optional>
#include <string>
#include <string_view>

#include "PommelboxCore/Hangul/KoreanLayout.h"
#include "PommelboxCore/Typo/TypingLanguage.h"

namespace pommelbox {

class KoreanLanguage final : public TypingLanguage {
 public:
  static constexpr std::string_view languageID = "ko";

  struct Evaluation {
    LanguageReading reading;
    std::optional<KoreanLayoutRef> layout;  // the layout of a converted reading
  };

  // An empty list reads every word as not covered.
  explicit KoreanLanguage(KoreanLayoutList layouts) : layouts_(std::move(layouts)) {}

  std::string_view id() const override { return languageID; }
  bool canRead(std::string_view character) const override;
  LanguageReading read(std::string_view word) const override { return evaluate(word).reading; }
  std::span<const KoreanLayoutRef> particleLayouts() const override { return layouts_; }
  std::optional<std::string> sourceAfterText(std::string_view word) const override { return inputSourceID(word); }

  Evaluation evaluate(std::string_view word) const;
  std::optional<std::string> inputSourceID(std::string_view word) const;

  // The word holds an upper-case character that is not one of the shifted
  // Dubeolsik keys — a sign of English on a layout that uses capitals.
  static bool hasEnglishOnlyCapital(std::string_view word);

  const KoreanLayoutList& layouts() const { return layouts_; }

 private:
  KoreanLayoutList layouts_;
};

}  // namespace pommelbox
