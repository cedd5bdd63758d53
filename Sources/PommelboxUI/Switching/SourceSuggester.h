#pragma once
// Proposes the two input sources of a new rule from the system's sources:
// a non-English one as A and an English one as B, so that the first rule
// a user makes switches between their two languages.

#include <optional>
#include <string>
#include <vector>

#include "PommelboxCore/InputSources/InputSourceInfo.h"

namespace pommelbox::SourceSuggester {

struct Suggestion {
  std::optional<std::string> a;
  std::optional<std::string> b;
  bool operator==(const Suggestion&) const = default;
};

// Only sources that can be selected count. A is the first whose first
// language does not begin with "en" (no languages counts as not English),
// B the first whose first language does. Failing either, A is the first
// source and B the first after it with another id (none when there is
// none); no sources give none for both.
Suggestion suggest(const std::vector<InputSourceInfo>& sources);

}  // namespace pommelbox::SourceSuggester
