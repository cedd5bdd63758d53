/*
 * Tests the screen list and its control. A session starts with one 1440 by 900 display whose
 * visible frame is 25 points shorter. The control replaces the whole list or picks the main
 * screen, and each replacement is announced to subscribers only after it is in place.
 */
#include "Platform/AppKit/Screens.h"
#include "Platform/AppKit/ScreensControl.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Screens, ASessionStartsWithOnePlainDisplayAndTheControlReplacesTheList) {
  Screens screens;
  ASSERT_EQ(screens.screens().size(), 1u);
  const Screen& builtIn = screens.screens().front();
  EXPECT_EQ(builtIn.frame, (ScreenRect{0, 0, 1440, 900}));
  EXPECT_EQ(builtIn.visibleFrame, (ScreenRect{0, 0, 1440, 875}));
  EXPECT_EQ(builtIn.safeAreaTopInset, 0);
  EXPECT_FALSE(builtIn.auxiliaryTopLeftArea);
  EXPECT_FALSE(builtIn.auxiliaryTopRightArea);

  // A notched display: a 32-point top inset and two auxiliary areas of 646 points at y 950, one at
  // each side of a 220-point gap (646 + 220 + 646 = 1512).
  const Screen notched{
      {0, 0, 1512, 982}, {0, 0, 1512, 949}, 32, ScreenRect{0, 950, 646, 32}, ScreenRect{866, 950, 646, 32}};
  const Screen external{{1512, 0, 1920, 1080}, {1512, 0, 1920, 1055}, 0, std::nullopt, std::nullopt};
  controlOf(screens).setScreens({notched, external});
  EXPECT_EQ(screens.screens(), (std::vector<Screen>{notched, external}));
  controlOf(screens).setScreens({});
  EXPECT_TRUE(screens.screens().empty());
}

TEST(ScreenRect, ContainsIsHalfOpenAndOutsetGrowsEverySide) {
  const ScreenRect r{0, 0, 10, 10};
  EXPECT_TRUE(r.contains({0, 0}));
  // Half-open: x runs from 0 up to but not including 10, and the same holds for y.
  EXPECT_FALSE(r.contains({10, 5}));
  EXPECT_FALSE(r.contains({5, 10}));
  // outset(1, 2) moves the origin by -1 and -2 and grows the width by 2 and the height by 4.
  EXPECT_EQ(r.outset(1, 2), (ScreenRect{-1, -2, 12, 14}));
}

TEST(Screens, EveryChangeIsAnnouncedWithTheNewListInPlace) {
  Screens screens;
  std::vector<std::size_t> seen;
  const Subscription token =
      screens.didChangeScreenParameters().subscribe([&] { seen.push_back(screens.screens().size()); }, nullptr);
  const Screen second{{1440, 0, 800, 600}, {1440, 0, 800, 600}, 0, std::nullopt, std::nullopt};
  controlOf(screens).setScreens({screens.screens().front(), second});
  controlOf(screens).setScreens({});
  // The handler reads the list when it is called and sees 2, then 0, so each new list is in place
  // before the announcement.
  EXPECT_EQ(seen, (std::vector<std::size_t>{2, 0}));
}

TEST(Screens, TheMainScreenIsTheFirstUnlessTheControlPicksAnother) {
  Screens screens;
  // These two give only the two frames; the inset and auxiliary areas are left out.
  const Screen left{{0, 0, 800, 600}, {0, 0, 800, 575}};
  const Screen right{{800, 0, 800, 600}, {800, 0, 800, 600}};
  EXPECT_EQ(screens.mainScreen(), screens.screens().front());
  controlOf(screens).setScreens({left, right});
  controlOf(screens).setMainScreen(1);
  EXPECT_EQ(screens.mainScreen(), right);
  controlOf(screens).setScreens({left});
  // Index 1 no longer exists after the list shrinks to one screen.
  EXPECT_EQ(screens.mainScreen(), left) << "a main screen that is gone falls back to the first";
  controlOf(screens).setScreens({});
  // With no screens left, mainScreen answers empty.
  EXPECT_FALSE(screens.mainScreen());
}

}  // namespace
}  // namespace platform
