/*
 * Text helpers over UTF-8 views: pure ASCII text is handled byte by byte here, and anything else
 * goes to the platform's Unicode functions for grapheme splitting and case mapping.
 */
#include "PommelboxCore/Typo/TextCharacters.h"

#include <algorithm>

#include "Platform/Foundation/Unicode.h"

namespace pommelbox::text {

bool isASCII(std::string_view text) {
  // The cast to unsigned char makes bytes 0x80 and above fail the test even where plain char is
  // signed and those bytes would be negative.
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::vector<std::string_view> characters(std::string_view text) {
  std::vector<std::string_view> out;
  // Each character takes at least one byte, so text.size() is an upper bound on the number of
  // pieces.
  out.reserve(text.size());
  forEachCharacter(text, [&](std::string_view c) {
    out.push_back(c);
    return true;
  });
  return out;
}

std::size_t characterCount(std::string_view text) {
  if (isASCII(text)) {
    std::size_t n = text.size();
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
      // In ASCII text every byte is one character except CR followed by LF, which forms a single
      // grapheme: "a\r\nb" has 4 bytes and counts as 3.
      if (text[i] == '\r' && text[i + 1] == '\n') --n;
    }
    return n;
  }
  return platform::unicode::graphemeCount(text);
}

bool isASCIILetterWord(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return isASCIILetter(c); });
}

void appendUTF8(std::string& out, char32_t c) {
  // Values past U+10FFFF and UTF-16 surrogates have no UTF-8 form, so they are written as U+FFFD.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    // Example: U+00E9 gives 0xC3 0xA9, the bits above the low six after 0xC0 and the low six after
    // 0x80.
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string lowercased(std::string_view text) {
  // Only A to Z change on the ASCII path, so the result keeps the input's length.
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
