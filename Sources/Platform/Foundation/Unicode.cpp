#include "Platform/Foundation/Unicode.h"

#include <unicode/brkiter.h>
#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>

namespace platform::unicode {

// Eight bytes at a time: most texts the product handles are mostly ASCII.
std::size_t asciiPrefixLength(std::string_view s) {
  std::size_t i = 0;
  while (i + 8 <= s.size()) {
    std::uint64_t word;
    std::memcpy(&word, s.data() + i, 8);
    if (word & 0x8080808080808080ull) break;
    i += 8;
  }
  while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  return i;
}

bool isAscii(std::string_view s) { return asciiPrefixLength(s) == s.size(); }

namespace {

constexpr char32_t replacement = 0xFFFD;

inline bool isAsciiByte(char c) { return static_cast<unsigned char>(c) < 0x80; }

// Length of the run of ASCII bytes other than CR starting at `i`.
std::size_t plainAsciiRun(std::string_view s, std::size_t i) {
  constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
  const std::size_t start = i;
  while (i + 8 <= s.size()) {
    std::uint64_t word;
    std::memcpy(&word, s.data() + i, 8);
    const std::uint64_t cr = word ^ ('\r' * ones);
    if ((word & highs) || ((cr - ones) & ~cr & highs)) break;
    i += 8;
  }
  while (i < s.size() && isAsciiByte(s[i]) && s[i] != '\r') ++i;
  return i - start;
}

// Whether a precomposed Hangul syllable starts at `i`.
bool isHangulSyllableAt(std::string_view s, std::size_t i) {
  if (i + 3 > s.size()) return false;
  const auto b0 = static_cast<unsigned char>(s[i]);
  const auto b1 = static_cast<unsigned char>(s[i + 1]);
  const auto b2 = static_cast<unsigned char>(s[i + 2]);
  if (b0 < 0xEA || b0 > 0xED || (b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) return false;
  const char32_t cp = (char32_t{b0} & 0x0F) << 12 | (char32_t{b1} & 0x3F) << 6 | (char32_t{b2} & 0x3F);
  return cp >= 0xAC00 && cp <= 0xD7A3;
}

// Length of the ASCII run starting at `i`.
std::size_t asciiRun(std::string_view s, std::size_t i) { return asciiPrefixLength(s.substr(i)); }

// Decodes the code point at `i` and moves `i` past it. An ill-formed sequence
// yields U+FFFD and consumes its maximal subpart (at least one byte), so a
// truncated sequence never swallows the character after it.
char32_t decode(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  std::size_t length;
  char32_t cp;
  unsigned char low = 0x80, high = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
    cp = b & 0x1Fu;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    cp = b & 0x0Fu;
    if (b == 0xE0)
      low = 0xA0;  // overlong
    else if (b == 0xED)
      high = 0x9F;  // surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    cp = b & 0x07u;
    if (b == 0xF0)
      low = 0x90;  // overlong
    else if (b == 0xF4)
      high = 0x8F;  // past U+10FFFF
  } else {
    return replacement;
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (i >= s.size()) return replacement;
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < low || c > high) return replacement;
    low = 0x80;
    high = 0xBF;
    cp = (cp << 6) | (c & 0x3Fu);
    ++i;
  }
  return cp;
}

bool isScalar(char32_t cp) { return cp < 0xD800 || (cp > 0xDFFF && cp <= 0x10FFFF); }

void append(std::string& out, char32_t cp) {
  if (!isScalar(cp)) cp = replacement;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// ICU's UTF-8 entry points take 32-bit lengths.
icu::StringPiece piece(std::string_view s) {
  if (s.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
    throw std::length_error("text too long for Unicode processing");
  }
  return icu::StringPiece(s.data(), static_cast<int32_t>(s.size()));
}

void check(UErrorCode status, const char* what) {
  if (U_FAILURE(status)) throw std::runtime_error(std::string(what) + ": " + u_errorName(status));
}

// ICU's UTF-8 functions differ in how they treat ill-formed input (some pass it
// through), so they only ever see well-formed text.
class WellFormed {
 public:
  explicit WellFormed(std::string_view text) {
    if (isValidUtf8(text)) {
      view_ = text;
    } else {
      repaired_ = repairedUtf8(text);
      view_ = repaired_;
    }
  }
  std::string_view view() const { return view_; }

 private:
  std::string repaired_;
  std::string_view view_;
};

std::string normalized(const icu::Normalizer2& normalizer, std::string_view text) {
  const WellFormed input(text);
  UErrorCode status = U_ZERO_ERROR;
  if (normalizer.isNormalizedUTF8(piece(input.view()), status) && U_SUCCESS(status)) {
    return std::string(input.view());
  }
  status = U_ZERO_ERROR;
  std::string out;
  out.reserve(input.view().size() + input.view().size() / 2);
  icu::StringByteSink<std::string> sink(&out);
  normalizer.normalizeUTF8(0, piece(input.view()), sink, nullptr, status);
  check(status, "normalization");
  return out;
}

// The normalizer instances are process-wide singletons owned by ICU and safe
// to share between threads.
const icu::Normalizer2& nfcNormalizer() {
  static const icu::Normalizer2* instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(status);
    check(status, "NFC data");
    return n;
  }();
  return *instance;
}

const icu::Normalizer2& nfdNormalizer() {
  static const icu::Normalizer2* instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n = icu::Normalizer2::getNFDInstance(status);
    check(status, "NFD data");
    return n;
  }();
  return *instance;
}

