#pragma once
// The displays of the session, as the application framework lists them.
//
// The list is in the framework's order: the primary screen (the one with the
// menu bar, whose bottom-left corner is the origin of the global space) comes
// first. Each screen reports its frame, its visible frame (the frame less the
// menu bar and the Dock), the top inset of its safe area (the height of a
// camera housing, 0 on a screen without one) and, on a screen with a camera
// housing, the two auxiliary areas of the menu bar to its left and right.
//
// A new session has one plain 1440 × 900 display of backing scale 2 with a
// 25-point menu bar;
// the control face replaces the list to play other arrangements (including
// none at all, as on a headless machine), and each change is announced to
// the observers, as the system announces a change of its screen
// parameters. Used on the main thread.

#include <memory>
#include <optional>
#include <vector>

#include "Platform/Foundation/Published.h"
#include "Platform/Foundation/ScreenGeometry.h"

namespace platform {

struct Screen {
  ScreenRect frame;
  ScreenRect visibleFrame;
  double safeAreaTopInset = 0;
  std::optional<ScreenRect> auxiliaryTopLeftArea;
  std::optional<ScreenRect> auxiliaryTopRightArea;
  // Pixels per point of what is drawn for this screen.
  double backingScaleFactor = 1;
  bool operator==(const Screen&) const = default;
};

class Screens {
 public:
  class Control;  // the face tests play the world with: ScreensControl.h

  Screens();
  ~Screens();
  Screens(const Screens&) = delete;
  Screens& operator=(const Screens&) = delete;

  const std::vector<Screen>& screens() const { return screens_; }
  // The screen with the window that takes the keyboard; the first one
  // unless the control face says otherwise; none without screens.
  std::optional<Screen> mainScreen() const {
    if (screens_.empty()) return std::nullopt;
    return screens_[mainIndex_ < screens_.size() ? mainIndex_ : 0];
  }

  // Sent after the list changed (displays connected, disconnected or
  // rearranged); the list is new by then.
  ChangeSignal& didChangeScreenParameters() { return changed_; }

 private:
  std::vector<Screen> screens_;
  std::size_t mainIndex_ = 0;
  ChangeSignal changed_;
  std::unique_ptr<Control> control_;
};

}  // namespace platform
