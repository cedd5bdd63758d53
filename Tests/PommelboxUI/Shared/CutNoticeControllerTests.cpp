/*
 * Tests CutNoticeController, which shows a short text in a dark, non-activating, status-level
 * panel near the bottom of the screen and hides it after a duration. Each controller reuses one
 * panel, resizes it to the text and places it with CutNoticeLayout::frame. On the fake main run
 * loop, driven by a manual clock, a notice stays 1.5 seconds by default and then fades over about
 * a quarter second, or goes at once when reduced motion is set. A newer notice restarts the
 * timing.
 */
#include "PommelboxUI/Shared/CutNoticeController.h"

#include <gtest/gtest.h>

#include <fstream>

#include "Platform/AppKit/Screens.h"
#include "Platform/AppKit/ScreensControl.h"
#include "Platform/AppKit/Window.h"
#include "Platform/AppKit/WindowControl.h"
#include "Platform/AppKit/Workspace.h"
#include "Platform/AppKit/WorkspaceControl.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Services/PlatformServices.h"
#include "Support/ViewGallery.h"

namespace pommelbox {
namespace {

using platform::ScreenRect;
using platform::Window;

class CutNoticeTest : public ::testing::Test {
 protected:
  CutNoticeTest() { services.bindMainThread(); }

  std::shared_ptr<CutNoticeController> makeController() {
    return CutNoticeController::create(CutNoticeController::Dependencies{
        services.windowServer(), services.screens(), services.workspace(), &services.mainRunLoop()});
  }
  // Runs the main loop until `seconds` after the test began.
  void runUntil(double seconds) { services.mainRunLoop().runUntil(start + seconds); }

  std::vector<std::shared_ptr<Window>> visible() { return windows.visibleWindows(); }
  // Returns the single window the server knows, or null when there are none or several, so a test
  // also confirms the controller made exactly one.
  std::shared_ptr<Window> onlyPanel() {
    const auto all = windows.windows();
    return all.size() == 1 ? all.front() : nullptr;
  }
  std::vector<std::string> texts(Window& panel) { return windows.content(panel).texts(); }

  // Members initialise in declaration order, so the clock exists before services takes its
  // address, and `start` captures the clock's 500 so that test times count from it.
  platform::ManualClock clock{500};
  platform::PlatformServices services{{.clock = &clock, .ephemeralDefaults = true}};
  platform::WindowServer::Control& windows = controlOf(*services.windowServer());
  const double start = clock.now();
  std::shared_ptr<CutNoticeController> notices = makeController();
};

// x centres the size in the visible frame and y sits 80 above its bottom. For 201 wide in 1440,
// (1440 - 201) / 2 = 619.5 and 70 + 80 = 150; on the left screen, -1920 + (1920 - 100) / 2 =
// -1010; an empty frame gives -50 and 80.
TEST(CutNoticeLayout, CentresTheNoticeEightyPointsAboveTheBottomOfTheVisibleFrame) {
  const struct {
    ScreenRect visible;
    platform::ScreenSize size;
    ScreenRect expected;
  } cases[] = {
      {{0, 0, 1440, 875}, {200, 40}, {620, 80, 200, 40}},
      {{0, 70, 1440, 805}, {201, 37}, {619.5, 150, 201, 37}},        // the Dock at the bottom
      {{-1920, 200, 1920, 1055}, {100, 40}, {-1010, 280, 100, 40}},  // a screen left of the primary one
      {{}, {100, 40}, {-50, 80, 100, 40}},                           // no screen at all
  };
  for (const auto& c : cases) EXPECT_EQ(CutNoticeLayout::frame(c.size, c.visible), c.expected);
}

TEST_F(CutNoticeTest, ANoticeIsADarkPanelNearTheBottomThatNeitherActivatesNorTakesClicks) {
  EXPECT_TRUE(windows.windows().empty());  // no panel before the first notice
  notices->show("Cut 3 items");

  const auto panel = onlyPanel();
  ASSERT_TRUE(panel);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->alpha(), 1);
  EXPECT_EQ(panel->level(), Window::statusLevel);
  EXPECT_EQ(panel->style(), Window::nonactivatingPanel);
  EXPECT_EQ(texts(*panel), std::vector<std::string>{"Cut 3 items"});

