#pragma once
// Carries out a window action on the focused window through Accessibility:
// takes its frame, finds its screen, computes the target with WindowLayout
// and writes it. Every frame is top-left (AXWindows.h). Writing is not
// verified: an application that refuses the new frame still gives `moved`.
//
// Main thread only.

#include <memory>

#include "PommelboxUI/Pro/WindowMoving.h"

namespace pommelbox {

class AXWindows;

class AXWindowMover final : public WindowMoving {
 public:
  explicit AXWindowMover(std::shared_ptr<AXWindows> windows);

  // In this order: no trust gives noPermission (and an error in the log);
  // no focused window or frame, or no screen, noWindow; a position or size
  // that cannot be set, cannotResize; no target, unavailable.
  WindowMoveResult perform(WindowAction action) override;

 private:
  std::shared_ptr<AXWindows> windows_;
};

}  // namespace pommelbox
