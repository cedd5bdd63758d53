/*
 * Carries out Option+F4 on the main queue. It finds the frontmost app, takes its focused or else
 * main window through Accessibility, and presses that window's close button. When asked, it then
 * schedules a delayed check that quits the app if no windows remain. Each Accessibility element
 * gets the short messaging timeout before it is queried.
 */
#include "PommelboxCore/WindowsKeys/WindowCloser.h"

#include <optional>

#include "Platform/Accessibility/Accessibility.h"
#include "Platform/AppKit/Workspace.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "PommelboxCore/WindowsKeys/WindowCloseRules.h"

namespace pommelbox {

namespace {

using platform::AXUIElement;

AXUIElement applicationElement(const platform::Accessibility& accessibility, std::int32_t pid) {
  AXUIElement element = accessibility.applicationElement(pid);
  element.setMessagingTimeout(LiveWindowCloser::messagingTimeout);
  return element;
}

// An attribute counts only when it reads as an element.
std::optional<AXUIElement> elementAttribute(const AXUIElement& element, const char* name) {
  const platform::AXResult result = element.attribute(name);
  if (const AXUIElement* value = result.element()) return *value;
  return std::nullopt;
}

// The windows left; one when the list cannot be read, so that an app whose
// windows cannot be counted is never quit.
int remainingWindows(const AXUIElement& application) {
  const platform::AXResult result = application.attribute(platform::ax::windows);
  if (const platform::AXValue::Array* windows = result.array()) return static_cast<int>(windows->size());
  return 1;
}

void quitIfNoWindowsLeft(const platform::Workspace& workspace, const platform::Accessibility& accessibility,
                         std::int32_t pid) {
  const std::optional<platform::RunningApplication> app = workspace.runningApplication(pid);
  // The app may have gone during the delay; a missing or terminated app is left alone.
  if (!app || app->isTerminated) return;
  const int windows = remainingWindows(applicationElement(accessibility, pid));
  const std::optional<std::string_view> bundleID =
      app->bundleIdentifier ? std::optional<std::string_view>(*app->bundleIdentifier) : std::nullopt;
  // The first argument is true because this check is scheduled only when quitIfLast was set.
  if (WindowCloseRules::shouldQuit(true, windows, bundleID,
                                   app->activationPolicy == platform::ActivationPolicy::regular)) {
    app->terminate();
  }
}

}  // namespace

LiveWindowCloser::LiveWindowCloser(std::shared_ptr<platform::Workspace> workspace,
                                   std::shared_ptr<platform::Accessibility> accessibility,
                                   platform::WeakDispatchQueue mainQueue)
    : workspace_(std::move(workspace)), accessibility_(std::move(accessibility)), mainQueue_(mainQueue) {}

void LiveWindowCloser::closeFrontWindow(bool quitIfLast) {
  // The closure copies the shared pointers and queue instead of capturing `this`, so it does not
  // rely on the closer outliving it.
  mainQueue_.async([workspace = workspace_, accessibility = accessibility_, mainQueue = mainQueue_, quitIfLast] {
    const std::optional<platform::RunningApplication> app = workspace->frontmostApplication();
    if (!app) return;
    const std::int32_t pid = app->processIdentifier;
    const AXUIElement application = applicationElement(*accessibility, pid);
    std::optional<AXUIElement> window = elementAttribute(application, platform::ax::focusedWindow);
    if (!window) window = elementAttribute(application, platform::ax::mainWindow);
    if (!window) return;
    window->setMessagingTimeout(messagingTimeout);
    std::optional<AXUIElement> button = elementAttribute(*window, platform::ax::closeButton);
    if (!button) return;
    button->setMessagingTimeout(messagingTimeout);
    // A refused press stops here, so no quit check follows a close that did not happen.
    if (button->performAction(platform::ax::press) != platform::AXError::success) return;
    if (!quitIfLast) return;
    // The delay lets the app drop the closed window from its list; only the pid is carried, so the
    // check looks the app up afresh.
    mainQueue.asyncAfter(quitCheckDelay,
                         [workspace, accessibility, pid] { quitIfNoWindowsLeft(*workspace, *accessibility, pid); });
  });
}

}  // namespace pommelbox
