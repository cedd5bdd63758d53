/*
 * Keeps only the selectable sources, then picks A and B by whether each source's first language
 * tag begins with "en". When the list is all English or all non-English, it falls back to the
 * first two distinct ids.
 */
#include "PommelboxUI/Switching/SourceSuggester.h"

#include <algorithm>

namespace pommelbox::SourceSuggester {

namespace {

bool isEnglish(const InputSourceInfo& source) {
  return !source.languages.empty() && source.languages.front().starts_with("en");
}

}  // namespace

Suggestion suggest(const std::vector<InputSourceInfo>& sources) {
  std::vector<const InputSourceInfo*> candidates;
  for (const InputSourceInfo& s : sources) {
    if (s.isSelectCapable) candidates.push_back(&s);
  }
  if (candidates.empty()) return {};
  // For selectable sources whose first languages are ko, en and ja, in that order, a is the ko one
  // and b the en one. With two English sources only, a is never found, so the fallback below
  // applies.
  const auto a = std::find_if(candidates.begin(), candidates.end(), [](const auto* s) { return !isEnglish(*s); });
  const auto b = std::find_if(candidates.begin(), candidates.end(), [](const auto* s) { return isEnglish(*s); });
  if (a != candidates.end() && b != candidates.end()) return {(*a)->id, (*b)->id};
  const std::string& first = candidates.front()->id;
  // Compares ids, not positions, so a later source repeating the first id is skipped.
  const auto other = std::find_if(candidates.begin(), candidates.end(), [&](const auto* s) { return s->id != first; });
  return {first, other == candidates.end() ? std::nullopt : std::optional((*other)->id)};
}

}  // namespace pommelbox::SourceSuggester
