#pragma once
// User-perceived characters of typed text. Almost everything typed into the
// composer and the word checks is ASCII, where every byte is one character
// (CR LF being the only pair that joins); other text goes through the
// grapheme segmentation of the Unicode helpers.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pommelbox::text {

bool isASCII(std::string_view text);

// The characters of `text`, in order, as views into it.
std::vector<std::string_view> characters(std::string_view text);
std::size_t characterCount(std::string_view text);

// Calls `f(character)` for each character in order; `f` returns false to stop.
template <class F>
void forEachCharacter(std::string_view text, F&& f);

// A–Z or a–z.
constexpr bool isASCIILetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Every character is an ASCII letter (true for the empty text).
bool isASCIILetterWord(std::string_view text);
// Appends one scalar as UTF-8 (the replacement character for one that is
// no scalar value).
void appendUTF8(std::string& out, char32_t scalar);
// The same into `out`, which has room for 4 bytes; answers the bytes written.
constexpr std::size_t encodeUTF8(char32_t scalar, char* out);
// Full Unicode lower-casing with an ASCII fast path.
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);

namespace detail {
std::vector<std::string_view> graphemes(std::string_view text);
}

constexpr std::size_t encodeUTF8(char32_t c, char* out) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

template <class F>
void forEachCharacter(std::string_view text, F&& f) {
  if (isASCII(text)) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const std::size_t n = (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      if (!f(text.substr(i, n))) return;
      i += n - 1;
    }
    return;
  }
  for (std::string_view c : detail::graphemes(text)) {
    if (!f(c)) return;
  }
}

}  // namespace pommelbox::text
