/*
 * Lists each shown control that a screen reader would have no words for. A control passes on its
 * own non-blank label or text, or on a shown, labelled image laid out inside it.
 */
#include "ControlWords.h"

#include <cstddef>
#include <optional>

#include "LayoutContainment.h"
#include "Platform/Views/ViewHost.h"

namespace layout_checks {

using namespace platform::views;

namespace {

bool isControl(Role role) {
  switch (role) {
    case Role::button:
    case Role::toggle:
    case Role::picker:
    case Role::slider:
    case Role::stepper:
    case Role::textField:
    case Role::textEditor:
    case Role::disclosureGroup: return true;
    default: return false;
  }
}

// A value counts only when present and holding a character other than space, tab or newline, so a
// label of blanks is no word.
bool areWords(const std::optional<std::string>& text) {
  return text && text->find_first_not_of(" \t\n") != std::string::npos;
}

bool insideOf(const std::vector<Placement>& all, std::size_t at, std::size_t control) {
  for (std::optional<std::size_t> k = all[at].parent; k; k = all[*k].parent)
    if (*k == control) return true;
  return false;
}

}  // namespace

std::vector<std::string> wordlessControls(ViewHost& host) {
  const std::vector<Placement> all = host.placements();
  std::vector<std::string> faults;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Node& control = all[i].node;
    if (!isControl(control.role) || control.isHidden || control.isAccessibilityHidden) continue;
    if (areWords(control.accessibilityLabel) || areWords(control.text)) continue;
    bool labelledImage = false;
    // The views inside a control follow it in the walk.
    for (std::size_t k = i + 1; k < all.size() && !labelledImage && insideOf(all, k, i); ++k) {
      const Node& inner = all[k].node;
      labelledImage = inner.role == Role::image && !inner.isHidden && !inner.isAccessibilityHidden &&
                      areWords(inner.accessibilityLabel);
    }
    if (!labelledImage) faults.push_back(describe(control) + " has no words to be read by");
  }
  return faults;
}

}  // namespace layout_checks
