/*
 * Table tests for WindowLayout. screenIndex picks the screen that shares the most area with a
 * window, and target computes the frame an action moves the window to, or nothing. Rectangles are
 * {x, y, width, height}: the first screen spans x 0 to 1000, and the second spans x 1000 to 1600
 * and y 100 to 600.
 */
#include <gtest/gtest.h>

#include "PommelboxCore/Pro/WindowLayout.h"

using namespace pommelbox;
using platform::ScreenRect;

namespace {

// Two screens side by side, the second one smaller and higher up.
const std::vector<ScreenRect> twoScreens{{0, 0, 1000, 800}, {1000, 100, 600, 500}};

}  // namespace

TEST(WindowLayout, ScreenIndex) {
  struct Case {
    const char* what;
    ScreenRect window;
    std::vector<ScreenRect> screens;
    int index;
  };
  // In "more on the second" the window covers x 900 to 1200, which is 100 wide on the first screen
  // and 200 on the second. No overlap anywhere, a shared edge only, or an empty screen list all
  // fall back to 0. A negative size is measured back from the given corner: here x 1100 to 1200
  // and y 200 to 300, inside the second screen.
  const Case cases[] = {
      {"inside the first", {100, 100, 200, 200}, twoScreens, 0},
      {"inside the second", {1100, 200, 100, 100}, twoScreens, 1},
      {"more on the second", {900, 200, 300, 100}, twoScreens, 1},
      {"more on the first", {800, 200, 300, 100}, twoScreens, 0},
      {"equal parts go to the earlier", {900, 200, 200, 100}, twoScreens, 0},
      {"off every screen", {5000, 5000, 10, 10}, twoScreens, 0},
      {"only touching the second", {1600, 200, 50, 50}, {{0, 0, 10, 10}, {1000, 100, 600, 500}}, 0},
      {"no screens", {0, 0, 10, 10}, {}, 0},
      {"negative window size", {1200, 300, -100, -100}, twoScreens, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WindowLayout::screenIndex(c.window, c.screens), c.index);
  }
}

TEST(WindowLayout, Targets) {
  struct Case {
    const char* what;
    WindowAction action;
    ScreenRect window;
    std::vector<ScreenRect> screens;
    int index;
    std::optional<ScreenRect> target;
  };
  const std::vector<ScreenRect> odd{{0, 0, 1001, 801}};
  // Halves of a 1001-wide screen are 500.5 each. Centering 400 by 300 on 1000 by 800 gives (300,
  // 250), and 101 by 100 on 1001 by 801 gives (450, 350.5). A window larger than the screen is
  // clipped to the screen's frame.
  const Case cases[] = {
      {"left half", WindowAction::leftHalf, {10, 10, 100, 100}, twoScreens, 0, ScreenRect{0, 0, 500, 800}},
      {"right half", WindowAction::rightHalf, {10, 10, 100, 100}, twoScreens, 0, ScreenRect{500, 0, 500, 800}},
      {"odd width, left", WindowAction::leftHalf, {10, 10, 100, 100}, odd, 0, ScreenRect{0, 0, 500.5, 801}},
      {"odd width, right", WindowAction::rightHalf, {10, 10, 100, 100}, odd, 0, ScreenRect{500.5, 0, 500.5, 801}},
      {"fill", WindowAction::fill, {10, 10, 100, 100}, twoScreens, 1, ScreenRect{1000, 100, 600, 500}},
      {"center", WindowAction::center, {10, 10, 400, 300}, twoScreens, 0, ScreenRect{300, 250, 400, 300}},
      {"center of a larger window", WindowAction::center, {-50, -50, 2000, 2000}, twoScreens, 0, twoScreens[0]},
      {"center, odd", WindowAction::center, {0, 0, 101, 100}, odd, 0, ScreenRect{450, 350.5, 101, 100}},
      {"next screen keeps the offset",
       WindowAction::nextScreen,
       {100, 50, 200, 100},
       twoScreens,
       0,
       ScreenRect{1100, 150, 200, 100}},
      {"next screen moves back inside",
       WindowAction::nextScreen,
       {700, 600, 200, 100},
       twoScreens,
       0,
       ScreenRect{1400, 500, 200, 100}},
      {"next screen shrinks to fit",
       WindowAction::nextScreen,
       {0, 0, 1000, 800},
       twoScreens,
       0,
       ScreenRect{1000, 100, 600, 500}},
      {"the last wraps to the first",
       WindowAction::nextScreen,
       {1100, 150, 100, 100},
       twoScreens,
       1,
       ScreenRect{100, 50, 100, 100}},
      {"left of the screen is raised to its edge",
       WindowAction::nextScreen,
       {1000, 50, 100, 100},
       twoScreens,
       1,
       ScreenRect{0, 0, 100, 100}},
      {"next screen with one", WindowAction::nextScreen, {10, 10, 100, 100}, odd, 0, std::nullopt},
      {"index past the end", WindowAction::fill, {10, 10, 100, 100}, twoScreens, 2, std::nullopt},
      {"negative index", WindowAction::fill, {10, 10, 100, 100}, twoScreens, -1, std::nullopt},
      {"no screens", WindowAction::leftHalf, {10, 10, 100, 100}, {}, 0, std::nullopt},
      {"screen given with a negative size",
       WindowAction::leftHalf,
       {10, 10, 100, 100},
       {{1000, 800, -1000, -800}},
       0,
       ScreenRect{0, 0, 500, 800}},
  };
  // nextScreen keeps the offset from the screen origin, so (100, 50) becomes (1100, 150). Offset
  // (700, 600) would end past x 1600 and y 600, so the window is pushed back to (1400, 500). A
  // 1000 by 800 window shrinks to 600 by 500. From the second screen, (1000, 50) has offset (0,
  // -50) and is raised to y 0 on the first. One screen, an index outside the list or no screens
  // give no target, and a screen with a negative size is normalized first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WindowLayout::target(c.action, c.window, c.screens, c.index), c.target);
  }
}

// Wherever the window lies, the next screen's frame holds the result.
TEST(WindowLayout, NextScreenAlwaysLandsInside) {
  // Sweeps windows of three sizes over a 250-step grid reaching far beyond both screens, starting
  // from each screen in turn.
  for (double x = -3000; x <= 3000; x += 250) {
    for (double y = -2000; y <= 2000; y += 250) {
      for (double side : {50.0, 450.0, 900.0}) {
        for (int index = 0; index < 2; ++index) {
          const auto t = WindowLayout::target(WindowAction::nextScreen, {x, y, side, side}, twoScreens, index);
          ASSERT_TRUE(t);
          // With two screens, 1 - index is the other one, which is the screen nextScreen targets.
          const ScreenRect n = twoScreens[static_cast<std::size_t>(1 - index)];
          // A frame lies inside n exactly when intersecting it with n leaves it unchanged.
          ASSERT_EQ(n.intersection(*t), *t) << x << "," << y << " side " << side;
        }
      }
    }
  }
}
