/*
 * Reads a word typed on the Latin layout as Korean by composing it on each layout in order and
 * taking the first that composes, passes the capital check where the layout asks for it, and
 * leaves no stray jamo. evaluate yields both the reading and that layout; read and inputSourceID
 * are both answered from it.
 */
#include "PommelboxCore/Typo/KoreanLanguage.h"

#include "PommelboxCore/Hangul/HangulComposer.h"
#include "PommelboxCore/Text/TextCharacters.h"

namespace pommelbox {
namespace {

bool isUppercaseCharacter(std::string_view c) {
  // A single byte counts only when it is A to Z; otherwise a character counts when upper-casing
  // leaves it unchanged and lower-casing changes it, so a character without case never counts.
  if (c.size() == 1) return c[0] >= 'A' && c[0] <= 'Z';
  return text::uppercased(c) == c && text::lowercased(c) != c;
}

}  // namespace

bool KoreanLanguage::canRead(std::string_view character) const {
  // Any ASCII letter is readable even when no layout has a key for it.
  if (character.size() == 1 && text::isASCIILetter(character[0])) return true;
  for (const KoreanLayoutRef& layout : layouts_) {
    if (layout->key(character)) return true;
  }
  return false;
}

KoreanLanguage::Evaluation KoreanLanguage::evaluate(std::string_view word) const {
  bool seen = false;
  std::optional<int> capital;  // computed once, on the first layout that asks
  for (const KoreanLayoutRef& layout : layouts_) {
    const auto result = HangulComposer::compose(word, *layout);
    if (!result) continue;
    seen = true;
    if (layout->capitalMeansEnglish()) {
      // The capital check depends only on the word, so it is done at most once whichever layouts
      // ask for it.
      if (!capital) capital = hasEnglishOnlyCapital(word) ? 1 : 0;
      if (*capital) continue;
    }
    // Stricter than the input method's detection: even one trailing lone
    // consonant disqualifies the layout.
    if (result->hasStrayJamo()) continue;
    return {LanguageReading::converted(TypoAction::text(result->text())), layout};
  }
  // Not this language when some layout composed the word but each was rejected; not covered when
  // none composed it, as with an empty layout list.
  return {seen ? LanguageReading::notThisLanguage() : LanguageReading::notCovered(), std::nullopt};
}

std::optional<std::string> KoreanLanguage::inputSourceID(std::string_view word) const {
  const Evaluation e = evaluate(word);
  if (!e.layout) return std::nullopt;
  return std::string((*e.layout)->inputSourceID());
}

bool KoreanLanguage::hasEnglishOnlyCapital(std::string_view word) {
  bool found = false;
  text::forEachCharacter(word, [&](std::string_view c) {
    if (isUppercaseCharacter(c) && !DubeolsikLayout::isKoreanShiftKey(c)) found = true;
    // The callback's answer turns false once a capital that is not a Korean shift key has been
    // seen.
    return !found;
  });
  return found;
}

}  // namespace pommelbox
