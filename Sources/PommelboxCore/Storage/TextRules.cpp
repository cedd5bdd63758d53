#include "PommelboxCore/Storage/TextRules.h"

#include "Platform/Foundation/Unicode.h"

namespace pommelbox::text_rules {
namespace {

// Decodes the code point at `at` (invalid bytes count as one U+FFFD each,
// which is never white space).
char32_t decodeAt(std::string_view s, std::size_t at, std::size_t& length) {
  const auto b = static_cast<unsigned char>(s[at]);
  std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xe ? 3 : (b >> 3) == 0x1e ? 4 : 1;
  if (at + n > s.size()) n = 1;
  length = n;
  if (n == 1) return b < 0x80 ? b : 0xfffd;
  const std::u32string cps = platform::unicode::toUtf32(s.substr(at, n));
  return cps.size() == 1 ? cps[0] : 0xfffd;
}

bool isLineBreak(char32_t c) {
  return c == 0x0a || c == 0x0b || c == 0x0c || c == 0x0d || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// The White_Space property is exactly tab, LF, VT, FF, CR, U+0085 and the
// Zs, Zl, Zp separators.
bool isWhitespaceOrNewline(char32_t c) { return platform::unicode::isWhitespace(c); }
bool isWhitespaceOnly(char32_t c) { return platform::unicode::isWhitespace(c) && !isLineBreak(c); }

template <class Predicate>
std::string_view trim(std::string_view text, Predicate in) {
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t n = 1;
    if (!in(decodeAt(text, from, n))) break;
    from += n;
  }
  std::size_t to = text.size();
  while (to > from) {
    // Step back to the start of the previous code point.
    std::size_t start = to - 1;
    while (start > from && (static_cast<unsigned char>(text[start]) & 0xc0) == 0x80 && to - start < 4) --start;
    std::size_t n = 1;
    const char32_t c = decodeAt(text, start, n);
    if (start + n != to || !in(c)) break;
    to = start;
  }
  return text.substr(from, to - from);
}

}  // namespace

std::string_view trimmingWhitespaceAndNewlines(std::string_view text) { return trim(text, isWhitespaceOrNewline); }
std::string_view trimmingWhitespace(std::string_view text) { return trim(text, isWhitespaceOnly); }

std::vector<std::string_view> lines(std::string_view text) { return platform::unicode::lines(text); }

std::string prefixCharacters(std::string_view text, std::size_t count) {
  return std::string(platform::unicode::graphemePrefix(text, count));
}

}  // namespace pommelbox::text_rules
