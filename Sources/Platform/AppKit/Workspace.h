#pragma once
// The workspace's session notifications: sleep and wake, fast user
// switching, and the screen being locked and unlocked; and which
// application is in front.
//
// Sleep, wake and session changes arrive on the workspace's own notification
// centre; screen locking is announced by the system as distributed
// notifications, which the simulated session posts on `distributedCenter()`,
// its stand-in for the system's distributed notifications as this process
// sees them. The control face plays the session. Every notification is
// posted when the control face is called; observers that want the main queue
// ask for it when they register. The control face also brings an
// application to the front (or none, as when the desktop has the focus).

#include <memory>
#include <optional>
#include <string>

#include "Platform/Foundation/NotificationCenter.h"

namespace platform {

// An application as the workspace describes it; either field may be
// missing, as for a bare executable without a bundle.
struct RunningApplication {
  std::optional<std::string> bundleIdentifier;
  std::optional<std::string> localizedName;
  bool operator==(const RunningApplication&) const = default;
};

class Workspace {
 public:
  class Control;  // the face tests play the world with: WorkspaceControl.h

  static constexpr const char* willSleepNotification = "NSWorkspaceWillSleepNotification";
  static constexpr const char* didWakeNotification = "NSWorkspaceDidWakeNotification";
  static constexpr const char* sessionDidResignActiveNotification = "NSWorkspaceSessionDidResignActiveNotification";
  static constexpr const char* sessionDidBecomeActiveNotification = "NSWorkspaceSessionDidBecomeActiveNotification";
  static constexpr const char* screenIsLockedNotification = "com.apple.screenIsLocked";
  static constexpr const char* screenIsUnlockedNotification = "com.apple.screenIsUnlocked";

  Workspace();
  ~Workspace();
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  NotificationCenter& notificationCenter() { return workspaceCenter_; }
  NotificationCenter& distributedCenter() { return distributedCenter_; }

  // None when no application is in front.
  std::optional<RunningApplication> frontmostApplication() const { return frontmost_; }

 private:
  NotificationCenter workspaceCenter_;
  NotificationCenter distributedCenter_;
  std::optional<RunningApplication> frontmost_;
  std::unique_ptr<Control> control_;
};

}  // namespace platform