  // The label's size plus 18 points each side and 10 above and below.
  const auto label = windows.content(*panel).find(platform::views::By::text("Cut 3 items"));
  ASSERT_TRUE(label);
  const ScreenRect frame = panel->frame();
  EXPECT_DOUBLE_EQ(frame.width, label->frame.width + 36);
  EXPECT_DOUBLE_EQ(frame.height, label->frame.height + 20);
  EXPECT_DOUBLE_EQ(label->frame.x, 18);
  EXPECT_DOUBLE_EQ(label->frame.y, 10);
  EXPECT_DOUBLE_EQ(frame.midX(), 720);
  EXPECT_DOUBLE_EQ(frame.y, 80);

  // Showing a notice leaves the app inactive, and a hit test at the panel's centre finds no window
  // because the panel takes no clicks.
  EXPECT_FALSE(services.windowServer()->isActive());
  EXPECT_EQ(windows.windowAt({frame.midX(), frame.midY()}), nullptr);

  // The same panel serves the next notice, resized to its text.
  notices->show("A much longer notice than the first one");
  EXPECT_EQ(onlyPanel(), panel);
  EXPECT_GT(panel->frame().width, frame.width);
  EXPECT_DOUBLE_EQ(panel->frame().midX(), 720);
}

TEST_F(CutNoticeTest, ANoticeStaysForItsDurationThenFadesOut) {
  notices->show("Copied");
  const auto panel = onlyPanel();
  runUntil(1.49);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->alpha(), 1);
  // At 1.625 the fade, which starts at 1.5, is halfway through and alpha reads 0.5; by 1.76 the
  // fade has ended and the panel is hidden.
  runUntil(1.625);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_NEAR(panel->alpha(), 0.5, 1e-9);
  runUntil(1.76);
  EXPECT_FALSE(panel->isVisible());

  // An explicit duration.
  notices->show("Battery low\nConnect power", 8);
  // Shown at 1.76 for 8 seconds, the notice is still up at 9.66, and by 10.06 both its duration
  // and its fade have passed.
  runUntil(1.76 + 7.9);
  EXPECT_TRUE(panel->isVisible());
  runUntil(1.76 + 8.3);
  EXPECT_FALSE(panel->isVisible());
}

TEST_F(CutNoticeTest, ASecondNoticeReplacesTheFirstAndStaysItsOwnFullTime) {
  notices->show("First");
  runUntil(0.5);
  notices->show("Second");
  const auto panel = onlyPanel();
  ASSERT_TRUE(panel);
  EXPECT_EQ(texts(*panel), std::vector<std::string>{"Second"});
  runUntil(1.9);  // the first notice's time is long up
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->alpha(), 1);
  // Shown at 0.5, the second notice holds until 2.0, and its fade ends before 2.26.
  runUntil(2.26);
  EXPECT_FALSE(panel->isVisible());
}

TEST_F(CutNoticeTest, AFadesCompletionLeavesANewerNoticeUp) {
  notices->show("First");
  runUntil(1.6);
  const auto panel = onlyPanel();
  ASSERT_LT(panel->alpha(), 1);  // fading
  notices->show("Second");
  // A new notice during the fade restores full opacity at once, and the old fade's completion, at
  // about 1.75, leaves the new notice showing.
  EXPECT_EQ(panel->alpha(), 1);
  runUntil(2.0);  // past the end of the first fade
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->alpha(), 1);
  EXPECT_EQ(texts(*panel), std::vector<std::string>{"Second"});
  runUntil(1.6 + 1.5 + 0.26);
  EXPECT_FALSE(panel->isVisible());
}

