/*
 * Finds the Hangul word that a trailing space has just ended, by walking back over characters to
 * the previous whitespace and checking every scalar of the word against the Hangul blocks.
 */
#include "PommelboxCore/Typo/ScreenSnippet.h"

#include <vector>

#include "Platform/Foundation/Unicode.h"
#include "PommelboxCore/Text/TextCharacters.h"

namespace pommelbox {
namespace {

bool isHangulScalar(char32_t s) {
  return (s >= 0x1100 && s <= 0x11FF) || (s >= 0x3130 && s <= 0x318F) || (s >= 0xA960 && s <= 0xA97F) ||
         (s >= 0xAC00 && s <= 0xD7A3) || (s >= 0xD7B0 && s <= 0xD7FF);
}

bool isWhitespaceCharacter(std::string_view character) {
  const std::u32string scalars = platform::unicode::toUtf32(character);
  // Only the first scalar of a character decides whether it counts as whitespace.
  return !scalars.empty() && platform::unicode::isWhitespace(scalars.front());
}

}  // namespace

std::optional<HangulWordOnScreen> hangulWordBeforeSpace(const ScreenSnippet& snippet) {
  const std::vector<std::string_view> chars = text::characters(snippet.text);
  if (chars.empty() || chars.back() != " ") return std::nullopt;
  const std::size_t end = chars.size() - 1;
  std::size_t start = end;
  while (start > 0 && !isWhitespaceCharacter(chars[start - 1])) --start;
  if (start == end) return std::nullopt;
  // A word running to the snippet's first character may continue before it, unless the snippet
  // begins at the start of the field.
  if (start == 0 && !snippet.reachesStart) return std::nullopt;
  for (std::size_t i = start; i < end; ++i) {
    for (const char32_t s : platform::unicode::toUtf32(chars[i])) {
      if (!isHangulScalar(s)) return std::nullopt;
    }
  }
  // The offsets come from views into snippet.text, so the word points into the caller's snippet
  // and is valid only while that snippet lives.
  const std::size_t from = static_cast<std::size_t>(chars[start].data() - snippet.text.data());
  const std::size_t to = static_cast<std::size_t>(chars[end].data() - snippet.text.data());
  return HangulWordOnScreen{std::string_view(snippet.text).substr(from, to - from), end - start};
}

}  // namespace pommelbox
