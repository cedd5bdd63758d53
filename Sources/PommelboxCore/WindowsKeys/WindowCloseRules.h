#pragma once
// Option+F4: when closing an app's last window also quits the app.

#include <array>
#include <optional>
#include <string_view>

namespace pommelbox {

namespace WindowCloseRules {

// Finder and the app itself are never quit.
inline constexpr std::array<std::string_view, 2> neverQuit{"com.apple.finder", "net.pommelfield.pommelbox"};

// Only a regular app with a bundle identifier, not one of `neverQuit` (in
// any case), with no window left, and only when the user asked for it.
bool shouldQuit(bool quitIfLast, int remainingWindows, std::optional<std::string_view> bundleID, bool isRegularApp);

}  // namespace WindowCloseRules

}  // namespace pommelbox
