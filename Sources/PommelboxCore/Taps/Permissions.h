#pragma once
// The permissions the event taps depend on: Accessibility trust and Input
// Monitoring (listening to events). Nothing here keeps state; every answer is
// the system's at the moment of asking.

#include <memory>

namespace platform {
class Accessibility;
class EventSystem;
}  // namespace platform

namespace pommelbox::Permissions {

// Never prompt.
bool accessibilityGranted(const platform::Accessibility& accessibility);
bool inputMonitoringGranted(const platform::EventSystem& events);
// Let the system show its prompt; answer whether the permission is granted now.
bool requestInputMonitoring(platform::EventSystem& events);
bool requestAccessibility(platform::Accessibility& accessibility);

}  // namespace pommelbox::Permissions