TEST_F(CutNoticeTest, WithReducedMotionTheNoticeGoesAtOnce) {
  platform::controlOf(*services.workspace()).setReduceMotion(true);
  notices->show("Copied");
  const auto panel = onlyPanel();
  runUntil(1.49);
  EXPECT_TRUE(panel->isVisible());
  // With reduced motion the panel is hidden right at the 1.5 second mark, with no fade.
  runUntil(1.5);
  EXPECT_FALSE(panel->isVisible());
}

TEST_F(CutNoticeTest, SeveralLinesGiveATallerPanel) {
  notices->show("One line");
  const double oneLine = onlyPanel()->frame().height;
  notices->show("Battery low\nMagic Mouse 10%\nKeyboard 8%", 8);
  const auto panel = onlyPanel();
  const double threeLines = panel->frame().height;
  // Three lines of text and the same 20 points of margin.
  EXPECT_NEAR(threeLines - 20, 3 * (oneLine - 20), 6);
  EXPECT_EQ(texts(*panel), std::vector<std::string>{"Battery low\nMagic Mouse 10%\nKeyboard 8%"});
  EXPECT_DOUBLE_EQ(panel->frame().y, 80);
}

TEST_F(CutNoticeTest, EachFeatureHasItsOwnPanel) {
  // A second controller makes a second panel. At 2 seconds the 1.5-second notice has faded, while
  // the 8-second one stays.
  const auto battery = makeController();
  notices->show("Copied");
  battery->show("Battery low", 8);
  EXPECT_EQ(visible().size(), 2u);
  runUntil(2);
  ASSERT_EQ(visible().size(), 1u);
  EXPECT_EQ(texts(*visible().front()), std::vector<std::string>{"Battery low"});
}

TEST_F(CutNoticeTest, WithoutAScreenTheNoticeGoesToAnEmptyRectangle) {
  // With no screens the layout uses an empty visible frame, which centres the panel at x 0 and 80
  // above it, and the notice still times out.
  controlOf(*services.screens()).setScreens({});
  notices->show("Copied");
  const auto panel = onlyPanel();
  ASSERT_TRUE(panel);
  EXPECT_DOUBLE_EQ(panel->frame().midX(), 0);
  EXPECT_DOUBLE_EQ(panel->frame().y, 80);
  runUntil(2);
  EXPECT_FALSE(panel->isVisible());
}

TEST_F(CutNoticeTest, AControllerGoneBeforeItsTimerLeavesNothingToRun) {
  notices->show("Copied");
  const std::weak_ptr<Window> panel = onlyPanel();
  // Dropping the controller must release its panel even while the hide timer is pending; the weak
  // reference expiring shows that nothing else keeps the panel alive.
  notices.reset();
  runUntil(3);
  EXPECT_TRUE(panel.expired());
}

TEST_F(CutNoticeTest, RendersInLightAndDark) {
  notices->show("잘라냈습니다 · 3 items\nPress ⌃V to paste");
  const auto panel = onlyPanel();
  const std::filesystem::path folder = gallery::outputFolder() / "Notices";
  std::filesystem::create_directories(folder);
  // Renders the panel at scale 2 in each scheme and writes a PNG to the gallery folder. The corner
  // and middle checks hold in both schemes, so the plate looks the same in light and dark.
  for (const auto scheme : {platform::views::ColorScheme::light, platform::views::ColorScheme::dark}) {
    windows.setColorScheme(scheme);
    const auto image = windows.render(*panel, 2);
    EXPECT_EQ(image.unknownGlyphs, 0);
    // The corners are rounded off and clear; the middle is the dark plate.
    EXPECT_LT(image.pixel(0, 0).alpha, 0.05);
    // Sampled at the horizontal centre, three pixels down, clear of the rounded corners.
    const auto middle = image.pixel(image.pixelWidth / 2, 3);
    EXPECT_NEAR(middle.alpha, 0.88, 0.02);
    EXPECT_NEAR(middle.red, 0.1, 0.02);
    const auto png = image.png();
    ASSERT_TRUE(png);
    const auto name = scheme == platform::views::ColorScheme::light ? "notice-light.png" : "notice-dark.png";
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  }
}

}  // namespace
}  // namespace pommelbox
