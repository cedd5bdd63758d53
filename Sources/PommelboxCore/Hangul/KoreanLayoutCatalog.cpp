/*
 * Resolves platform input-source identifiers to the three shared Korean layout instances by
 * comparing each layout's inputSourceID; the fixed array is built once and searched linearly, and
 * enabledLayouts just feeds the listing's enabled IDs through layouts.
 */
#include "PommelboxCore/Hangul/KoreanLayoutCatalog.h"

#include <algorithm>
#include <array>

#include "PommelboxCore/InputSources/EnabledSourceListing.h"

namespace pommelbox::KoreanLayoutCatalog {

namespace {
const std::array<KoreanLayoutRef, 3>& allLayouts() {
  static const std::array<KoreanLayoutRef, 3> layouts{DubeolsikLayout::shared(), Sebeolsik390Layout::shared(),
                                                      SebeolsikFinalLayout::shared()};
  return layouts;
}
}  // namespace

KoreanLayoutList layouts(const std::vector<std::string>& sourceIDs) {
  KoreanLayoutList out;
  std::vector<std::string_view> seen;
  for (const std::string& id : sourceIDs) {
    // A repeated identifier is skipped, so {dubeolsik, dubeolsik} gives one layout; seen holds
    // views into sourceIDs, which outlives the loop.
    if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
    seen.push_back(id);
    for (const KoreanLayoutRef& layout : allLayouts()) {
      if (layout->inputSourceID() == id) out.push_back(layout);
    }
  }
  return out;
}

std::optional<KoreanLayoutRef> layout(std::optional<std::string_view> sourceID) {
  if (!sourceID) return std::nullopt;
  for (const KoreanLayoutRef& layout : allLayouts()) {
    if (layout->inputSourceID() == *sourceID) return layout;
  }
  return std::nullopt;
}

KoreanLayoutList enabledLayouts(const EnabledSourceListing& sources) {
  return layouts(sources.enabledKeyboardSourceIDs());
}

}  // namespace pommelbox::KoreanLayoutCatalog
