#pragma once
// The geometry of the window the user works in, as Accessibility and the
// window server give it: the front application's focused window, its frame,
// writing a new frame, a fallback to the window server's list when the
// focused window cannot be read, and the screens' usable rectangles.
//
// Two coordinate systems meet here. Accessibility and the window server
// use global coordinates with the origin at the top left of the primary
// screen, y growing downwards (top-left); the app's windows and the screens
// use the origin at the bottom left, y growing upwards (bottom-left). Every
// frame taken or given here is top-left, except what toCocoa answers. The
// primary screen is the first of the screen list.
//
// A hung application costs at most `messagingTimeout` per message to it.
// Failures are answered as none (one debug entry in the log category
// "windows" when the focused window cannot be read), never thrown.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/Accessibility/AXUIElement.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/ScreenGeometry.h"
#include "PommelboxCore/Pro/ActiveWindowPicker.h"

namespace platform {
class Accessibility;
class Screens;
class Workspace;
}  // namespace platform

namespace pommelbox {

class AXWindows {
 public:
  // Seconds a message to the front application may wait for its answer.
  static constexpr double messagingTimeout = 0.2;
  // On-screen windows only, the desktop's own left out.
  static constexpr std::uint32_t windowListOptions = 17;
  // Windows with a shorter side are slivers, not the window the user works in.
  static constexpr double minimumSide = 80;

  AXWindows(std::shared_ptr<platform::Workspace> workspace, std::shared_ptr<platform::Accessibility> accessibility,
            std::shared_ptr<platform::Screens> screens);

  bool isProcessTrusted() const;
  // The focused window of the front application; none without one.
  std::optional<platform::AXUIElement> focusedWindow() const;
  // Its frame from "AXPosition" and "AXSize"; none unless both read as a
  // point and a size.
  std::optional<platform::ScreenRect> frame(const platform::AXUIElement& window) const;
  // Writes the size, then the position, then the size again (an application
  // may hold a window's size to its screen until it has moved). Nothing is
  // checked.
  void setFrame(const platform::ScreenRect& frame, const platform::AXUIElement& window) const;
  // The frame of the focused window, else of the front application's first
  // normal window in the window server's list; none when neither is there.
  std::optional<platform::ScreenRect> activeWindowFrame() const;
  // The same rectangle in bottom-left coordinates.
  platform::ScreenRect toCocoa(const platform::ScreenRect& rect) const;
  // The usable rectangle (without menu bar and Dock) of every screen,
  // sorted by left edge, screen order kept among equals.
  std::vector<platform::ScreenRect> screenRects() const;

  // The entries of the window server's list that name an owner, a layer and
  // usable bounds, in order; an alpha that is missing or no number reads
  // as 1. None when the list holds anything but dictionaries.
  static std::optional<std::vector<VisibleWindow>> visibleWindows(const platform::PlistValue::Array& list);

 private:
  std::shared_ptr<platform::Workspace> workspace_;
  std::shared_ptr<platform::Accessibility> accessibility_;
  std::shared_ptr<platform::Screens> screens_;
};

}  // namespace pommelbox
