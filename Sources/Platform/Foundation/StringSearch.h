#pragma once
// Finding one text inside another the way the platform's string search does
// with its case- and diacritic-insensitive options: canonically equivalent
// spellings match, and a match covers whole user-perceived characters only
// ("e" is found in "é" only when accents are ignored; "가" is never found
// inside "각").

#include <string_view>

namespace platform::unicode {

struct SearchOptions {
  bool caseInsensitive = false;       // by full case folding: "ß" matches "SS"
  bool diacriticInsensitive = false;  // nonspacing marks are ignored: "CAFE" matches "café"
};

// False for an empty needle, as the platform's search finds nothing then.
bool contains(std::string_view text, std::string_view needle, SearchOptions options = {});

}  // namespace platform::unicode
