#pragma once
// Finding one text inside another the way the platform's string search does
// with its case- and diacritic-insensitive options: canonically equivalent
// spellings match, and a match covers whole user-perceived characters only
// ("e" is found in "é" only when accents are ignored; "가" is never found
// inside "각").

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::unicode {

struct SearchOptions {
  bool caseInsensitive = false;       // by full case folding: "ß" matches "SS"
  bool diacriticInsensitive = false;  // nonspacing marks are ignored: "CAFE" matches "café"
};

// False for an empty needle, as the platform's search finds nothing then.
bool contains(std::string_view text, std::string_view needle, SearchOptions options = {});

// A text folded once for many searches under the same options, for a list
// filtered again at every keystroke. Finds exactly what contains() finds,
// with both sides folded under the same options. Costs about the text's own
// size: the folded text, and the places where a user-perceived character
// folds to more than one code point (at most a bit per byte).
class FoldedText {
 public:
  FoldedText() = default;
  FoldedText(std::string_view text, SearchOptions options);

  bool contains(const FoldedText& needle) const;
  bool empty() const { return text_.empty(); }

 private:
  // Whether a user-perceived character of the original ends at this byte
  // offset of text_ (one past its end included).
  bool isBoundary(std::size_t offset) const;

  std::string text_;
  // Where a code point starts inside a user-perceived character (a spacing
  // vowel sign after its consonant, the second "s" of a folded "ß", an emoji
  // sequence); every other code point starts one. Usually a short list of
  // byte offsets in text_, ascending; a bit per byte where a list would take
  // more, so the text never costs more than with the bits alone.
  std::vector<std::uint32_t> joins_;
  std::vector<bool> joinBits_;
};

}  // namespace platform::unicode
