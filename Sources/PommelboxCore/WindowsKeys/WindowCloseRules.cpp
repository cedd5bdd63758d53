/*
 * Decides whether Option+F4 also quits the app. Every precondition must hold, and the bundle ID
 * must match no entry of neverQuit, compared without regard to case.
 */
#include "PommelboxCore/WindowsKeys/WindowCloseRules.h"

#include <algorithm>

#include "PommelboxCore/Focus/BundleIdentifier.h"

namespace pommelbox::WindowCloseRules {

bool shouldQuit(bool quitIfLast, int remainingWindows, std::optional<std::string_view> bundleID, bool isRegularApp) {
  if (!quitIfLast || remainingWindows != 0 || !bundleID || !isRegularApp) return false;
  return std::none_of(neverQuit.begin(), neverQuit.end(),
                      [&](std::string_view id) { return BundleIdentifier::equalIgnoringCase(id, *bundleID); });
}

}  // namespace pommelbox::WindowCloseRules
