/*
 * Answers whether a needle occurs in a text by folding both the slow, direct way. fold() folds
 * each ICU grapheme cluster on its own and marks the byte offsets that fall between clusters.
 * contains() then accepts only a byte match of the folded needle that starts and ends on such
 * offsets. referenceContains folds the text again on every call, so a test with many needles over
 * one text can keep a ReferenceFolding instead.
 */
#include "Support/ReferenceTextSearch.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "Platform/Foundation/Unicode.h"

namespace test_support {
namespace {

namespace u = platform::unicode;

struct Folded {
  std::string text;
  std::vector<bool> boundary;  // per byte offset of text, one past the end included
};

std::string withoutNonspacingMarks(const std::string& text) {
  std::string out;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t i = 0; i < length;) {
    const std::int32_t start = i;
    UChar32 cp;
    U8_NEXT(bytes, i, length, cp);
    // Only general category Mn is dropped; ill-formed bytes (cp below zero) and spacing or
    // enclosing marks are kept byte for byte.
    if (cp < 0 || u_charType(cp) != U_NON_SPACING_MARK)
      out.append(text, static_cast<std::size_t>(start), static_cast<std::size_t>(i - start));
  }
  return out;
}

Folded fold(std::string_view text, u::SearchOptions options) {
  Folded out;
  // Offset 0 is always a boundary. Each cluster then adds false for its inner bytes and true at
  // its end, so boundary stays one entry longer than text.
  out.boundary.push_back(true);
  // Ill-formed bytes are read as U+FFFD each, as the product reads them.
  for (const std::string& cluster :
       referenceClusters(u::isValidUtf8(text) ? std::string(text) : u::repairedUtf8(text))) {
    // Case folding comes before NFD so that accents split off precomposed letters become separate
    // marks, which the next step can drop.
    std::string folded = u::nfd(options.caseInsensitive ? u::caseFolded(cluster) : cluster);
    if (options.diacriticInsensitive) folded = withoutNonspacingMarks(folded);
    out.text += u::nfc(folded);
    // Example: a cluster folding to two bytes at offset 3 leaves offset 3 true, 4 false and 5
    // true. A cluster folding to nothing shrinks the vector by one and pushes it back to the same
    // size.
    out.boundary.resize(out.text.size(), false);
    out.boundary.push_back(true);
  }
  return out;
}

}  // namespace

std::vector<std::string> referenceClusters(const std::string& text) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> breaks(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  UText ut = UTEXT_INITIALIZER;
  utext_openUTF8(&ut, text.data(), static_cast<int64_t>(text.size()), &status);
  breaks->setText(&ut, status);
  utext_close(&ut);
  if (U_FAILURE(status)) throw std::runtime_error("reference segmentation");
  std::vector<std::string> out;
  int32_t begin = 0;
  for (int32_t b = breaks->next(); b != icu::BreakIterator::DONE; b = breaks->next()) {
    out.push_back(text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(b - begin)));
    begin = b;
  }
  return out;
}

ReferenceFolding::ReferenceFolding(std::string_view text, u::SearchOptions options) : options_(options) {
  Folded folded = fold(text, options);
  text_ = std::move(folded.text);
  boundary_ = std::move(folded.boundary);
}

bool ReferenceFolding::contains(std::string_view needle) const {
  const Folded pattern = fold(needle, options_);
  // An empty needle, or one whose every character folds away, matches nothing.
  if (pattern.text.empty()) return false;
  for (std::size_t at = text_.find(pattern.text); at != std::string::npos; at = text_.find(pattern.text, at + 1)) {
    // Example, diacritic-sensitive: text "q̃" folds to q plus U+0303 with offset 1 false, so
    // needle "q" is found at 0 but rejected.
    if (boundary_[at] && boundary_[at + pattern.text.size()]) return true;
  }
  return false;
}

bool referenceContains(std::string_view text, std::string_view needle, u::SearchOptions options) {
  return ReferenceFolding(text, options).contains(needle);
}

}  // namespace test_support
