#include "Platform/Foundation/StringSearch.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Foundation/Unicode.h"

namespace platform::unicode {
namespace {

char foldedAscii(char c, SearchOptions options) {
  return options.caseInsensitive && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A precomposed Hangul syllable has no case and no marks and is already in
// NFC: the usual Korean memo folds without a trip through the normaliser.
bool isHangulSyllable(std::string_view cluster) {
  if (cluster.size() != 3) return false;
  const auto b0 = static_cast<unsigned char>(cluster[0]);
  const auto b1 = static_cast<unsigned char>(cluster[1]);
  const auto b2 = static_cast<unsigned char>(cluster[2]);
  if ((b0 & 0xF0) != 0xE0 || (b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) return false;
  const char32_t cp = (char32_t{b0} & 0x0F) << 12 | (char32_t{b1} & 0x3F) << 6 | (char32_t{b2} & 0x3F);
  return cp >= 0xAC00 && cp <= 0xD7A3;
}

std::string withoutNonspacingMarks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t i = 0;
  while (i < length) {
    const std::int32_t start = i;
    UChar32 cp;
    U8_NEXT(bytes, i, length, cp);
    if (cp >= 0 && u_charType(cp) == U_NON_SPACING_MARK) continue;
    out.append(text, static_cast<std::size_t>(start), static_cast<std::size_t>(i - start));
  }
  return out;
}

void appendFolded(std::string& out, std::string_view cluster, SearchOptions options) {
  if (cluster.size() == 1 && static_cast<unsigned char>(cluster[0]) < 0x80) {
    out += foldedAscii(cluster[0], options);
    return;
  }
  if (isHangulSyllable(cluster)) {
    out += cluster;
    return;
  }
  // Case folding can leave decomposable characters behind ("İ" folds to
  // "i" + U+0307), so decomposition comes after it.
  std::string decomposed = nfd(options.caseInsensitive ? caseFolded(cluster) : std::string(cluster));
  if (options.diacriticInsensitive) decomposed = withoutNonspacingMarks(decomposed);
  out += nfc(decomposed);
}

// The folded text, and for every byte offset of it whether a user-perceived
// character of the original ends there.
struct Folded {
  std::string text;
  std::vector<char> boundary;
};

Folded fold(std::string_view text, SearchOptions options) {
  Folded folded;
  folded.text.reserve(text.size());
  folded.boundary.assign(1, 1);
  const auto close = [&] {
    folded.boundary.resize(folded.text.size() + 1, 0);
    folded.boundary.back() = 1;
  };
  if (isAscii(text)) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      folded.text += foldedAscii(text[i], options);
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;  // one character
      close();
    }
    return folded;
  }
  for (std::string_view cluster : graphemes(text)) {
    appendFolded(folded.text, cluster, options);
    close();
  }
  return folded;
}

}  // namespace

bool contains(std::string_view text, std::string_view needle, SearchOptions options) {
  const std::string pattern = fold(needle, options).text;
  if (pattern.empty()) return false;
  const Folded haystack = fold(text, options);
  for (std::size_t at = haystack.text.find(pattern); at != std::string::npos;
       at = haystack.text.find(pattern, at + 1)) {
    if (haystack.boundary[at] && haystack.boundary[at + pattern.size()]) return true;
  }
  return false;
}

}  // namespace platform::unicode
