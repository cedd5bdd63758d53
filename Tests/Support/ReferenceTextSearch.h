#pragma once
// The folding search done the plain way, for differential tests of the fast
// one: ICU segments the whole text, and every user-perceived character is
// folded on its own (case folded, decomposed, marks dropped, recomposed).
// Slow, and meant to be obviously right.

#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/StringSearch.h"

namespace test_support {

// The text's user-perceived characters as plain ICU segmentation of the
// whole text gives them, with no fast path.
std::vector<std::string> referenceClusters(const std::string& text);

class ReferenceFolding {
 public:
  ReferenceFolding(std::string_view text, platform::unicode::SearchOptions options);
  bool contains(std::string_view needle) const;

 private:
  platform::unicode::SearchOptions options_;
  std::string text_;
  std::vector<bool> boundary_;  // per byte offset of text_, one past the end included
};

bool referenceContains(std::string_view text, std::string_view needle, platform::unicode::SearchOptions options);

}  // namespace test_support
