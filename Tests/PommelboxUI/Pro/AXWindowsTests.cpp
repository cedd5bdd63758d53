// The front window's geometry through the Accessibility, window-list,
// workspace and screen stand-ins, and the window mover's answer for each
// thing that can stand in its way.

#include "PommelboxUI/Pro/AXWindows.h"

#include <gtest/gtest.h>

#include "Platform/Accessibility/AccessibilityControl.h"
#include "Platform/AppKit/Screens.h"
#include "Platform/AppKit/ScreensControl.h"
#include "Platform/AppKit/Workspace.h"
#include "Platform/AppKit/WorkspaceControl.h"
#include "PommelboxUI/Pro/AXWindowMover.h"
#include "Support/CapturedLog.h"

namespace pommelbox {
namespace {

using platform::Accessibility;
using platform::AXError;
using platform::PlistValue;
using platform::Screen;
using platform::ScreenRect;
using Entry = Accessibility::Control::WindowEntry;

// Each test starts with an application "ed.it" in front, an accessibility application registered
// under that front application's process identifier, and one window "Doc" at (10, 40) sized 500 ×
// 400 in top-left coordinates. The focused-window path reports this frame unchanged.
class AXWindowsTest : public ::testing::Test {
 protected:
  AXWindowsTest() {
    // front keeps the copy the workspace hands back. Its processIdentifier keys the accessibility
    // application and the window-list entries below.
    front = *controlOf(*workspace).setFrontmostApplication(platform::RunningApplication{.bundleIdentifier = "ed.it"});
    app = controlOf(*accessibility).addApplication(front.processIdentifier);
    window = app->addWindow("Doc");
    window->moveTo({10, 40});
    window->resizeTo({500, 400});
  }
  // Turns an Entry into a window-list dictionary. Fields not named keep Entry's defaults, so each
  // list entry below changes only the one field it means to test.
  PlistValue entry(const Entry& e) { return Accessibility::Control::windowEntry(e); }
  // Replaces the whole window list that activeWindowFrame falls back to when the focused window
  // cannot be had.
  void list(PlistValue::Array entries) { controlOf(*accessibility).setWindowList(std::move(entries)); }

