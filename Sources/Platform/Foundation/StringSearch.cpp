#include "Platform/Foundation/StringSearch.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Platform/Foundation/Unicode.h"

namespace platform::unicode {
namespace {

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// In a plain loop the compiler turns into vector instructions.
void lowerAscii(char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const auto fromA = static_cast<unsigned char>(c - 'A');
    text[i] = static_cast<char>(fromA < 26 ? static_cast<unsigned char>(c | 0x20) : c);
  }
}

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
  std::vector<std::size_t> joins;
  // What a character needing ICU folds to, by its spelling: a text repeats
  // the same few accented letters and marks many times.
  std::unordered_map<std::string_view, std::string> seen;
  const auto foldOf = [&](std::string_view cluster) -> const std::string& {
    auto [it, added] = seen.try_emplace(cluster);
    if (added) appendFolded(it->second, cluster, options);
    return it->second;
  };
  const auto append = [&](const std::string& folded) {
    for (std::size_t i = 1; i < folded.size(); ++i) {
      if (!isContinuation(folded[i])) joins.push_back(text_.size() + i);
    }
    text_ += folded;
  };
  // The folds of recent single code points by their bytes, ahead of the
  // map: most of a run's non-ASCII characters repeat within a few letters.
  std::array<std::pair<std::uint32_t, const std::string*>, 64> recent{};
  // Within a run every code point is a character of its own, so only its
  // folding matters: ASCII and Hangul syllables are copied as they are (save
  // capitals), everything else is folded once per distinct character.
  const auto appendRun = [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end;) {
      // ASCII and syllables up to the next other character, in one piece:
      // lowering capitals leaves the syllables' bytes alone.
      std::size_t j = i;
      while (j < end) {
        if (static_cast<unsigned char>(text[j]) < 0x80) {
          ++j;
        } else if (isHangulSyllable(text.substr(j, 3))) {
          j += 3;
        } else {
          break;
        }
      }
      if (j > i) {
        const std::size_t from = text_.size();
        text_.append(text, i, j - i);
        if (options.caseInsensitive) lowerAscii(text_.data() + from, j - i);
        i = j;
        continue;
      }
      std::uint32_t key = static_cast<unsigned char>(text[j]);
      for (++j; j < end && isContinuation(text[j]); ++j) key = key << 8 | static_cast<unsigned char>(text[j]);
      auto& slot = recent[key % recent.size()];
      if (slot.first != key) slot = {key, &foldOf(text.substr(i, j - i))};
      append(*slot.second);
      i = j;
    }
  };
  forEachGraphemeRun(text, appendRun,
                     [&](std::size_t begin, std::size_t end) { append(foldOf(text.substr(begin, end - begin))); });
  if (joins.size() * sizeof(std::uint32_t) <= text_.size() / 8 && text_.size() <= UINT32_MAX) {
    joins_.assign(joins.begin(), joins.end());
  } else {
    joinBits_.resize(text_.size(), false);
    for (const std::size_t at : joins) joinBits_[at] = true;
  }
}

bool FoldedText::isBoundary(std::size_t offset) const {
  if (offset == text_.size()) return true;
  if (isContinuation(text_[offset])) return false;
  if (!joinBits_.empty()) return !joinBits_[offset];
  return !std::binary_search(joins_.begin(), joins_.end(), offset);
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
    if (isBoundary(offset) && isBoundary(offset + pattern.size())) return true;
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
