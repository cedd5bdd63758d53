#pragma once

#include <string>

namespace pommelbox {

// Text read from the focused field just before the caret.
struct ScreenSnippet {
  std::string text;           // up to the asked number of characters before the caret
  bool reachesStart = false;  // `text` begins at the very start of the field

  bool operator==(const ScreenSnippet&) const = default;
};

}  // namespace pommelbox
