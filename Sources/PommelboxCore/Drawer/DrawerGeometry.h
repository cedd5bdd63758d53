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

#include "Platform/Foundation/ScreenGeometry.h"
#include "PommelboxCore/Text/RawValue.h"

namespace pommelbox {

using platform::ScreenPoint;
using platform::ScreenRect;
using platform::ScreenSize;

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

using DrawerHoverAction =
    std::variant<drawer_hover::None, drawer_hover::Open, drawer_hover::Close, drawer_hover::Check>;

struct DrawerHoverTracker {
  double dwell = 0.25;
  double closeDelay = 0.4;
  std::optional<double> enteredAt;
  std::optional<double> leftAt;

  DrawerHoverTracker(double dwellSeconds, double closeDelaySeconds)
      : dwell(dwellSeconds), closeDelay(closeDelaySeconds) {}

  void reset() {
    enteredAt.reset();
    leftAt.reset();
  }
  DrawerHoverAction update(ScreenPoint mouse, const std::optional<ScreenRect>& zone,
                           const std::optional<ScreenRect>& panel, bool isOpen, bool dragging, bool buttonDown,
                           double now);
};

}  // namespace pommelbox
