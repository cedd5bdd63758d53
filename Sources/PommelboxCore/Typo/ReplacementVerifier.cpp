/*
 * Counts the characters to erase by matching the text before the caret against what the
 * replacement expects: a typed word must be exactly the screen's last characters, while a Hangul
 * word is found by hangulWordBeforeSpace and held to a length limit.
 */
#include "PommelboxCore/Typo/ReplacementVerifier.h"

#include <algorithm>
#include <vector>

#include "PommelboxCore/Text/TextCharacters.h"

namespace pommelbox::ReplacementVerifier {
namespace {

// The screen ends with `typed`, character for character: a match that
// starts inside a character (a combining mark after it) is no match.
std::optional<int> endsWith(const ScreenSnippet& screen, const std::string& typed) {
  if (typed.empty()) return std::nullopt;
  const std::vector<std::string_view> expected = text::characters(typed);
  const std::vector<std::string_view> shown = text::characters(screen.text);
  if (shown.size() < expected.size()) return std::nullopt;
  // The comparison goes by user-perceived character, so typed "e" does not match a screen ending
  // in e with a combining accent, which splits as one character.
  if (!std::equal(expected.begin(), expected.end(), shown.end() - static_cast<std::ptrdiff_t>(expected.size()))) {
    return std::nullopt;
  }
  return static_cast<int>(expected.size());
}

}  // namespace

std::optional<int> deleteCount(const ScreenExpectation& expectation, const ScreenSnippet& screenBefore) {
  if (const auto* typed = std::get_if<ScreenExpectation::Typed>(&expectation.value)) {
    return endsWith(screenBefore, typed->text);
  }
  if (const auto* hangul = std::get_if<ScreenExpectation::HangulWord>(&expectation.value)) {
    const auto onScreen = hangulWordBeforeSpace(screenBefore);
    // A negative maxChars rejects every word.
    if (!onScreen || hangul->maxChars < 0 || onScreen->characters > static_cast<std::size_t>(hangul->maxChars)) {
      return std::nullopt;
    }
    // One more than the word, to take the space as well: a three-syllable word before its space
    // gives 4.
    return static_cast<int>(onScreen->characters) + 1;
  }
  return std::nullopt;
}

}  // namespace pommelbox::ReplacementVerifier
