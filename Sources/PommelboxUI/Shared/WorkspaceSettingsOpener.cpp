/*
 * Carries out the SystemSettingsOpening requests by forwarding each one to a single injected
 * dependency. The core's Permissions functions work over the event system or Accessibility, the
 * workspace opens the two privacy page URLs, and the login item opens its own page. No method
 * checks its dependency for null, because the constructor does that once.
 */
#include "PommelboxUI/Shared/WorkspaceSettingsOpener.h"

#include <stdexcept>

#include "Platform/AppKit/Workspace.h"
#include "Platform/ServiceManagement/LoginItem.h"
#include "PommelboxCore/Taps/Permissions.h"

namespace pommelbox {

WorkspaceSettingsOpener::WorkspaceSettingsOpener(Dependencies dependencies) : dependencies_(std::move(dependencies)) {
  // All four are required because every method dereferences one of them, so a missing one fails
  // here rather than at its first use.
  if (!dependencies_.events || !dependencies_.accessibility || !dependencies_.workspace || !dependencies_.loginItem)
    throw std::invalid_argument(
        "WorkspaceSettingsOpener needs events, Accessibility, the workspace and the login item");
}

void WorkspaceSettingsOpener::requestInputMonitoring() { Permissions::requestInputMonitoring(*dependencies_.events); }

void WorkspaceSettingsOpener::openInputMonitoring() { dependencies_.workspace->open(inputMonitoringURL); }

bool WorkspaceSettingsOpener::inputMonitoringGranted() const {
  return Permissions::inputMonitoringGranted(*dependencies_.events);
}

bool WorkspaceSettingsOpener::accessibilityGranted() const {
  return Permissions::accessibilityGranted(*dependencies_.accessibility);
}

void WorkspaceSettingsOpener::requestAccessibility() {
  Permissions::requestAccessibility(*dependencies_.accessibility);
}

void WorkspaceSettingsOpener::openAccessibility() { dependencies_.workspace->open(accessibilityURL); }

void WorkspaceSettingsOpener::openLoginItems() { dependencies_.loginItem->openSystemSettingsLoginItems(); }

}  // namespace pommelbox
