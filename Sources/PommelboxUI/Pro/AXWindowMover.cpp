/*
 * Carries out a window action on the focused window, checking trust, window, frame, settable
 * attributes and screens in turn; the first check that fails picks the result.
 */
#include "PommelboxUI/Pro/AXWindowMover.h"

#include "Platform/Foundation/Log.h"
#include "PommelboxCore/Pro/WindowLayout.h"
#include "PommelboxUI/Pro/AXWindows.h"

namespace pommelbox {

namespace {

const platform::Logger& windowMoverLog() {
  static const platform::Logger logger{"net.pommelfield.pommelbox", "windows"};
  return logger;
}

bool isSettable(const platform::AXUIElement& window, const char* attribute) {
  const platform::AXResult answer = window.isAttributeSettable(attribute);
  // Only a successful read whose value is exactly boolean true counts as settable; an error or any
  // other value gives false.
  return answer.ok() && answer.value()->boolean() == true;
}

}  // namespace

AXWindowMover::AXWindowMover(std::shared_ptr<AXWindows> windows) : windows_(std::move(windows)) {}

WindowMoveResult AXWindowMover::perform(WindowAction action) {
  if (!windows_->isProcessTrusted()) {
    windowMoverLog().error("AXIsProcessTrusted is false");
    return WindowMoveResult::noPermission;
  }
  const auto window = windows_->focusedWindow();
  if (!window) return WindowMoveResult::noWindow;
  const auto frame = windows_->frame(*window);
  if (!frame) return WindowMoveResult::noWindow;
  if (!isSettable(*window, platform::ax::position) || !isSettable(*window, platform::ax::size))
    return WindowMoveResult::cannotResize;
  const auto screens = windows_->screenRects();
  // An empty screen list is reported as noWindow, as no target can be computed.
  if (screens.empty()) return WindowMoveResult::noWindow;
  // The frame and every screen rect are top-left, matching `screenRects`.
  const int current = WindowLayout::screenIndex(*frame, screens);
  const auto target = WindowLayout::target(action, *frame, screens, current);
  if (!target) return WindowMoveResult::unavailable;
  windows_->setFrame(*target, *window);
  return WindowMoveResult::moved;
}

}  // namespace pommelbox
