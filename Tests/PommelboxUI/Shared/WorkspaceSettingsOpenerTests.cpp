/*
 * Checks WorkspaceSettingsOpener, which is built from four platform services: the event system,
 * accessibility, the workspace and the login item. It opens the Input Monitoring and Accessibility
 * settings pages as workspace URLs, and the login items settings through the login-item service.
 * It reads both permissions afresh at each call and forwards permission requests and prompts.
 * PlatformServices runs on a manual clock with in-memory defaults, and the tests change the fakes
 * through controlOf.
 */
#include "PommelboxUI/Shared/WorkspaceSettingsOpener.h"

#include <gtest/gtest.h>

#include "Platform/Accessibility/Accessibility.h"
#include "Platform/Accessibility/AccessibilityControl.h"
#include "Platform/AppKit/Workspace.h"
#include "Platform/AppKit/WorkspaceControl.h"
#include "Platform/Events/EventSystem.h"
#include "Platform/Events/EventSystemControl.h"
#include "Platform/ServiceManagement/LoginItem.h"
#include "Platform/ServiceManagement/LoginItemControl.h"
#include "Platform/Services/PlatformServices.h"

namespace pommelbox {
namespace {

class WorkspaceSettingsOpenerTest : public ::testing::Test {
 protected:
  // This body runs only after every member, the opener included, has been built.
  WorkspaceSettingsOpenerTest() { services.bindMainThread(); }

  platform::ManualClock clock{100};
  // Declared after clock, so the pointer it stores refers to an object that already exists.
  platform::PlatformServices services{{.clock = &clock, .ephemeralDefaults = true}};
  WorkspaceSettingsOpener opener{
      {services.eventSystem(), services.accessibility(), services.workspace(), services.loginItem()}};
};

TEST_F(WorkspaceSettingsOpenerTest, OpensEachSettingsPage) {
  opener.openInputMonitoring();
  opener.openAccessibility();
  EXPECT_EQ(
      controlOf(*services.workspace()).openedURLs(),
      (std::vector<std::string>{"x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent",
                                "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"}));
  // Login items use the login-item service's settings request, not a URL, so openedURLs keeps its
  // two entries.
  opener.openLoginItems();
  EXPECT_EQ(controlOf(*services.loginItem()).settingsRequests(), 1);
}

TEST_F(WorkspaceSettingsOpenerTest, PermissionsAreReadAtEachAskAndRequestsPrompt) {
  auto& events = controlOf(*services.eventSystem());
  auto& accessibility = controlOf(*services.accessibility());
  EXPECT_TRUE(opener.inputMonitoringGranted());
  EXPECT_TRUE(opener.accessibilityGranted());

  // The same opener reports false at once after the fakes change, so it reads the permissions at
  // each call and does not cache them.
  events.setListenEventAccess(false);
  accessibility.revoke();
  EXPECT_FALSE(opener.inputMonitoringGranted());
  EXPECT_FALSE(opener.accessibilityGranted());

  // When the fake grants on request, one request both counts and turns the permission on.
  events.setGrantsOnRequest(true);
  opener.requestInputMonitoring();
  EXPECT_EQ(events.listenAccessRequests(), 1);
  EXPECT_TRUE(opener.inputMonitoringGranted());

  // A prompt is shown and counted, but the permission stays off because the fake does not grant on
  // prompt.
  accessibility.setGrantsOnPrompt(false);
  opener.requestAccessibility();
  EXPECT_EQ(accessibility.promptsShown(), 1);
  EXPECT_FALSE(opener.accessibilityGranted());
}

}  // namespace
}  // namespace pommelbox
