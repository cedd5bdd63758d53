/*
 * Maps layouts to and from the names settings store them under, and builds the list of layouts to
 * offer. load takes the catalog's layouts for the enabled sources, falls back to the defaults
 * through layouts when there are none, and hands the list to ordered, which finds the primary by
 * comparing name against each layout.
 */
#include "PommelboxCore/Typo/KoreanIMEConfig.h"

#include <algorithm>

#include "PommelboxCore/Hangul/KoreanLayoutCatalog.h"

namespace pommelbox::KoreanIMEConfig {

std::string name(const KoreanLayout& layout) {
  const std::string_view type = layout.typeName();
  if (type == "DubeolsikLayout") return "dubeolsik";
  if (type == "Sebeolsik390Layout") return "sebeolsik390";
  if (type == "SebeolsikFinalLayout") return "sebeolsikFinal";
  return std::string(type);
}

KoreanLayoutList layouts(const std::optional<std::vector<std::string>>& names) {
  // A missing list reads as empty, so it yields nothing and falls back to the defaults below.
  const std::vector<std::string> given = names.value_or(std::vector<std::string>{});
  KoreanLayoutList out;
  std::vector<std::string_view> seen;
  for (const std::string& n : given) {
    // A repeated name is skipped; the views in seen point into given, which lives until the
    // function returns.
    if (std::find(seen.begin(), seen.end(), n) != seen.end()) continue;
    seen.push_back(n);
    if (n == "dubeolsik") {
      out.push_back(DubeolsikLayout::shared());
    } else if (n == "sebeolsik390") {
      out.push_back(Sebeolsik390Layout::shared());
    } else if (n == "sebeolsikFinal") {
      out.push_back(SebeolsikFinalLayout::shared());
    }
  }
  const bool areDefaults = std::equal(given.begin(), given.end(), defaultNames.begin(), defaultNames.end());
  // This recursion goes at most one level: called with the defaults, areDefaults is true, so an
  // empty result is returned as it is. For example {"qwerty"} yields nothing and becomes
  // sebeolsik390, then dubeolsik.
  if (out.empty() && !areDefaults) {
    return layouts(std::vector<std::string>(defaultNames.begin(), defaultNames.end()));
  }
  return out;
}

KoreanLayoutList ordered(KoreanLayoutList list, const std::optional<std::string>& primary) {
  if (!primary) return list;
  auto it = std::find_if(list.begin(), list.end(), [&](const KoreanLayoutRef& l) { return name(*l) == *primary; });
  // Rotating [begin, it + 1) moves only the match to the front and keeps the others in order: [A,
  // B, C] with C as primary becomes [C, A, B].
  if (it != list.end()) std::rotate(list.begin(), it, it + 1);
  return list;
}

KoreanLayoutList load(const std::optional<std::string>& primary, const EnabledSourceListing& sources) {
  KoreanLayoutList enabled = KoreanLayoutCatalog::enabledLayouts(sources);
  if (enabled.empty()) enabled = layouts(std::vector<std::string>(defaultNames.begin(), defaultNames.end()));
  return ordered(std::move(enabled), primary);
}

}  // namespace pommelbox::KoreanIMEConfig
