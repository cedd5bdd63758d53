/*
 * Tests the context's bundle IDs without regard to case: membership in the excluded set, and
 * whether Finder is frontmost, which is false when the frontmost app is unknown.
 */
#include "PommelboxCore/WindowsKeys/WindowsKeysContext.h"

#include <algorithm>

#include "PommelboxCore/Focus/BundleIdentifier.h"

namespace pommelbox {

bool WindowsKeysContext::isExcluded(std::string_view bundleID) const {
  return std::any_of(excludedBundleIDs.begin(), excludedBundleIDs.end(),
                     [&](const std::string& id) { return BundleIdentifier::equalIgnoringCase(id, bundleID); });
}

bool WindowsKeysContext::isFinderFrontmost() const {
  return frontmostBundleID && BundleIdentifier::equalIgnoringCase(*frontmostBundleID, BundleIdentifier::finder);
}

}  // namespace pommelbox