enum class CaseOperation { lower, upper, fold };

std::string mappedCase(std::string_view text, CaseOperation operation) {
  if (isAscii(text)) {
    std::string out(text);
    for (char& c : out) {
      if (operation == CaseOperation::upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      } else if (c >= 'A' && c <= 'Z') {
        c = static_cast<char>(c - 'A' + 'a');
      }
    }
    return out;
  }
  const WellFormed input(text);
  std::string out;
  out.reserve(input.view().size() + 8);
  icu::StringByteSink<std::string> sink(&out);
  UErrorCode status = U_ZERO_ERROR;
  // "" is ICU's root locale: no Turkish or Lithuanian special cases.
  switch (operation) {
    case CaseOperation::lower: icu::CaseMap::utf8ToLower("", 0, piece(input.view()), sink, nullptr, status); break;
    case CaseOperation::upper: icu::CaseMap::utf8ToUpper("", 0, piece(input.view()), sink, nullptr, status); break;
    case CaseOperation::fold:
      icu::CaseMap::utf8Fold(U_FOLD_CASE_DEFAULT, piece(input.view()), sink, nullptr, status);
      break;
  }
  check(status, "case mapping");
  return out;
}

// A character break iterator per thread: creating one loads rule data and
// costs far more than a typical text's segmentation. The walkers below never
// call out to other code while they hold it, so it is never re-entered.
icu::BreakIterator& characterBreaks() {
  thread_local const std::unique_ptr<icu::BreakIterator> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    check(status, "grapheme break rules");
    return it;
  }();
  return *iterator;
}

// Code points that never join a neighbour of the same set into one cluster:
// ASCII (save CR LF), precomposed Hangul syllables, and the rest of the
// grapheme break class Other that is not pictographic (accented Latin
// letters, Greek, Cyrillic, kana, Han, most symbols). No rule joins two
// adjacent ones: none of them extends, joins or prepends, a precomposed
// syllable only joins a following conjoining vowel or final jamo or a
// preceding leading jamo, and the rules that look further back (emoji
// sequences, flags, Indic conjuncts) look back only through marks, joiners,
// viramas and indicators, none of which are in the set. So between two of
// them there is always a boundary (except inside CR LF), and ICU is needed
// only around everything else: the bulk of English and Korean text is cut by
// hand. U+FFFD stays out, so that ill-formed bytes keep ICU's reading.
struct CodePointAt {
  char32_t cp;
  std::size_t end;
  bool simple;
};

bool standsAlone(char32_t cp) {
  if (cp >= 0xAC00 && cp <= 0xD7A3) return true;
  if (cp == replacement) return false;
  return u_getIntPropertyValue(static_cast<UChar32>(cp), UCHAR_GRAPHEME_CLUSTER_BREAK) == U_GCB_OTHER &&
         !u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_EXTENDED_PICTOGRAPHIC);
}

