#include "Platform/Foundation/StringSearch.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <cstring>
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

}  // namespace

FoldedText::FoldedText(std::string_view text, SearchOptions options) {
  text_.reserve(text.size());
  boundary_.reserve(text.size() + 1);
  boundary_.push_back(true);
  const auto close = [this] {
    boundary_.resize(text_.size(), false);
    boundary_.push_back(true);
  };
  if (isAscii(text)) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      text_ += foldedAscii(text[i], options);
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;  // one character
      close();
    }
    return;
  }
  for (std::string_view cluster : graphemes(text)) {
    appendFolded(text_, cluster, options);
    close();
  }
}

bool FoldedText::contains(const FoldedText& needle) const {
  const std::string& pattern = needle.text_;
  if (pattern.empty() || pattern.size() > text_.size()) return false;
  const char* const begin = text_.data();
  const char* const end = begin + text_.size();
  for (const char* at = begin; at < end;) {
    const void* found = memmem(at, static_cast<std::size_t>(end - at), pattern.data(), pattern.size());
    if (!found) return false;
    const auto offset = static_cast<std::size_t>(static_cast<const char*>(found) - begin);
    if (boundary_[offset] && boundary_[offset + pattern.size()]) return true;
    at = begin + offset + 1;
  }
  return false;
}

bool contains(std::string_view text, std::string_view needle, SearchOptions options) {
  const FoldedText pattern(needle, options);
  if (pattern.empty()) return false;
  return FoldedText(text, options).contains(pattern);
}

}  // namespace platform::unicode
