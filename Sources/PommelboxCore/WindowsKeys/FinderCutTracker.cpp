/*
 * Holds the transitions of one Finder file cut. Each transition except settle raises the token,
 * which voids any settle already scheduled.
 */
#include "PommelboxCore/WindowsKeys/FinderCutTracker.h"

#include "PommelboxCore/Focus/BundleIdentifier.h"

namespace pommelbox {

void FinderCutTracker::reset() {
  ++token;
  pendingBefore.reset();
  armed.reset();
}

std::int64_t FinderCutTracker::cutSent(std::int64_t countBefore) {
  ++token;
  pendingBefore = countBefore;
  armed.reset();
  return token;
}

bool FinderCutTracker::settle(std::int64_t forToken, std::int64_t countAfter, bool hasFileURLs, double now) {
  if (forToken != token || !pendingBefore) return false;
  const std::int64_t before = *pendingBefore;
  // Cleared whatever the outcome, so a cut settles at most once.
  pendingBefore.reset();
  if (before < countAfter && hasFileURLs) {
    armed = Armed{countAfter, now};
    return true;
  }
  return false;
}

FinderCutTracker::PasteMode FinderCutTracker::paste(std::int64_t currentCount, bool hasFileURLs, double now) {
  PasteMode mode = PasteMode::copy;
  // An equal count means nothing was copied since the cut armed. For example, armed at 100 and
  // pasted at 350 gives 250 ≤ 300, so the mode is move.
  if (armed && currentCount == armed->count && hasFileURLs && now - armed->at <= expiry) mode = PasteMode::move;
  armed.reset();
  pendingBefore.reset();
  ++token;
  return mode;
}

void FinderCutTracker::frontmostChanged(std::optional<std::string_view> bundleID) {
  if (bundleID && BundleIdentifier::equalIgnoringCase(*bundleID, BundleIdentifier::finder)) return;
  reset();
}

}  // namespace pommelbox