inline bool boundaryBetween(const CodePointAt& a, const CodePointAt& b) {
  return a.simple && b.simple && !(a.cp == '\r' && b.cp == '\n');
}

// The length of the well-formed sequence that starts with `lead`.
inline std::size_t sequenceLength(char lead) {
  const auto b = static_cast<unsigned char>(lead);
  return b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
}

// Calls `run(begin, end)` for each stretch of code points that are each a
// cluster of their own, and `cluster(begin, end)` for every other cluster,
// in text order, until either returns false. A code point belongs to a run
// only when it and the next one are both simple: a following mark could
// still extend it. Each stretch handed to ICU starts and ends at a boundary,
// which keeps ICU's rules exact within it.
template <class Run, class Cluster>
void walkRuns(std::string_view s, Run&& run, Cluster&& cluster) {
  const std::size_t n = s.size();
  if (n == 0) return;
  // Whether recent non-ASCII code points stand alone, by code point modulo
  // the size (0 is ASCII, never looked up): a text repeats the same few
  // accented letters.
  std::array<std::pair<char32_t, bool>, 64> known{};
  const auto read = [&](std::size_t i) -> CodePointAt {
    if (isAsciiByte(s[i])) return {static_cast<unsigned char>(s[i]), i + 1, true};
    const char32_t cp = decode(s, i);
    auto& slot = known[cp % known.size()];
    if (slot.first != cp) slot = {cp, standsAlone(cp)};
    return {cp, i, slot.second};
  };
  std::size_t pos = 0, runStart = 0;
  const auto endRun = [&] { return runStart == pos || run(runStart, pos); };
  // `current` starts at `pos`; the run so far is [runStart, pos).
  CodePointAt current = read(0);
  while (true) {
    if (current.simple) {
      if (current.end == n) {
        pos = n;
        break;
      }
      if (current.cp < 0x80 && current.cp != '\r' && isAsciiByte(s[current.end])) {
        // ASCII in bulk: every byte stands alone but a CR before LF, and the
        // last one, which a mark may follow.
        const std::size_t end = pos + plainAsciiRun(s, pos);
        if (end == n) {
          pos = n;
          break;
        }
        pos = s[end] == '\r' ? end : end - 1;
        current = read(pos);
        continue;
      }
      if (isHangulSyllableAt(s, current.end)) {
        // Syllables in bulk, likewise: only the last may take a jamo or mark.
        std::size_t end = current.end;
        while (isHangulSyllableAt(s, end + 3)) end += 3;
        pos = end;
        current = read(pos);
        continue;
      }
      const CodePointAt next = read(current.end);
      if (next.simple) {
        if (current.cp == '\r' && next.cp == '\n') {
          if (!endRun() || !cluster(pos, next.end)) return;
          pos = runStart = next.end;
          if (pos == n) break;
          current = read(pos);
        } else {
          pos = current.end;
          current = next;
        }
        continue;
      }
    }
    if (!endRun()) return;
    std::size_t stretchEnd = current.end;
    CodePointAt previous = current;
    while (stretchEnd < n) {
      const CodePointAt following = read(stretchEnd);
      if (boundaryBetween(previous, following)) break;
      previous = following;
      stretchEnd = following.end;
    }
    UErrorCode status = U_ZERO_ERROR;
    UText text = UTEXT_INITIALIZER;
    utext_openUTF8(&text, s.data() + pos, static_cast<int64_t>(stretchEnd - pos), &status);
    check(status, "grapheme text");
    icu::BreakIterator& breaks = characterBreaks();
    breaks.setText(&text, status);
    utext_close(&text);
    check(status, "grapheme segmentation");
    std::size_t begin = pos;
    for (int32_t b = breaks.next(); b != icu::BreakIterator::DONE; b = breaks.next()) {
      const std::size_t end = pos + static_cast<std::size_t>(b);
      if (end <= begin) continue;
      if (!cluster(begin, end)) return;
      begin = end;
    }
    pos = runStart = stretchEnd;
    if (pos == n) break;
    current = read(pos);
  }
  endRun();
}

