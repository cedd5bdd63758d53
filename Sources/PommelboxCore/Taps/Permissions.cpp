/*
 * Forwards each permission check or request as a single call to the accessibility or event-system
 * object.
 */
#include "PommelboxCore/Taps/Permissions.h"

#include "Platform/Accessibility/Accessibility.h"
#include "Platform/Events/EventSystem.h"

namespace pommelbox::Permissions {

bool accessibilityGranted(const platform::Accessibility& accessibility) { return accessibility.isProcessTrusted(); }

bool inputMonitoringGranted(const platform::EventSystem& events) { return events.preflightListenEventAccess(); }

bool requestInputMonitoring(platform::EventSystem& events) { return events.requestListenEventAccess(); }

bool requestAccessibility(platform::Accessibility& accessibility) {
  // Passing true lets the system show its prompt; the answer is still the trust at this moment.
  return accessibility.isProcessTrustedWithOptions(true);
}

}  // namespace pommelbox::Permissions
