#include "Platform/AppKit/ScreensControl.h"
#include "PommelboxUI/Drawer/ScreenLookup.h"

#include <gtest/gtest.h>

namespace pommelbox {
namespace {

using platform::Screen;

// A 14-inch notched built-in display and an external one to its right.
const Screen kBuiltIn{{0, 0, 1512, 982},
                      {0, 0, 1512, 949},
                      32,
                      platform::ScreenRect{0, 950, 646, 32},
                      platform::ScreenRect{866, 950, 646, 32}};
const Screen kExternal{{1512, 0, 1920, 1080}, {1512, 0, 1920, 1055}, 0, std::nullopt, std::nullopt};

TEST(ScreenLookupTests, UnderMouse) {
  platform::Screens screens;
  controlOf(screens).setScreens({kBuiltIn, kExternal});
  struct Case {
    platform::ScreenPoint point;
    std::optional<Screen> expected;
  };
  const Case cases[] = {
      {{700, 500}, kBuiltIn},      {{2000, 500}, kExternal},
      {{1512, 500}, kBuiltIn},  // in the grown frames of both: the first in the list wins
      {{1511.9, 500}, kBuiltIn},   {{1512.5, 500}, kBuiltIn},   // within the built-in's 1-point margin
      {{1513, 500}, kExternal},                                 // past it
      {{-1, 981}, kBuiltIn},                                    // grown left and top edges
      {{100, 982.9}, kBuiltIn},    {{100, 983}, std::nullopt},  // the grown top edge itself lies outside
      {{-1.1, 500}, std::nullopt},                              // more than 1 point outside every screen
      {{3433, 500}, std::nullopt}, {{1600, 1081}, std::nullopt},
      {{100, -1.5}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScreenLookup::underMouse(screens, c.point), c.expected) << c.point.x << "," << c.point.y;
  }

  // The platform's order decides, not the position.
  controlOf(screens).setScreens({kExternal, kBuiltIn});
  EXPECT_EQ(ScreenLookup::underMouse(screens, {1512, 500}), kExternal);
  controlOf(screens).setScreens({});
  EXPECT_EQ(ScreenLookup::underMouse(screens, {0, 0}), std::nullopt);
}

TEST(ScreenLookupTests, DrawerInfo) {
  const DrawerScreen info = ScreenLookup::drawerInfo(kBuiltIn);
  EXPECT_EQ(info.frame, (ScreenRect{0, 0, 1512, 982}));
  EXPECT_EQ(info.visibleFrame, (ScreenRect{0, 0, 1512, 949}));
  EXPECT_EQ(info.notchWidth, 220.0);

  struct Case {
    const char* what;
    Screen screen;
  };
  Screen noInset = kBuiltIn;
  noInset.safeAreaTopInset = 0;
  Screen noLeft = kBuiltIn;
  noLeft.auxiliaryTopLeftArea.reset();
  Screen noRight = kBuiltIn;
  noRight.auxiliaryTopRightArea.reset();
  const Case withoutNotch[] = {
      {"no safe-area inset", noInset},
      {"no left area", noLeft},
      {"no right area", noRight},
      {"plain screen", kExternal},
  };
  for (const Case& c : withoutNotch) {
    const DrawerScreen d = ScreenLookup::drawerInfo(c.screen);
    EXPECT_EQ(d.notchWidth, std::nullopt) << c.what;
    EXPECT_EQ(d.frame.width, c.screen.frame.width) << c.what;
  }
  // Without a notch width the notch zone falls back to its default width.
  EXPECT_EQ(DrawerGeometry::hotZone(DrawerTriggerKind::notch, ScreenLookup::drawerInfo(noInset).frame,
                                    ScreenLookup::drawerInfo(noInset).notchWidth)
                ->width,
            DrawerGeometry::fallbackNotchWidth);
}

// The drawer sees the screen the pointer is on, described as drawerInfo
// describes it; off every screen, none.
TEST(ScreenLookupTests, DrawerScreenAt) {
  platform::Screens screens;
  controlOf(screens).setScreens({kBuiltIn, kExternal});
  EXPECT_EQ(ScreenLookup::drawerScreenAt(screens, {700, 500}), ScreenLookup::drawerInfo(kBuiltIn));
  EXPECT_EQ(ScreenLookup::drawerScreenAt(screens, {2000, 500}), ScreenLookup::drawerInfo(kExternal));
  EXPECT_EQ(ScreenLookup::drawerScreenAt(screens, {-5, 500}), std::nullopt);
}

}  // namespace
}  // namespace pommelbox
