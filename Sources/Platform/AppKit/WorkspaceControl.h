#pragma once
// The control face of the simulated Workspace: how tests play the world
// around it. Included by tests and by the stand-in itself, never by
// product code.

#include "Platform/AppKit/Workspace.h"

namespace platform {

class Workspace::Control {
 public:
  // The control face of `workspace`.
  static Control& of(Workspace& workspace) { return *workspace.control_; }
  explicit Control(Workspace& workspace) : workspace_(workspace) {}
  void willSleep() { workspace_.workspaceCenter_.post(willSleepNotification); }
  void didWake() { workspace_.workspaceCenter_.post(didWakeNotification); }
  void sessionResignActive() { workspace_.workspaceCenter_.post(sessionDidResignActiveNotification); }
  void sessionBecomeActive() { workspace_.workspaceCenter_.post(sessionDidBecomeActiveNotification); }
  void lockScreen() { workspace_.distributedCenter_.post(screenIsLockedNotification); }
  void unlockScreen() { workspace_.distributedCenter_.post(screenIsUnlockedNotification); }
  void setFrontmostApplication(std::optional<RunningApplication> app) { workspace_.frontmost_ = std::move(app); }

 private:
  Workspace& workspace_;
};

// The control face of `workspace`, for tests.
inline Workspace::Control& controlOf(Workspace& workspace) { return Workspace::Control::of(workspace); }

}  // namespace platform
