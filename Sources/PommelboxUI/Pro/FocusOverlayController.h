#pragma once
// The focus-dimming overlay: one borderless, transparent window per screen,
// above the others, that mouse events pass through and screen captures
// leave out. Each paints black at the dim level over its screen, but for a
// hole with rounded corners where the active window is; a screen without the
// active window is dimmed whole, and with no active window nothing is.
//
// While shown, the hole follows the active window: every 0.15 s (in the
// common modes, so also while a menu is open) and whenever another
// application comes to the front; the windows are built anew when the
// screens change. Nothing runs while hidden, and a show with no screen at
// all makes no window and leaves nothing running.
//
// Main thread only. The timer and the observers hold the controller weakly.

#include <memory>
#include <optional>
#include <vector>

#include "Platform/AppKit/Screens.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Passkey.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/ScreenGeometry.h"
#include "Platform/Foundation/Subscription.h"
#include "Platform/Views/Geometry.h"
#include "PommelboxCore/Pro/FocusGeometry.h"
#include "PommelboxUI/Pro/FocusOverlaying.h"

namespace platform {
class Timer;
class Window;
class WindowServer;
class Workspace;
namespace views {
class GraphicsContext;
}  // namespace views
}  // namespace platform

namespace pommelbox {

class AXWindows;

class FocusOverlayController final : public FocusOverlaying,
                                     public std::enable_shared_from_this<FocusOverlayController> {
 public:
  static constexpr double refreshInterval = 0.15;
  static constexpr double defaultDim = 0.5;

  struct Dependencies {
    std::shared_ptr<platform::WindowServer> windowServer;
    std::shared_ptr<platform::Screens> screens;
    // Where the active window is.
    std::shared_ptr<AXWindows> windows;
    // Announces the application that comes to the front.
    std::shared_ptr<platform::Workspace> workspace;
    platform::WeakRunLoop mainLoop;
    platform::WeakDispatchQueue mainQueue;
    // The system's version: from 26 on, windows have rounder corners.
    platform::OperatingSystemVersion systemVersion;
  };

  // What one overlay window draws.
  struct DimState {
    // In the window's own coordinates, origin at its bottom left.
    FocusShape shape{FocusShape::None{}};
    double dim = defaultDim;
  };

  // Hidden, at the default level. Throws std::invalid_argument when a
  // dependency is missing.
  static std::shared_ptr<FocusOverlayController> create(Dependencies dependencies);
  // Hides.
  ~FocusOverlayController() override;

  void show(double dim) override;
  void update(double dim) override;
  void hide() override;

  bool isShowing() const { return !entries_.empty(); }
  // The overlay windows in the order of the screen list.
  std::vector<std::shared_ptr<platform::Window>> windows() const;
  // Reads the active window's frame and gives every overlay its shape.
  void refresh();

  // The hole's corner radius: none (0) for a hole that covers its screen
  // within a point, as a full-screen window does; else 16 from version 26
  // on, 10 before.
  static double cornerRadius(const platform::ScreenRect& hole, const platform::views::Size& bounds,
                             const platform::OperatingSystemVersion& version);
  // Paints one overlay of `bounds`.
  static void draw(platform::views::GraphicsContext& context, const platform::views::Size& bounds,
                   const DimState& state, const platform::OperatingSystemVersion& version);

 private:
  struct Entry {
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<DimState> state;
    platform::Screen screen;
  };

 public:
  FocusOverlayController(platform::Passkey<FocusOverlayController>, Dependencies dependencies);

 private:
  void rebuildWindows();
  void closeWindows();

  Dependencies deps_;
  std::vector<Entry> entries_;
  std::shared_ptr<platform::Timer> timer_;
  std::vector<platform::Subscription> observers_;
  double dim_ = defaultDim;
};

}  // namespace pommelbox
