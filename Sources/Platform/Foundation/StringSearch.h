#pragma once
// Finding one text inside another the way the platform's string search does
// with its case- and diacritic-insensitive options: canonically equivalent
// spellings match, and a match covers whole user-perceived characters only
// ("e" is found in "é" only when accents are ignored; "가" is never found
// inside "각").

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
// size: the folded text, and the rare places where a user-perceived character
// folds to more than one code point.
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
  // Byte offsets in text_, ascending, where a code point starts inside a
  // user-perceived character (a mark after its letter, the second "s" of a
  // folded "ß", an emoji sequence). Every other code point starts one.
  std::vector<std::size_t> joins_;
};

}  // namespace platform::unicode
