#include "Platform/AppKit/Workspace.h"
#include "Platform/AppKit/WorkspaceControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

TEST(Workspace, SessionNotificationsGoToTheirCentres) {
  Workspace workspace;
  std::vector<std::string> local;
  std::vector<std::string> distributed;
  auto a = workspace.notificationCenter().addObserver("", nullptr,
                                                      [&](const Notification& n) { local.push_back(n.name); });
  auto b = workspace.distributedCenter().addObserver(
      "", nullptr, [&](const Notification& n) { distributed.push_back(n.name); });
  auto& session = controlOf(workspace);
  session.willSleep();
  session.didWake();
  session.sessionResignActive();
  session.sessionBecomeActive();
  session.lockScreen();
  session.unlockScreen();
  EXPECT_EQ(local, (std::vector<std::string>{"NSWorkspaceWillSleepNotification", "NSWorkspaceDidWakeNotification",
                                             "NSWorkspaceSessionDidResignActiveNotification",
                                             "NSWorkspaceSessionDidBecomeActiveNotification"}));
  EXPECT_EQ(distributed, (std::vector<std::string>{"com.apple.screenIsLocked", "com.apple.screenIsUnlocked"}));
}

TEST(Workspace, FrontmostApplicationIsWhatTheSessionBroughtForward) {
  Workspace workspace;
  EXPECT_EQ(workspace.frontmostApplication(), std::nullopt);
  controlOf(workspace).setFrontmostApplication(RunningApplication{"com.example.editor", "Editor"});
  EXPECT_EQ(workspace.frontmostApplication(), (RunningApplication{"com.example.editor", "Editor"}));
  controlOf(workspace).setFrontmostApplication(RunningApplication{std::nullopt, "tool"});
  EXPECT_EQ(workspace.frontmostApplication()->bundleIdentifier, std::nullopt);
  controlOf(workspace).setFrontmostApplication(std::nullopt);
  EXPECT_EQ(workspace.frontmostApplication(), std::nullopt);
}

}  // namespace
}  // namespace platform
