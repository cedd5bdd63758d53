#pragma once
// Carries out a window action on the window the user works in. Throws
// nothing: every outcome is a result.

#include <cstdint>

#include "PommelboxCore/Pro/WindowAction.h"

namespace pommelbox {

enum class WindowMoveResult : std::uint8_t {
  moved,         // the new frame was written (the application may still have refused it)
  noPermission,  // the process is not trusted for Accessibility
  noWindow,      // no front window, or its frame cannot be read
  cannotResize,  // the window cannot be moved or resized
  unavailable,   // the action has no target there (the next screen of a single one)
};

class WindowMoving {
 public:
  virtual ~WindowMoving() = default;
  virtual WindowMoveResult perform(WindowAction action) = 0;
};

// Moves no window: for code that must touch nothing of the
// system, such as a test.
class NoWindowMover final : public WindowMoving {
 public:
  WindowMoveResult perform(WindowAction) override { return WindowMoveResult::noWindow; }
};

}  // namespace pommelbox
