#pragma once
// Where the drawer's hot zones and panel lie on a screen, and the hover
// tracker that turns pointer positions and times into open/close verdicts.
// Global screen coordinates in points with the y axis up: a screen's top
// edge is its maxY.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "PommelboxCore/RawValue.h"

namespace pommelbox {

struct ScreenPoint {
  double x = 0, y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

struct ScreenSize {
  double width = 0, height = 0;
  bool operator==(const ScreenSize&) const = default;
};

struct ScreenRect {
  double x = 0, y = 0, width = 0, height = 0;

  double minX() const { return x; }
  double maxX() const { return x + width; }
  double minY() const { return y; }
  double maxY() const { return y + height; }
  double midX() const { return x + width / 2; }
  // Half-open: the right and top edges are outside.
  bool contains(ScreenPoint p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
  ScreenRect united(const ScreenRect& o) const;
  bool operator==(const ScreenRect&) const = default;
};

enum class DrawerTriggerKind { topLeft, topRight, notch, hotkey };
const std::vector<DrawerTriggerKind>& allDrawerTriggerKinds();
std::string toRaw(DrawerTriggerKind kind);
template <>
std::optional<DrawerTriggerKind> fromRaw<DrawerTriggerKind>(std::string_view raw);

struct DrawerScreen {
  ScreenRect frame;
  ScreenRect visibleFrame;
  std::optional<double> notchWidth;
  bool operator==(const DrawerScreen&) const = default;
};

namespace DrawerGeometry {

inline constexpr double cornerSize = 6;
inline constexpr double fallbackNotchWidth = 220;
inline constexpr ScreenSize panelSize{360, 460};

std::optional<ScreenRect> hotZone(DrawerTriggerKind kind, const ScreenRect& screen, std::optional<double> notchWidth);
ScreenRect panelFrame(DrawerTriggerKind kind, const ScreenRect& visible, const ScreenRect& screen, ScreenSize size);
ScreenRect hoverRegion(const std::optional<ScreenRect>& zone, const ScreenRect& panel);

}  // namespace DrawerGeometry

namespace drawer_hover {
struct None {
  bool operator==(const None&) const = default;
};
struct Open {
  bool operator==(const Open&) const = default;
};
struct Close {
  bool operator==(const Close&) const = default;
};
struct Check {
  double after = 0;  // seconds until the tracker wants to be asked again
  bool operator==(const Check&) const = default;
};
}  // namespace drawer_hover

using DrawerHoverAction = std::variant<drawer_hover::None, drawer_hover::Open, drawer_hover::Close, drawer_hover::Check>;

struct DrawerHoverTracker {
  double dwell = 0.25;
  double closeDelay = 0.4;
  std::optional<double> enteredAt;
  std::optional<double> leftAt;

  DrawerHoverTracker(double dwellSeconds, double closeDelaySeconds) : dwell(dwellSeconds), closeDelay(closeDelaySeconds) {}

  void reset() {
    enteredAt.reset();
    leftAt.reset();
  }
  DrawerHoverAction update(ScreenPoint mouse, const std::optional<ScreenRect>& zone,
                           const std::optional<ScreenRect>& panel, bool isOpen, bool dragging, bool buttonDown,
                           double now);
};

}  // namespace pommelbox