  std::shared_ptr<platform::Workspace> workspace = std::make_shared<platform::Workspace>();
  std::shared_ptr<Accessibility> accessibility = std::make_shared<Accessibility>();
  std::shared_ptr<platform::Screens> screens = std::make_shared<platform::Screens>();
  AXWindows windows{workspace, accessibility, screens};
  platform::RunningApplication front;
  std::shared_ptr<platform::SimulatedApplication> app;
  std::shared_ptr<platform::SimulatedWindow> window;
};

// toCocoa flips y by the primary screen's height: 1000 − 50 − 300 = 650. With no screens the
// height counts as 0, giving 0 − 50 − 300 = −350, and screenRects lists nothing.
TEST_F(AXWindowsTest, CoordinatesFlipByThePrimaryScreensHeight) {
  controlOf(*screens).setScreens({{{0, 0, 1600, 1000}, {0, 0, 1600, 975}, 0, std::nullopt, std::nullopt}});
  EXPECT_EQ(windows.toCocoa({100, 50, 400, 300}), (ScreenRect{100, 650, 400, 300}));
  controlOf(*screens).setScreens({});
  EXPECT_EQ(windows.toCocoa({100, 50, 400, 300}), (ScreenRect{100, -350, 400, 300}));
  EXPECT_TRUE(windows.screenRects().empty());
}

// Usable rectangles are flipped by the primary's 900-point height and then sorted by left edge.
// The left screen's y is 900 − (−180) − 1055 = 25, the primary's is 900 − 0 − 875 = 25, and the
// one above gets 900 − 900 − 900 = −900.
TEST_F(AXWindowsTest, UsableRectanglesAreListedFromTheLeftTopLeft) {
  const Screen primary{{0, 0, 1440, 900}, {0, 0, 1440, 875}, 0, std::nullopt, std::nullopt};
  const Screen left{{-1920, -180, 1920, 1080}, {-1920, -180, 1920, 1055}, 0, std::nullopt, std::nullopt};
  const Screen above{{0, 900, 1440, 900}, {0, 900, 1440, 900}, 0, std::nullopt, std::nullopt};
  controlOf(*screens).setScreens({primary, above, left});
  EXPECT_EQ(windows.screenRects(), (std::vector<ScreenRect>{
                                       {-1920, 25, 1920, 1055},  // its top 1080 − 180 − 25 below the primary's
                                       {0, 25, 1440, 875},
                                       {0, -900, 1440, 900},  // equal left edges keep the screen order
                                   }));
}

TEST_F(AXWindowsTest, TheFocusedWindowsFrameElseTheFrontAppsFirstNormalWindowInTheList) {
  EXPECT_EQ(windows.activeWindowFrame(), (ScreenRect{10, 40, 500, 400}));

  testing_support::CapturedLog log("windows");
  // With the focused-window attribute failing, the frame must come from the window list. The
  // failure is logged once, naming the application's bundle identifier.
  app->failAttribute(platform::ax::focusedWindow, AXError::cannotComplete);
  const std::int32_t pid = front.processIdentifier;
  // Each of the four entries built here is broken one way: no owner PID, a layer given as a
  // string, bounds lacking width and height, or no alpha at all.
  PlistValue noPid = entry({.pid = pid, .width = 900, .height = 900});
  noPid.dictionary()->erase(platform::window_list::ownerPID);
  PlistValue textLayer = entry({.pid = pid, .width = 900, .height = 900});
  (*textLayer.dictionary())[platform::window_list::layer] = "0";
  PlistValue badBounds = entry({.pid = pid, .width = 900, .height = 900});
  (*badBounds.dictionary())[platform::window_list::bounds] = PlistValue::Dictionary{{"X", 1}, {"Y", 2}};
  PlistValue noAlpha = entry({.pid = pid, .x = 7, .y = 8, .width = 300, .height = 200});
  noAlpha.dictionary()->erase(platform::window_list::alpha);
  // Another process's window, layer 25, alpha 0.05, width 79, the missing PID, the string layer
  // and the partial bounds are all passed over. noAlpha is the first entry accepted, so it beats
  // the plain entry after it.
  list({entry({.pid = 1, .width = 900, .height = 900}),                // another application's
        entry({.pid = pid, .layer = 25, .width = 900, .height = 20}),  // a menu
        entry({.pid = pid, .alpha = 0.05, .width = 900, .height = 900}),
        entry({.pid = pid, .width = 79, .height = 900}),  // a sliver
        noPid, textLayer, badBounds, noAlpha, entry({.pid = pid, .width = 900, .height = 900})});
  EXPECT_EQ(windows.activeWindowFrame(), (ScreenRect{7, 8, 300, 200}));
  EXPECT_EQ(log.count("focused window of ed.it failed: AXError"), 1u) << log.text();

  // One entry that is not a dictionary spoils the whole list, even with a usable window ahead of
  // it.
  list({entry({.pid = pid, .width = 900, .height = 900}), PlistValue("not a window")});
  EXPECT_EQ(windows.activeWindowFrame(), std::nullopt) << "a list of anything but dictionaries";
  controlOf(*accessibility).setWindowList(std::nullopt);
  EXPECT_EQ(windows.activeWindowFrame(), std::nullopt);
  list({entry({.pid = pid, .width = 900, .height = 900})});
  // A usable list counts for nothing when no application is in front.
  controlOf(*workspace).setFrontmostApplication(std::nullopt);
  EXPECT_EQ(windows.activeWindowFrame(), std::nullopt) << "no front application";
}

// A position of the wrong kind gives no frame. A missing position with a failing size gives none
// either, though the focused window itself is still found.
TEST_F(AXWindowsTest, AValueOfTheWrongKindIsNoFrame) {
  window->setAttribute(platform::ax::position, platform::AXValue("here"));
  EXPECT_EQ(windows.frame(*windows.focusedWindow()), std::nullopt);
  window->removeAttribute(platform::ax::position);
  window->failAttribute(platform::ax::size, AXError::noValue);
  EXPECT_EQ(windows.frame(*windows.focusedWindow()), std::nullopt);
}

// secondsWaited sums the time spent on unresponsive elements. A hung application costs one timeout
// for the focused-window request; then, with only the window hung, frame costs two more, 3 in all.
TEST_F(AXWindowsTest, AHungApplicationCostsAtMostTheTimeOutPerMessage) {
  app->setUnresponsive();
  EXPECT_EQ(windows.focusedWindow(), std::nullopt);
  EXPECT_DOUBLE_EQ(controlOf(*accessibility).secondsWaited(), AXWindows::messagingTimeout);

  app->setResponseTime(std::nullopt);
  window->setUnresponsive();
  const auto focused = windows.focusedWindow();
  ASSERT_TRUE(focused);
  EXPECT_EQ(windows.frame(*focused), std::nullopt);
  EXPECT_DOUBLE_EQ(controlOf(*accessibility).secondsWaited(), 3 * AXWindows::messagingTimeout)
      << "the window's messages are held to it too";
}

// Each round rebuilds a working setup (one plain screen, trust granted, a new application and
// window, the front application restored) and then breaks one thing. No round may write to the
// window, and only the permission case logs the trust message.
TEST_F(AXWindowsTest, TheMoverAnswersWhatStoodInItsWay) {
  AXWindowMover mover(std::make_shared<AXWindows>(workspace, accessibility, screens));
  using R = WindowMoveResult;
  struct Case {
    const char* name;
    std::function<void()> play;
    WindowAction action;
    R result;
  };
  const Case cases[] = {
      {"a position that cannot be set", [&] { window->setMovable(false); }, WindowAction::fill, R::cannotResize},
      {"a fixed size", [&] { window->setResizable(false); }, WindowAction::center, R::cannotResize},
      {"a frame that cannot be read", [&] { window->failAttribute(platform::ax::size, AXError::failure); },
       WindowAction::fill, R::noWindow},
      {"a position that cannot be read",
       [&] { window->failAttribute(platform::ax::position, AXError::cannotComplete); }, WindowAction::fill,
       R::noWindow},
      {"no screen", [&] { controlOf(*screens).setScreens({}); }, WindowAction::fill, R::noWindow},
      {"no window", [&] { app->closeWindow(*window); }, WindowAction::fill, R::noWindow},
      {"no front application", [&] { controlOf(*workspace).setFrontmostApplication(std::nullopt); }, WindowAction::fill,
       R::noWindow},
      {"one screen", [] {}, WindowAction::nextScreen, R::unavailable},
      {"no trust", [&] { controlOf(*accessibility).revoke(); }, WindowAction::fill, R::noPermission},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Screen plain{{0, 0, 1440, 900}, {0, 0, 1440, 875}, 0, std::nullopt, std::nullopt};
    controlOf(*screens).setScreens({plain});
    controlOf(*accessibility).grant();
    app = controlOf(*accessibility).addApplication(front.processIdentifier);
    controlOf(*workspace).setFrontmostApplication(front);
    window = app->addWindow("Doc");
    c.play();
    testing_support::CapturedLog log("windows");
    EXPECT_EQ(mover.perform(c.action), c.result);
    EXPECT_TRUE(window->writes().empty());
    EXPECT_EQ(log.count("AXIsProcessTrusted is false"), c.result == R::noPermission ? 1u : 0u);
  }
  // The last round left trust revoked. Once trust is granted again, fill moves the window to the
  // usable top-left, y = 900 − 0 − 875 = 25.
  controlOf(*accessibility).grant();
  EXPECT_EQ(mover.perform(WindowAction::fill), R::moved) << "once trusted again";
  EXPECT_EQ(window->position(), (platform::AXPoint{0, 25}));
  EXPECT_EQ(NoWindowMover().perform(WindowAction::fill), R::noWindow);
}

}  // namespace
}  // namespace pommelbox
