/*
 * Gives each status and reason enum its text name, the enumerator spelled as in the source. A
 * value outside its enum falls past the switch and gets an empty view. Every view points at a
 * string literal, so it stays valid for the whole run.
 */
#include "PommelboxCore/Engine/EngineState.h"

#include "PommelboxCore/Engine/EngineEvent.h"

namespace pommelbox {

std::string_view toRaw(DegradedReason reason) {
  switch (reason) {
    case DegradedReason::permissionMissing: return "permissionMissing";
    case DegradedReason::tapDisabled: return "tapDisabled";
  }
  return {};
}

std::string_view toRaw(ShortcutStatus status) {
  switch (status) {
    case ShortcutStatus::notNeeded: return "notNeeded";
    case ShortcutStatus::running: return "running";
    case ShortcutStatus::unavailable: return "unavailable";
  }
  return {};
}

// SuppressReason and ResetReason are declared in EngineEvent.h, which is why that header is
// included here.
std::string_view toRaw(SuppressReason reason) {
  switch (reason) {
    case SuppressReason::secureInput: return "secureInput";
  }
  return {};
}

std::string_view toRaw(ResetReason reason) {
  switch (reason) {
    case ResetReason::tapDisabled: return "tapDisabled";
    case ResetReason::sleep: return "sleep";
    case ResetReason::wake: return "wake";
    case ResetReason::screenLocked: return "screenLocked";
    case ResetReason::screenUnlocked: return "screenUnlocked";
    case ResetReason::sessionInactive: return "sessionInactive";
    case ResetReason::sessionActive: return "sessionActive";
    case ResetReason::configChanged: return "configChanged";
    case ResetReason::stopped: return "stopped";
  }
  return {};
}

}  // namespace pommelbox