// Calls `emit(begin, end)` for each grapheme cluster until it returns false.
template <class Emit>
void walkGraphemes(std::string_view s, Emit&& emit) {
  walkRuns(
      s,
      [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end;) {
          const std::size_t next = i + sequenceLength(s[i]);
          if (!emit(i, next)) return false;
          i = next;
        }
        return true;
      },
      emit);
}

}  // namespace

std::string nfc(std::string_view text) {
  if (isAscii(text)) return std::string(text);
  return normalized(nfcNormalizer(), text);
}

std::string nfd(std::string_view text) {
  if (isAscii(text)) return std::string(text);
  return normalized(nfdNormalizer(), text);
}

std::string lowercased(std::string_view text) { return mappedCase(text, CaseOperation::lower); }
std::string uppercased(std::string_view text) { return mappedCase(text, CaseOperation::upper); }
std::string caseFolded(std::string_view text) { return mappedCase(text, CaseOperation::fold); }

bool canonicallyEqual(std::string_view a, std::string_view b) {
  if (a == b) return true;
  if (isAscii(a) && isAscii(b)) return false;
  return nfc(a) == nfc(b);
}

std::size_t graphemeCount(std::string_view text) {
  if (isAscii(text)) {
    std::size_t crlf = 0;
    for (std::size_t i = text.find('\r'); i != std::string_view::npos && i + 1 < text.size();
         i = text.find('\r', i + 1)) {
      if (text[i + 1] == '\n') ++crlf;
    }
    return text.size() - crlf;
  }
  std::size_t count = 0;
  walkGraphemes(text, [&](std::size_t, std::size_t) {
    ++count;
    return true;
  });
  return count;
}

std::vector<std::string_view> graphemes(std::string_view text) {
  std::vector<std::string_view> out;
  walkGraphemes(text, [&](std::size_t begin, std::size_t end) {
    out.push_back(text.substr(begin, end - begin));
    return true;
  });
  return out;
}

void forEachGraphemeRun(std::string_view text, const std::function<void(std::size_t, std::size_t)>& run,
                        const std::function<void(std::size_t, std::size_t)>& cluster) {
  walkRuns(
      text,
      [&](std::size_t begin, std::size_t end) {
        run(begin, end);
        return true;
      },
      [&](std::size_t begin, std::size_t end) {
        cluster(begin, end);
        return true;
      });
}

std::string_view graphemePrefix(std::string_view text, std::size_t count) {
  if (count == 0) return text.substr(0, 0);
  std::size_t seen = 0, prefixEnd = text.size();
  walkGraphemes(text, [&](std::size_t, std::size_t end) {
    if (++seen < count) return true;
    prefixEnd = end;
    return false;
  });
  return text.substr(0, prefixEnd);
}

std::size_t utf16Length(std::string_view text) {
  std::size_t units = 0, i = 0;
  while (i < text.size()) {
    const std::size_t run = asciiRun(text, i);
    units += run;
    i += run;
    if (i < text.size()) units += decode(text, i) >= 0x10000 ? 2u : 1u;
  }
  return units;
}

std::size_t utf16Offset(std::string_view text, std::size_t byteOffset) {
  if (byteOffset > text.size()) byteOffset = text.size();
  std::size_t units = 0, i = 0;
  while (i < byteOffset) {
    if (isAsciiByte(text[i])) {
      const std::size_t run = std::min(asciiRun(text, i), byteOffset - i);
      units += run;
      i += run;
      continue;
    }
    const char32_t cp = decode(text, i);
    if (i > byteOffset) break;
    units += cp >= 0x10000 ? 2u : 1u;
  }
  return units;
}

std::size_t byteOffset(std::string_view text, std::size_t utf16Offset) {
  std::size_t units = 0, i = 0;
  while (i < text.size() && units < utf16Offset) {
    if (isAsciiByte(text[i])) {
      const std::size_t run = std::min(asciiRun(text, i), utf16Offset - units);
      units += run;
      i += run;
      continue;
    }
    const std::size_t start = i;
    const std::size_t width = decode(text, i) >= 0x10000 ? 2u : 1u;
    if (units + width > utf16Offset) return start;
    units += width;
  }
  return i;
}

