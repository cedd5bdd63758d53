/*
 * Picks the other of a rule's two sources, trusting a recently accepted switch over the reported
 * current one.
 */
#include "PommelboxCore/Engine/SwitchPlanner.h"

namespace pommelbox::SwitchPlanner {

std::string target(const std::string& sourceA, const std::string& sourceB, const std::optional<std::string>& current,
                   const std::optional<PendingSwitch>& pending, double now) {
  // Accepted at 10.0, the pending switch counts at 10.5 but not at 11.2, nor at 9.9 if the clock
  // reads earlier.
  const bool pendingCounts = pending && now >= pending->at && now - pending->at <= pendingTTL;
  const std::string* effective = pendingCounts ? &pending->target : (current ? &*current : nullptr);
  if (effective && *effective == sourceA) return sourceB;
  return sourceA;
}

}  // namespace pommelbox::SwitchPlanner
