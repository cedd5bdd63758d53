/*
 * Splits, counts and case-maps text by user-perceived characters. Text whose bytes are all ASCII
 * is handled byte by byte, counting CR LF as one character. Any other text goes to the platform's
 * Unicode grapheme and case functions.
 */
#include "PommelboxCore/Text/TextCharacters.h"

#include <algorithm>

#include "Platform/Foundation/Unicode.h"

namespace pommelbox::text {

bool isASCII(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::vector<std::string_view> characters(std::string_view text) {
  std::vector<std::string_view> out;
  // Reserving the byte count suffices, because no text has more characters than bytes.
  out.reserve(text.size());
  forEachCharacter(text, [&](std::string_view c) {
    out.push_back(c);
    return true;
  });
  return out;
}

// One pass: the input method counts its keys after every key.
std::size_t characterCount(std::string_view text) {
  // Starts from the byte count and subtracts one per CR LF pair. For example, "a\r\nb" has 4 bytes
  // and 3 characters.
  std::size_t n = text.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The first non-ASCII byte hands the whole text to grapheme counting, and the partial count is
    // discarded.
    if (static_cast<unsigned char>(text[i]) >= 0x80) return platform::unicode::graphemeCount(text);
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') --n;
  }
  return n;
}

bool isASCIILetterWord(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return isASCIILetter(c); });
}

void appendUTF8(std::string& out, char32_t c) {
  char bytes[4];
  out.append(bytes, encodeUTF8(c, bytes));
}

std::string lowercased(std::string_view text) {
  // Only all-ASCII text is mapped byte by byte; anything else goes through full Unicode case
  // mapping.
  if (isASCII(text)) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  }
  return platform::unicode::lowercased(text);
}

std::string uppercased(std::string_view text) {
  if (isASCII(text)) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
  }
  return platform::unicode::uppercased(text);
}

namespace detail {
std::vector<std::string_view> graphemes(std::string_view text) { return platform::unicode::graphemes(text); }
}  // namespace detail

}  // namespace pommelbox::text
