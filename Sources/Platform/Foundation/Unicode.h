#pragma once
// Unicode helpers over ICU. All texts are UTF-8. Invalid UTF-8 is read as one
// U+FFFD per maximal ill-formed subsequence (the usual "replacement per bad
// sequence" practice), never as undefined behaviour; functions that return
// text return well-formed UTF-8.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::unicode {

// Canonical composition (NFC) and decomposition (NFD).
std::string nfc(std::string_view text);
std::string nfd(std::string_view text);

// Full lower- and upper-case mapping by the locale-independent root rules
// ("ß" upper-cases to "SS", "İ" lower-cases to "i̇").
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);
// Full default case folding, as used for case-insensitive matching
// ("ß" and "SS" both fold to "ss").
std::string caseFolded(std::string_view text);

// Two texts are canonically equivalent when their NFC forms are equal.
bool canonicallyEqual(std::string_view a, std::string_view b);

// User-perceived characters (extended grapheme clusters). The views point
// into `text`; an ill-formed byte sequence stands in a cluster of its own
// like any other U+FFFD.
std::size_t graphemeCount(std::string_view text);
std::vector<std::string_view> graphemes(std::string_view text);
// The same clusters in bulk, for callers that treat most of them one code
// point at a time: `run(begin, end)` gets each stretch of well-formed code
// points that are each a cluster of their own, `cluster(begin, end)` every
// other cluster (CR LF, a letter with its marks, an emoji sequence), in text
// order; together they tile `text`. Most English and Korean text comes in
// runs.
void forEachGraphemeRun(std::string_view text, const std::function<void(std::size_t, std::size_t)>& run,
                        const std::function<void(std::size_t, std::size_t)>& cluster);
// The first `count` user-perceived characters of `text` (all of it when it
// has fewer).
std::string_view graphemePrefix(std::string_view text, std::size_t count);

// UTF-16 length and conversions between UTF-8 byte offsets and UTF-16
// offsets. An offset that falls inside a character (inside a multi-byte
// sequence, or between the halves of a surrogate pair) rounds down to that
// character's start.
std::size_t utf16Length(std::string_view text);
std::size_t utf16Offset(std::string_view text, std::size_t byteOffset);  // byteOffset clamped to size
std::size_t byteOffset(std::string_view text, std::size_t utf16Offset);  // clamped to utf16Length
// UTF-16 code units, for services that speak UTF-16 (Accessibility ranges,
// marked text), and back.
std::u16string toUtf16(std::string_view text);
std::string fromUtf16(std::u16string_view text);  // lone surrogates become U+FFFD

// Code points.
std::u32string toUtf32(std::string_view text);
std::string fromUtf32(std::u32string_view text);  // surrogates and values past U+10FFFF become U+FFFD
std::string fromCodePoint(char32_t cp);
bool isValidUtf8(std::string_view text);
// True when every byte is below 0x80 (checked eight bytes at a time).
bool isAscii(std::string_view text);
// The number of bytes below 0x80 that `text` starts with.
std::size_t asciiPrefixLength(std::string_view text);

// The pieces of `text` between line breaks (LF, VT, FF, CR, CR LF as one,
// U+0085, U+2028, U+2029), empty pieces dropped, each kept as written.
std::vector<std::string_view> lines(std::string_view text);
// The same pieces handed to `line` one by one, in order, without a list of
// them (a file of 100k lines).
void forEachLine(std::string_view text, const std::function<void(std::string_view)>& line);
// `text` with every ill-formed sequence replaced by U+FFFD.
std::string repairedUtf8(std::string_view text);

// Character classes of one code point.
bool isLetter(char32_t cp);          // general category L*
bool isNumber(char32_t cp);          // general category N*
bool isWhitespace(char32_t cp);      // White_Space property (spaces and line breaks)
int decimalDigitValue(char32_t cp);  // 0-9 for Nd code points, -1 otherwise
// General category Cc or Cf: C0 and C1 controls (line feed, tab…) and
// format characters (zero-width joiner, bidirectional marks, BOM…).
bool isControlOrFormat(char32_t cp);
// General category Zs: the space, no-break space, ideographic space (U+3000)
// and the other space separators.
bool isSpaceSeparator(char32_t cp);

// `text` without the tabs and space separators (Zs) at either end; a view
// into `text`. Line breaks are not spaces here.
std::string_view trimmingTabsAndSpaces(std::string_view text);

}  // namespace platform::unicode
