#pragma once
// Unicode helpers over ICU. All texts are UTF-8; invalid UTF-8 is treated as
// U+FFFD per bad byte sequence, never as undefined behaviour.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::unicode {

// Canonical composition (NFC) and decomposition (NFD).
std::string nfc(std::string_view text);
std::string nfd(std::string_view text);

// Full lower- and upper-case mapping (locale-independent root rules).
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);
// Simple case folding, as used for case-insensitive matching.
std::string caseFolded(std::string_view text);

// Two texts are canonically equivalent when their NFC forms are equal.
bool canonicallyEqual(std::string_view a, std::string_view b);

// User-perceived characters (extended grapheme clusters).
std::size_t graphemeCount(std::string_view text);
std::vector<std::string_view> graphemes(std::string_view text);
// The first `count` user-perceived characters of `text`.
std::string_view graphemePrefix(std::string_view text, std::size_t count);

// UTF-16 length and conversions between UTF-8 byte offsets and UTF-16 offsets.
std::size_t utf16Length(std::string_view text);
std::size_t utf16Offset(std::string_view text, std::size_t byteOffset);  // byteOffset clamped to size
std::size_t byteOffset(std::string_view text, std::size_t utf16Offset);  // clamped to utf16Length

// Code points.
std::u32string toUtf32(std::string_view text);
std::string fromUtf32(std::u32string_view text);
std::string fromCodePoint(char32_t cp);
bool isValidUtf8(std::string_view text);

// Character classes of one code point.
bool isLetter(char32_t cp);
bool isNumber(char32_t cp);           // general category N*
bool isWhitespace(char32_t cp);
int decimalDigitValue(char32_t cp);   // -1 when not a decimal digit (Nd)

}  // namespace platform::unicode
