#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pommelbox {

// Text read from the focused field just before the caret.
struct ScreenSnippet {
  std::string text;           // up to the asked number of characters before the caret
  bool reachesStart = false;  // `text` begins at the very start of the field

  bool operator==(const ScreenSnippet&) const = default;
};

// A word of Hangul only, just ended with a space, as the snippet shows it.
struct HangulWordOnScreen {
  std::string_view word;  // into the snippet's text
  std::size_t characters = 0;
};

// The characters between the last whitespace and the trailing space, when
// every scalar of them is Hangul (jamo of any block or syllables). None
// without a trailing space, for an empty word, or when the word may begin
// before the snippet (no whitespace before it and the snippet does not reach
// the start of the field).
std::optional<HangulWordOnScreen> hangulWordBeforeSpace(const ScreenSnippet& snippet);

}  // namespace pommelbox
