// The focus overlay on a simulated machine, rendered: one click-through
// window per screen, dimmed but for a rounded hole over the front window,
// following it and the screens, and leaving nothing running once hidden.

#include "PommelboxUI/Pro/FocusOverlayController.h"

#include <gtest/gtest.h>

#include "Platform/Accessibility/AccessibilityControl.h"
#include "Platform/AppKit/ScreensControl.h"
#include "Platform/AppKit/Window.h"
#include "Platform/AppKit/WindowControl.h"
#include "Platform/AppKit/WorkspaceControl.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxUI/Pro/AXWindows.h"

namespace pommelbox {
namespace {

using platform::Screen;
using platform::ScreenRect;
using platform::views::Size;

// The primary is 1440 × 900 with 875 usable. The second, 800 × 600 to its right, is usable in
// full.
const Screen kPrimary{{0, 0, 1440, 900}, {0, 0, 1440, 875}, 0, std::nullopt, std::nullopt};
const Screen kSecond{{1440, 0, 800, 600}, {1440, 0, 800, 600}, 0, std::nullopt, std::nullopt};

// Each test has both screens, a front application, and its window at (100, 100), 400 × 300 in
// top-left coordinates.
class FocusOverlayTest : public ::testing::Test {
 protected:
  FocusOverlayTest() {
    services.bindMainThread();
    controlOf(*services.screens()).setScreens({kPrimary, kSecond});
    const auto front = controlOf(*services.workspace()).setFrontmostApplication(platform::RunningApplication{});
    app = controlOf(*services.accessibility()).addApplication(front->processIdentifier);
    window = app->addWindow("Doc");
    window->moveTo({100, 100});
    window->resizeTo({400, 300});
  }
  // Version 14.4.0 by default, which the corner-radius cases put at radius 10.
  std::shared_ptr<FocusOverlayController> make(platform::OperatingSystemVersion version = {14, 4, 0}) {
    return FocusOverlayController::create({services.windowServer(), services.screens(), windows, services.workspace(),
                                           &services.mainRunLoop(), &services.mainQueue(), version});
  }
  platform::views::RenderedImage render(platform::Window& w) { return controlOf(*services.windowServer()).render(w); }
  // Runs the main loop in common modes until the manual clock reaches that many seconds from now,
  // firing any refresh timer due in that span.
  void runFor(double seconds) {
    services.mainRunLoop().runUntil(clock.now() + seconds, platform::RunLoop::commonModes);
  }
  // Total time the accessibility side has spent waiting on applications. Tests set a response time
  // so that each ask of the front application shows up here.
  double waited() { return controlOf(*services.accessibility()).secondsWaited(); }

  platform::ManualClock clock{50};
  platform::PlatformServices services{{.clock = &clock, .ephemeralDefaults = true}};
  std::shared_ptr<AXWindows> windows =
      std::make_shared<AXWindows>(services.workspace(), services.accessibility(), services.screens());
  std::shared_ptr<platform::SimulatedApplication> app;
  std::shared_ptr<platform::SimulatedWindow> window;
};

// The front window at (100, 100) top-left, 400 × 300: bottom-left it is
// (100, 500) on the 900-point primary screen; the view draws top-down, so
// the hole spans 100…500 across and 100…400 down.
TEST_F(FocusOverlayTest, TheHoleOverTheFrontWindowStaysClearTheRestOfEachScreenIsDimmed) {
  const auto overlay = make();
  overlay->show(0.4);
  const auto shown = overlay->windows();
  ASSERT_EQ(shown.size(), 2u);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const platform::Window& w = *shown[i];
    EXPECT_EQ(w.frame(), (i == 0 ? kPrimary : kSecond).frame);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.ignoresMouseEvents());
    EXPECT_EQ(w.sharingType(), platform::Window::SharingType::none) << "left out of screen captures";
    EXPECT_EQ(w.level(), platform::Window::floatingLevel);
    EXPECT_EQ(w.collectionBehavior(), 337u) << "all spaces, stationary, out of the cycle, over full screen";
    EXPECT_FALSE(w.isOpaque());
    EXPECT_FALSE(w.hasShadow());
  }
  // The overlay ignores mouse events, so the window server finds no window under a point inside
  // it.
  EXPECT_EQ(controlOf(*services.windowServer()).windowAt({300, 300}), nullptr) << "clicks pass through";

  const auto primary = render(*shown[0]);
  EXPECT_NEAR(primary.pixel(300, 250).alpha, 0, 0.01) << "inside the hole";
  // (499, 399) is the hole's own bottom-right pixel, dimmed because the 10-point rounding cuts it
  // off. (490, 390), the centre of that corner's arc, is clear.
  EXPECT_NEAR(primary.pixel(499, 399).alpha, 0.4, 0.05) << "its rounded corner is dimmed";
  EXPECT_NEAR(primary.pixel(490, 390).alpha, 0, 0.01);
  // Points left of, right of, below and above the hole are dimmed to the level, in black.
  for (const auto& [x, y] : {std::pair{50, 50}, {600, 250}, {300, 450}, {300, 90}}) {
    const auto pixel = primary.pixel(x, y);
    EXPECT_NEAR(pixel.alpha, 0.4, 0.01) << x << "," << y;
    EXPECT_NEAR(pixel.red + pixel.green + pixel.blue, 0, 0.01) << "black";
  }
  const auto second = render(*shown[1]);
  // With no front window on it, the second screen is dimmed corner to corner.
  for (const auto& [x, y] : {std::pair{0, 0}, {400, 300}, {799, 599}}) EXPECT_NEAR(second.pixel(x, y).alpha, 0.4, 0.01);
}

