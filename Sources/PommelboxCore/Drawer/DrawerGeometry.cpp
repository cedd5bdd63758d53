/*
 * Computes the drawer's hot zones and panel frame from a screen's rectangles, and runs the hover
 * tracker that decides when to open or close. The tracker keeps two timestamps. enteredAt times
 * the dwell while the drawer is closed and the pointer is in the zone. leftAt times the close
 * delay while it is open and the pointer is outside both zone and panel. Each is cleared as soon
 * as its condition ends, so a new visit restarts the clock.
 */
#include "PommelboxCore/Drawer/DrawerGeometry.h"

#include <algorithm>

namespace pommelbox {

const std::vector<DrawerTriggerKind>& allDrawerTriggerKinds() {
  static const std::vector<DrawerTriggerKind> kinds = {DrawerTriggerKind::topLeft, DrawerTriggerKind::topRight,
                                                       DrawerTriggerKind::notch, DrawerTriggerKind::hotkey};
  return kinds;
}

std::string toRaw(DrawerTriggerKind kind) {
  switch (kind) {
    case DrawerTriggerKind::topLeft: return "topLeft";
    case DrawerTriggerKind::topRight: return "topRight";
    case DrawerTriggerKind::notch: return "notch";
    case DrawerTriggerKind::hotkey: return "hotkey";
  }
  return {};
}

template <>
std::optional<DrawerTriggerKind> fromRaw<DrawerTriggerKind>(std::string_view raw) {
  return fromRawAmong(allDrawerTriggerKinds(), raw);
}

namespace DrawerGeometry {

std::optional<ScreenRect> hotZone(DrawerTriggerKind kind, const ScreenRect& f, std::optional<double> notchWidth) {
  // Zones are cornerSize + 1 points tall. Corner zones reach one point past the screen edge.
  // Example: a frame spanning x 0 to 1440 with maxY 900 gives topLeft x -1 to 6, y 894 to 901, and
  // topRight x 1434 to 1441.
  const double side = cornerSize + 1;
  switch (kind) {
    case DrawerTriggerKind::topLeft: return ScreenRect{f.minX() - 1, f.maxY() - cornerSize, side, side};
    case DrawerTriggerKind::topRight: return ScreenRect{f.maxX() - cornerSize, f.maxY() - cornerSize, side, side};
    case DrawerTriggerKind::notch: {
      // Without a measured notch width, a 220-point zone centred on the screen is used.
      const double w = notchWidth.value_or(fallbackNotchWidth);
      return ScreenRect{f.midX() - w / 2, f.maxY() - cornerSize, w, side};
    }
    case DrawerTriggerKind::hotkey: return std::nullopt;
  }
  return std::nullopt;
}

ScreenRect panelFrame(DrawerTriggerKind kind, const ScreenRect& v, const ScreenRect& f, ScreenSize size) {
  const double width = std::min(v.width, size.width);
  // The panel is clipped to the visible frame less 12 points of height, and its top sits 6 points
  // below the visible top. The corner kinds inset 8 points from their side, while notch and hotkey
  // centre on the full frame.
  const double height = std::min(std::max(v.height - 12, 0.0), size.height);
  double x = 0;
  switch (kind) {
    case DrawerTriggerKind::topLeft: x = v.minX() + 8; break;
    case DrawerTriggerKind::topRight: x = v.maxX() - 8 - width; break;
    case DrawerTriggerKind::notch:
    case DrawerTriggerKind::hotkey: x = f.midX() - width / 2; break;
  }
  return {x, v.maxY() - 6 - height, width, height};
}

ScreenRect hoverRegion(const std::optional<ScreenRect>& zone, const ScreenRect& panel) {
  // The hover region joins the zone and the panel, so moving between them does not count as
  // leaving.
  return zone ? zone->united(panel) : panel;
}

}  // namespace DrawerGeometry

DrawerHoverAction DrawerHoverTracker::update(ScreenPoint mouse, const std::optional<ScreenRect>& zone,
                                             const std::optional<ScreenRect>& panel, bool isOpen, bool dragging,
                                             bool buttonDown, double now) {
  if (!isOpen) {
    leftAt.reset();
    if (!zone || !zone->contains(mouse)) {
      enteredAt.reset();
      return drawer_hover::None{};
    }
    // Dragging something into the zone opens the drawer at once, skipping the dwell.
    if (dragging) {
      enteredAt.reset();
      return drawer_hover::Open{};
    }
    if (!enteredAt) enteredAt = now;
    const double remaining = dwell - (now - *enteredAt);
    if (remaining <= 0) return drawer_hover::Open{};
    // Check asks the caller to call again after the remaining seconds. E.g. with a dwell of 0.25,
    // entering at 1.0 and asking at 1.1 returns Check 0.15.
    return drawer_hover::Check{remaining};
  }
  enteredAt.reset();
  if (zone && zone->contains(mouse)) {
    leftAt.reset();
    return drawer_hover::None{};
  }
  // A held mouse button keeps the drawer open even when the pointer is outside the panel.
  if (buttonDown || (panel && panel->contains(mouse))) {
    leftAt.reset();
    return drawer_hover::None{};
  }
  if (!leftAt) leftAt = now;
  const double remaining = closeDelay - (now - *leftAt);
  // Once the close delay has fully passed outside the zone and panel, the verdict is Close.
  if (remaining > 0) return drawer_hover::Check{remaining};
  return drawer_hover::Close{};
}

}  // namespace pommelbox
