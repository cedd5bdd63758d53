#pragma once
// Finding the screen under the pointer and describing a screen the way the
// drawer's geometry needs it.

#include <optional>

#include "Platform/AppKit/Screens.h"
#include "PommelboxCore/Drawer/DrawerGeometry.h"

namespace pommelbox::ScreenLookup {

// The first screen, in the platform's order, whose frame grown by 1 point on
// every side contains the point (global screen coordinates). The margin
// keeps the pointer pinned against the outer edge of a screen, where the
// hot zones lie, on that screen; where two screens meet, the earlier one
// wins.
std::optional<platform::Screen> underMouse(const platform::Screens& screens, platform::ScreenPoint point);

// The screen as a DrawerScreen. The notch width is known only on a screen
// with a camera housing that reports the menu-bar areas on both sides of it.
DrawerScreen drawerInfo(const platform::Screen& screen);

// The screen under `point` as the drawer sees it; none off every screen.
std::optional<DrawerScreen> drawerScreenAt(const platform::Screens& screens, platform::ScreenPoint point);

}  // namespace pommelbox::ScreenLookup