TEST_F(FocusOverlayTest, AFullScreenWindowGetsASquareHoleAndNoFrontWindowDimsNothing) {
  window->moveTo({0, 0});
  window->resizeTo({1440, 900});
  // On version 26 a hole filling the screen gets radius 0, so even the screen's corner pixels are
  // clear.
  const auto overlay = make({26, 0, 0});
  overlay->show(0.5);
  const auto primary = render(*overlay->windows()[0]);
  EXPECT_NEAR(primary.pixel(0, 0).alpha, 0, 0.01) << "square corners";
  EXPECT_NEAR(primary.pixel(1439, 899).alpha, 0, 0.01);

  // With no front application, every window left after the next refresh is clear at each point
  // checked.
  controlOf(*services.workspace()).setFrontmostApplication(std::nullopt);
  runFor(FocusOverlayController::refreshInterval);
  for (const auto& w : overlay->windows()) {
    const auto image = render(*w);
    EXPECT_NEAR(image.pixel(10, 10).alpha, 0, 0.01);
    EXPECT_NEAR(image.pixel(400, 300).alpha, 0, 0.01);
  }
}

// The radius is 10 before version 26 and 16 from it. A hole within one point of the screen's size
// gets 0 on 26, while the 1438-wide hole on 14.0.0 keeps 10.
TEST_F(FocusOverlayTest, TheCornersAreRounderFromVersion26) {
  const Size screen{1440, 900};
  const struct {
    ScreenRect hole;
    platform::OperatingSystemVersion version;
    double radius;
  } cases[] = {
      {{100, 100, 400, 300}, {14, 4, 0}, 10},
      {{100, 100, 400, 300}, {26, 0, 0}, 16},
      {{0, 0, 1439, 899}, {26, 0, 0}, 0},  // within a point of the screen
      {{0, 0, 1438, 900}, {14, 0, 0}, 10},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FocusOverlayController::cornerRadius(c.hole, screen, c.version), c.radius) << c.hole.width;
}

TEST_F(FocusOverlayTest, TheHoleFollowsTheWindowTheLevelAndTheScreens) {
  const auto overlay = make();
  // update with nothing shown leaves the overlay hidden.
  overlay->update(0.7);
  EXPECT_FALSE(overlay->isShowing()) << "a level alone shows nothing";
  overlay->show(0.3);
  overlay->show(0.6);  // only the level changes
  EXPECT_EQ(overlay->windows().size(), 2u);
  // The second show keeps the two windows and redraws them at the new level, 0.6.
  EXPECT_NEAR(render(*overlay->windows()[1]).pixel(5, 5).alpha, 0.6, 0.01);

  window->moveTo({800, 100});
  // The move is picked up by the refresh after one interval.
  runFor(FocusOverlayController::refreshInterval);
  const auto moved = render(*overlay->windows()[0]);
  EXPECT_NEAR(moved.pixel(300, 250).alpha, 0.6, 0.01) << "the old place is dimmed";
  EXPECT_NEAR(moved.pixel(1000, 250).alpha, 0, 0.01) << "the new one is clear";

  controlOf(*services.screens()).setScreens({kPrimary});
  // The screen change takes effect from work posted to the main loop, without advancing the clock.
  services.mainRunLoop().runPending();
  EXPECT_EQ(overlay->windows().size(), 1u) << "rebuilt for the new screens";
  EXPECT_EQ(controlOf(*services.windowServer()).visibleWindows().size(), 1u);

  overlay->hide();
  // hide closes every window and stops asking. A slow application then adds no waiting over a
  // second of running.
  EXPECT_TRUE(controlOf(*services.windowServer()).windows().empty());
  const double before = waited();
  app->setResponseTime(0.01);
  runFor(1);
  EXPECT_EQ(waited(), before) << "nothing asks for the front window once hidden";
}

// Every refresh asks the front application once; a slow one shows each ask.
TEST_F(FocusOverlayTest, ShowsWithoutScreensLeaveNoTimerBehind) {
  // Each ask of the front application now adds 0.01 seconds to waited().
  app->setResponseTime(0.01);
  controlOf(*services.screens()).setScreens({});
  const auto overlay = make();
  overlay->show(0.5);
  overlay->show(0.5);
  // Without screens, two shows leave nothing showing, and after hide and a second of running
  // nothing was asked.
  EXPECT_FALSE(overlay->isShowing());
  overlay->hide();
  runFor(1);
  EXPECT_EQ(waited(), 0);

  controlOf(*services.screens()).setScreens({kPrimary});
  overlay->show(0.5);
  const double shown = waited();
  // Four intervals and a little more give four refreshes at 0.01 each, 0.04 in all; a second timer
  // left behind by the earlier shows would double that.
  runFor(FocusOverlayController::refreshInterval * 4 + 0.01);
  EXPECT_NEAR(waited() - shown, 4 * 0.01, 1e-9) << "one timer";
}

}  // namespace
}  // namespace pommelbox
