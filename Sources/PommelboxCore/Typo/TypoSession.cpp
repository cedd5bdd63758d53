/*
 * Keeps the keys of the word in progress and, at a boundary, turns the decider's verdict into a
 * replacement. handle stamps the clock, then appends, erases or resets; a boundary is judged
 * before the buffer is cleared. A poisoned word ignores characters and backspaces until a reset, a
 * boundary or the idle timeout clears it. Whether a Korean source was given at creation chooses
 * judge's path.
 */
#include "PommelboxCore/Typo/TypoSession.h"

#include "Platform/Foundation/Clock.h"
#include "PommelboxCore/Hangul/HangulComposer.h"
#include "PommelboxCore/Text/TextCharacters.h"
#include "PommelboxCore/Typo/JapaneseLanguage.h"
#include "PommelboxCore/Typo/TypoDecider.h"

namespace pommelbox {

TypoSession::TypoSession(std::shared_ptr<const TypoDecider> decider, std::optional<KoreanLayoutRef> koreanSource,
                         Clock now)
    : decider_(std::move(decider)),
      koreanSource_(std::move(koreanSource)),
      now_(now ? std::move(now) : Clock(platform::systemUptime)) {
  // Room for a whole word of multi-byte characters: the buffer never grows
  // while typing.
  buffer_.reserve(maxWordLength * 4);
}

void TypoSession::clear() {
  buffer_.clear();
  characters_ = 0;
  poisoned_ = false;
}

bool TypoSession::canRead(std::string_view character) const {
  if (!koreanSource_) return decider_->canRead(character);
  // On a Korean source only single ASCII bytes are kept: letters always, anything else only when
  // the layout has it as a key.
  if (character.size() != 1 || static_cast<unsigned char>(character[0]) >= 0x80) return false;
  if (text::isASCIILetter(character[0])) return true;
  return (*koreanSource_)->key(character).has_value();
}

std::optional<TypoSession::Replacement> TypoSession::handle(const Input& input) {
  const double t = now_();
  // More than 2.0 seconds since the previous input starts a new word: inputs at 10.0 then 12.5
  // clear first; exactly 2.0 apart do not.
  if (lastInput_ && t - *lastInput_ > idleTimeout) clear();
  lastInput_ = t;

  if (const auto* c = std::get_if<Input::Char>(&input.value)) {
    if (poisoned_) return std::nullopt;
    if (characters_ < maxWordLength && canRead(c->character)) {
      buffer_ += c->character;
      ++characters_;
    } else {
      // Clearing comes before poisoning because clear resets the flag; the rest of the word is
      // then ignored.
      clear();
      poisoned_ = true;
    }
    return std::nullopt;
  }
  if (std::holds_alternative<Input::Backspace>(input.value)) {
    if (poisoned_) return std::nullopt;
    if (buffer_.empty()) {
      // Erasing past the word's start touches unknown text, so the word can no longer be judged.
      poisoned_ = true;
    } else if (static_cast<unsigned char>(buffer_.back()) < 0x80 && buffer_.back() != '\n') {
      buffer_.pop_back();  // the keys of a word are ASCII: one byte, one character
      --characters_;
    } else {
      const auto chars = text::characters(buffer_);
      buffer_.resize(buffer_.size() - chars.back().size());
      --characters_;
    }
    return std::nullopt;
  }
  if (std::holds_alternative<Input::Reset>(input.value)) {
    clear();
    return std::nullopt;
  }
  auto replacement = judge(std::get<Input::Boundary>(input.value).character);
  clear();
  return replacement;
}

std::optional<TypoSession::Replacement> TypoSession::judge(const std::string& boundary) const {
  if (poisoned_ || buffer_.empty()) return std::nullopt;
  if (exceptions_ && !exceptions_->empty() && exceptions_->contains(text::lowercased(buffer_))) return std::nullopt;
  const int typed = static_cast<int>(characters_);

  if (!koreanSource_) {
    const TypoDecider::Detailed decision = decider_->decideDetailed(buffer_);
    const TypoReading::Converted* converted = decision.reading.asConverted();
    if (!converted) return std::nullopt;
    Replacement r;
    r.expectation = ScreenExpectation::typed(buffer_ + boundary);
    // The boundary character is erased too: six typed characters and a space give 7.
    r.deleteCount = typed + 1;
    if (const auto* text = converted->action.asText()) {
      r.text = text->text;
      // Japanese text gets no boundary back, so the space that ended the word is dropped.
      if (converted->language != JapaneseLanguage::languageID) r.text += boundary;
      r.switchTo = decision.switchTo;
    } else {
      r.replayInto = converted->action.asReplay()->inputSourceID;
      r.keys = buffer_;
    }
    return r;
  }

  const KoreanLayout& layout = **koreanSource_;
  const auto composed = HangulComposer::compose(buffer_, layout);
  if (!composed) return std::nullopt;
  const int onScreen = static_cast<int>(composed->units.size());
  Replacement r;
  r.expectation = ScreenExpectation::hangulWord(typed);
  // Deletion counts Hangul units on screen, not keys: six keys composing into two syllables delete
  // 3.
  r.deleteCount = onScreen + 1;
  r.replayInto = std::string(englishSourceID);
  r.appendSpace = true;
  if (decider_->isEnglishTypedOnKorean(buffer_, layout)) {
    r.keys = buffer_;
    return r;
  }
  if (!text::isASCIILetterWord(buffer_)) return std::nullopt;
  auto split = decider_->splitEnglishAndKorean(buffer_, layout);
  if (!split) return std::nullopt;
  // The English prefix is replayed in the English source, the particle is typed as Hangul, and the
  // Korean layout is selected afterwards.
  r.keys = std::move(split->prefix);
  r.text = std::move(split->rest);
  r.switchTo = std::string(layout.inputSourceID());
  return r;
}

}  // namespace pommelbox