std::u16string toUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const char32_t cp = decode(text, i);
    if (cp >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string fromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
      ++i;
    }
    append(out, cp);  // a lone surrogate is not a scalar value and becomes U+FFFD
  }
  return out;
}

std::u32string toUtf32(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) out += decode(text, i);
  return out;
}

std::string fromUtf32(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char32_t cp : text) append(out, cp);
  return out;
}

std::string fromCodePoint(char32_t cp) {
  std::string out;
  append(out, cp);
  return out;
}

bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    i += asciiRun(text, i);
    if (i >= text.size()) break;
    const std::size_t start = i;
    if (decode(text, i) == replacement) {
      // A genuine U+FFFD is three bytes EF BF BD; anything else was ill-formed.
      if (i - start != 3 || static_cast<unsigned char>(text[start]) != 0xEF) return false;
    }
  }
  return true;
}

std::string repairedUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t run = asciiRun(text, i);
    out.append(text, i, run);
    i += run;
    if (i < text.size()) append(out, decode(text, i));
  }
  return out;
}

bool isLetter(char32_t cp) {
  if (cp < 0x80) return (cp | 0x20) >= 'a' && (cp | 0x20) <= 'z';
  if (cp > 0x10FFFF) return false;
  return (U_GET_GC_MASK(static_cast<UChar32>(cp)) & U_GC_L_MASK) != 0;
}

bool isNumber(char32_t cp) {
  if (cp < 0x80) return cp >= '0' && cp <= '9';
  if (cp > 0x10FFFF) return false;
  return (U_GET_GC_MASK(static_cast<UChar32>(cp)) & U_GC_N_MASK) != 0;
}

bool isWhitespace(char32_t cp) {
  if (cp > 0x10FFFF) return false;
  return u_isUWhiteSpace(static_cast<UChar32>(cp)) != 0;
}

int decimalDigitValue(char32_t cp) {
  if (cp < 0x80) return cp >= '0' && cp <= '9' ? static_cast<int>(cp - '0') : -1;
  if (cp > 0x10FFFF) return -1;
  if (u_charType(static_cast<UChar32>(cp)) != U_DECIMAL_DIGIT_NUMBER) return -1;
  return u_charDigitValue(static_cast<UChar32>(cp));
}

bool isControlOrFormat(char32_t cp) {
  if (cp < 0x80) return cp < 0x20 || cp == 0x7F;
  if (cp > 0x10FFFF) return false;
  return (U_GET_GC_MASK(static_cast<UChar32>(cp)) & (U_GC_CC_MASK | U_GC_CF_MASK)) != 0;
}

bool isSpaceSeparator(char32_t cp) {
  if (cp < 0x80) return cp == ' ';
  if (cp > 0x10FFFF) return false;
  return (U_GET_GC_MASK(static_cast<UChar32>(cp)) & U_GC_ZS_MASK) != 0;
}

std::string_view trimmingTabsAndSpaces(std::string_view text) {
  const auto isTrimmed = [](char32_t cp) { return cp == '\t' || isSpaceSeparator(cp); };
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    if (!isTrimmed(decode(text, next))) break;
    begin = next;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // The last character starts at most three continuation bytes back; an
    // ill-formed tail is no space and ends the trimming.
    std::size_t start = end - 1;
    while (start > begin && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    std::size_t next = start;
    const char32_t cp = decode(text, next);
    if (next != end || !isTrimmed(cp)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  forEachLine(text, [&out](std::string_view line) { out.push_back(line); });
  return out;
}

void forEachLine(std::string_view text, const std::function<void(std::string_view)>& line) {
  std::size_t start = 0;
  std::size_t i = 0;
  auto cut = [&](std::size_t end, std::size_t next) {
    if (end > start) line(text.substr(start, end - start));
    start = i = next;
  };
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n' || c == '\v' || c == '\f') {
      cut(i, i + 1);
    } else if (c == '\r') {
      cut(i, (i + 1 < text.size() && text[i + 1] == '\n') ? i + 2 : i + 1);
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) {
      cut(i, i + 2);
    } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
      cut(i, i + 3);
    } else {
      ++i;
    }
  }
  cut(text.size(), text.size());
}

}  // namespace platform::unicode
