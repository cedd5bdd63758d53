#pragma once
// Which of a rule's two input sources to switch to.

#include <optional>
#include <string>

namespace pommelbox {

// A switch the platform accepted but has not yet reported as current.
struct PendingSwitch {
  std::string target;
  double at = 0;  // engine clock when the switch was accepted

  bool operator==(const PendingSwitch&) const = default;
};

namespace SwitchPlanner {

// How long an unverified switch stands in for the current source.
inline constexpr double pendingTTL = 1.0;

// B when the effective source (the pending target while it counts, else the
// current source) is A; A otherwise, also when nothing is current.
std::string target(const std::string& sourceA, const std::string& sourceB, const std::optional<std::string>& current,
                   const std::optional<PendingSwitch>& pending, double now);

}  // namespace SwitchPlanner

}  // namespace pommelbox
