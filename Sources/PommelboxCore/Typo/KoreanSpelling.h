#pragma once
// Fixes a short list of common Korean misspellings in committed text, and
// offers the same fix for a word just typed in another application.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "PommelboxCore/Typo/ScreenSnippet.h"

namespace pommelbox::KoreanSpelling {

inline constexpr std::size_t maxWordLength = 40;

// Erase `deleteCount` characters before the caret and type `text`.
struct Fix {
  int deleteCount = 0;
  std::string text;

  bool operator==(const Fix&) const = default;
};

std::string fixed(std::string_view text);

// For a word just ended with a space: erase it with its space and retype the
// fixed word and the space. None when nothing needs fixing or the word cannot
// be seen whole.
std::optional<Fix> correction(const ScreenSnippet& screenBefore);

}  // namespace pommelbox::KoreanSpelling
