#pragma once
// The one-line summary of the switching engine: the top of the status menu,
// the menu-bar icon, the launch decisions and the General pane's status card
// all read it. Derived afresh by the switching model from the engine's state
// and the rule file; never stored.

#include <cstdint>

namespace pommelbox {

enum class StatusLine : std::uint8_t {
  ok,                    // the engine runs and every tap it needs is up
  paused,                // the user switched the engine off
  starting,              // the engine is enabled but stopped
  permissionMissing,     // degraded: Input Monitoring is missing
  tapDisabled,           // degraded: the system disabled the event tap
  accessibilityMissing,  // running, but the shortcut tap needs Accessibility
  configProblem,         // the rule file could not be used
};

// The colour class of the status row.
enum class MenuStatusLevel : std::uint8_t { ok, neutral, problem };

}  // namespace pommelbox
