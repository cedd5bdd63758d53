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
// with both sides folded under the same options.
class FoldedText {
 public:
  FoldedText() = default;
  FoldedText(std::string_view text, SearchOptions options);

  bool contains(const FoldedText& needle) const;
  bool empty() const { return text_.empty(); }

 private:
  std::string text_;
  // Per byte offset of text_ (one past its end included): whether a
  // user-perceived character of the original ends there.
  std::vector<bool> boundary_;
};

}  // namespace platform::unicode
