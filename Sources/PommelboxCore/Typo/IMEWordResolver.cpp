/*
 * Decides each word by the current mode. In English mode, Hangul is tried only for a word the
 * spell checker accepts that is not in the word list. In Korean mode, the resolver checks every
 * layout for clean Hangul, then for English typed on a Korean layout, then for a mixed
 * English-and-Hangul split. Both modes fall back to `mapped`, which turns the typo decider's
 * reading into a decision. The resolver keeps no state besides the decider and the layouts, so the
 * answer depends only on the word and the mode.
 */
#include "PommelboxCore/Typo/IMEWordResolver.h"

#include "PommelboxCore/Hangul/HangulComposer.h"
#include "PommelboxCore/Text/TextCharacters.h"
#include "PommelboxCore/Typo/EnglishModel.h"
#include "PommelboxCore/Typo/JapaneseLanguage.h"
#include "PommelboxCore/Typo/KoreanLanguage.h"

namespace pommelbox {

// Only Hangul and English decisions change the language; Text, Replay and Compose keep the current
// one.
IMELanguage next(IMELanguage current, const IMEWordDecision& after) {
  if (std::holds_alternative<IMEWordDecision::Hangul>(after.value)) return IMELanguage::korean;
  if (std::holds_alternative<IMEWordDecision::English>(after.value)) return IMELanguage::english;
  return current;
}

IMEWordDecision IMEWordResolver::resolve(std::string_view word, IMELanguage current) const {
  return current == IMELanguage::english ? resolveEnglish(word) : resolveKorean(word);
}

// Composes with the first layout only. It gives none when there are no layouts, when a key is not
// a key of that layout, when strays or a pending consonant remain, or when the text comes out
// empty.
std::optional<std::string> IMEWordResolver::cleanHangul(std::string_view word) const {
  if (layouts_.empty()) return std::nullopt;
  const auto result = HangulComposer::compose(word, *layouts_.front());
  if (!result || !result->isClean()) return std::nullopt;
  std::string text = result->text();
  if (text.empty()) return std::nullopt;
  return text;
}

IMEWordDecision IMEWordResolver::resolveEnglish(std::string_view word) const {
  // A word the spell checker knows but the word list lacks, whose keys also
  // make clean Hangul, was meant as Hangul. Without a spell checker every
  // known word is a dictionary word and this never applies.
  const EnglishModel& english = *decider_.english();
  // Words shorter than three characters, words with anything but ASCII letters, words in the list
  // and words the checker rejects all skip the Hangul test.
  if (text::characterCount(word) >= 3 && text::isASCIILetterWord(word) && !english.isDictionaryWord(word) &&
      english.isWord(word)) {
    if (auto hangul = cleanHangul(word)) return IMEWordDecision::hangul(std::move(*hangul));
  }
  return mapped(word, IMELanguage::english);
}

IMEWordDecision IMEWordResolver::resolveKorean(std::string_view word) const {
  bool anyClean = false;
  for (const KoreanLayoutRef& layout : layouts_) {
    const auto result = HangulComposer::compose(word, *layout);
    if (result && result->isClean()) {
      anyClean = true;
      break;
    }
  }
  // One layout that composes the keys into clean Hangul is enough to skip the English-on-Korean
  // test.
  if (!anyClean) {
    for (const KoreanLayoutRef& layout : layouts_) {
      if (decider_.isEnglishTypedOnKorean(word, *layout)) return IMEWordDecision::english();
    }
  }
  for (const KoreanLayoutRef& layout : layouts_) {
    auto split = decider_.mixedTypedOnKorean(word, *layout);
    if (!split) continue;
    // The first layout that yields a split decides. The word composes when the lower-cased prefix
    // is not a dictionary word and the first layout gives clean Hangul; otherwise the prefix and
    // the rest are joined and committed with a space.
    if (!decider_.english()->isDictionaryWord(text::lowercased(split->prefix)) && cleanHangul(word)) {
      return IMEWordDecision::compose();
    }
    return IMEWordDecision::text(split->prefix + split->rest, true);
  }
  return mapped(word, IMELanguage::korean);
}

IMEWordDecision IMEWordResolver::mapped(std::string_view word, IMELanguage current) const {
  const TypoReading reading = decider_.decideDetailed(word).reading;
  const TypoReading::Converted* converted = reading.asConverted();
  // Any reading other than a conversion keeps the mode: an English word stays English, and Korean
  // composes as usual.
  if (!converted) return current == IMELanguage::english ? IMEWordDecision::english() : IMEWordDecision::compose();
  const bool korean = converted->language == KoreanLanguage::languageID;
  if (const auto* replay = converted->action.asReplay()) {
    // The Korean input method already composes these keys, so a Korean replay in Korean mode
    // becomes plain composition.
    if (korean && current == IMELanguage::korean) return IMEWordDecision::compose();
    return IMEWordDecision::replay(replay->inputSourceID, std::string(word));
  }
  const std::string& text = converted->action.asText()->text;
  // Converted Hangul is committed only from English mode; in Korean mode the input method composes
  // it itself.
  if (korean) return current == IMELanguage::english ? IMEWordDecision::hangul(text) : IMEWordDecision::compose();
  // Japanese text is committed without a trailing space; text in every other language gets one.
  return IMEWordDecision::text(text, converted->language != JapaneseLanguage::languageID);
}

}  // namespace pommelbox
