/*
 * Maps a global point to a screen, and that screen to the drawer's geometry; drawerScreenAt chains
 * the two and gives none when no screen's grown frame holds the point.
 */
#include "PommelboxUI/Drawer/ScreenLookup.h"

namespace pommelbox::ScreenLookup {

std::optional<platform::Screen> underMouse(const platform::Screens& screens, platform::ScreenPoint point) {
  for (const platform::Screen& screen : screens.screens()) {
    if (screen.frame.outset(1, 1).contains(point)) return screen;
  }
  return std::nullopt;
}

DrawerScreen drawerInfo(const platform::Screen& screen) {
  DrawerScreen info{screen.frame, screen.visibleFrame, std::nullopt};
  if (screen.safeAreaTopInset > 0 && screen.auxiliaryTopLeftArea && screen.auxiliaryTopRightArea) {
    // Example: a 1512-wide screen with 640-wide areas on each side gives a notch width of 232.
    info.notchWidth = screen.frame.width - screen.auxiliaryTopLeftArea->width - screen.auxiliaryTopRightArea->width;
  }
  return info;
}

std::optional<DrawerScreen> drawerScreenAt(const platform::Screens& screens, platform::ScreenPoint point) {
  const std::optional<platform::Screen> screen = underMouse(screens, point);
  if (!screen) return std::nullopt;
  return drawerInfo(*screen);
}

}  // namespace pommelbox::ScreenLookup
