/*
 * Lists each shown image, not itself hidden from accessibility, that has no non-empty
 * accessibility label on it or on any view around it.
 */
#include "ImageAccessibility.h"

#include "LayoutContainment.h"
#include "Platform/Views/ViewHost.h"

namespace layout_checks {

using namespace platform::views;

std::vector<std::string> unlabelledImages(ViewHost& host) {
  const std::vector<Placement> all = host.placements();
  std::vector<std::string> faults;
  for (const Placement& p : all) {
    if (p.node.role != Role::image || p.node.isHidden || p.node.isAccessibilityHidden) continue;
    bool labelled = false;
    // Climbs from the image through its parents, stopping at the first label or past the root.
    for (const Placement* at = &p; at && !labelled; at = at->parent ? &all[*at->parent] : nullptr)
      labelled = at->node.accessibilityLabel && !at->node.accessibilityLabel->empty();
    if (!labelled) faults.push_back(describe(p.node) + " is read without a label");
  }
  return faults;
}

}  // namespace layout_checks
