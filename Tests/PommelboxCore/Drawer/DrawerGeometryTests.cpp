/*
 * Checks the drawer's geometry and hover timing. Trigger kinds convert to and from raw strings,
 * and each corner or notch kind maps to a thin hot zone along the screen's top edge, which lies at
 * the largest y. The panel is placed under the top of the visible frame. The hover tracker turns
 * pointer samples and a clock into Open, Close, None or Check-after actions, so each tracker case
 * depends on the update calls made before it.
 */
#include "PommelboxCore/Drawer/DrawerGeometry.h"

#include <gtest/gtest.h>

namespace pommelbox {
namespace {

using K = DrawerTriggerKind;
namespace g = DrawerGeometry;
namespace h = drawer_hover;

// A 1512 by 982 screen at the origin; every expected rectangle below is worked out from these
// numbers.
const ScreenRect kScreen{0, 0, 1512, 982};

TEST(DrawerGeometryTests, TriggerKindsRoundTripTheirRawValues) {
  ASSERT_EQ(allDrawerTriggerKinds().size(), 4u);
  for (K k : allDrawerTriggerKinds()) EXPECT_EQ(fromRaw<K>(toRaw(k)), k);
  EXPECT_EQ(toRaw(K::topRight), "topRight");
  // Raw names are case-sensitive, so "TopLeft" does not parse.
  EXPECT_FALSE(fromRaw<K>("TopLeft"));
}

TEST(DrawerGeometryTests, HotZones) {
  // Corner zones are 7 by 7 and reach one point past the screen: topLeft spans x −1 to 6 and y 976
  // to 983, and topRight spans x 1506 to 1513.
  EXPECT_EQ(g::hotZone(K::topLeft, kScreen, std::nullopt), (ScreenRect{-1, 976, 7, 7}));
  EXPECT_EQ(g::hotZone(K::topRight, kScreen, std::nullopt), (ScreenRect{1506, 976, 7, 7}));
  // The notch zone is centred. With no width given it is 220 wide at (1512 − 220) / 2 = 646, and a
  // width of 200 starts at (1512 − 200) / 2 = 656.
  EXPECT_EQ(g::hotZone(K::notch, kScreen, std::nullopt), (ScreenRect{646, 976, 220, 7}));
  EXPECT_EQ(g::hotZone(K::notch, kScreen, 200.0), (ScreenRect{656, 976, 200, 7}));
  EXPECT_FALSE(g::hotZone(K::hotkey, kScreen, std::nullopt));
  EXPECT_TRUE(g::hotZone(K::topRight, kScreen, std::nullopt)->contains({1511.5, 981.9}));
  // y 975.9 lies just under the zone's lower edge at 976, so the point misses.
  EXPECT_FALSE(g::hotZone(K::topLeft, kScreen, std::nullopt)->contains({0, 975.9}));
}

TEST(DrawerGeometryTests, PanelFramesAndHoverRegion) {
  const ScreenRect visible{0, 0, 1512, 949};
  // The top of the panel is 483 + 460 = 943, six points under the visible top at 949. topLeft sits
  // 8 in from the left, and topRight sits at 1512 − 360 − 8 = 1144.
  EXPECT_EQ(g::panelFrame(K::topLeft, visible, kScreen, g::panelSize), (ScreenRect{8, 483, 360, 460}));
  EXPECT_EQ(g::panelFrame(K::topRight, visible, kScreen, g::panelSize), (ScreenRect{1144, 483, 360, 460}));
  // Notch and hotkey both centre the panel at (1512 − 360) / 2 = 576.
  EXPECT_EQ(g::panelFrame(K::notch, visible, kScreen, g::panelSize), (ScreenRect{576, 483, 360, 460}));
  EXPECT_EQ(g::panelFrame(K::hotkey, visible, kScreen, g::panelSize), (ScreenRect{576, 483, 360, 460}));
  // A visible frame smaller than the panel shrinks it: the width becomes the full 300 and the
  // height becomes 388, twelve short of 400.
  const ScreenRect small = g::panelFrame(K::topLeft, {0, 0, 300, 400}, kScreen, g::panelSize);
  EXPECT_EQ(small.width, 300);
  EXPECT_EQ(small.height, 388);
  // Too little height clamps to zero rather than going negative.
  EXPECT_EQ(g::panelFrame(K::topLeft, {0, 0, 300, 10}, kScreen, g::panelSize).height, 0);
  const ScreenRect panel{8, 483, 360, 460};
  // The hover region is the union of zone and panel. x runs from −1 to 368, giving a width of 369,
  // and y runs from 483 to 983, giving a height of 500.
  EXPECT_EQ(g::hoverRegion(ScreenRect{-1, 976, 7, 7}, panel), (ScreenRect{-1, 483, 369, 500}));
  EXPECT_EQ(g::hoverRegion(std::nullopt, panel), panel);
}

TEST(DrawerHoverTrackerTests, ClosedDrawerDwellsBeforeOpening) {
  const ScreenRect zone{0, 0, 10, 10};
  // The dwell before opening is 0.25 and the close delay is 0.4. Each update passes the pointer,
  // zone, panel, open flag, dragging, button-down and time, in that order.
  DrawerHoverTracker t(0.25, 0.4);
  const auto check = [](const DrawerHoverAction& a) { return std::get<h::Check>(a).after; };
  // Entering the zone at 10.0 asks for a check after 0.25. At 10.1, 0.15 remains, and at 10.25 the
  // drawer opens.
  EXPECT_DOUBLE_EQ(check(t.update({5, 5}, zone, std::nullopt, false, false, false, 10.0)), 0.25);
  EXPECT_NEAR(check(t.update({5, 5}, zone, std::nullopt, false, false, false, 10.1)), 0.15, 1e-9);
  EXPECT_EQ(t.update({5, 5}, zone, std::nullopt, false, false, false, 10.25), DrawerHoverAction(h::Open{}));

  t.reset();
  t.update({5, 5}, zone, std::nullopt, false, false, false, 10.0);
  // Leaving the zone drops the dwell, so coming back at 10.2 restarts the full 0.25.
  EXPECT_EQ(t.update({50, 5}, zone, std::nullopt, false, false, false, 10.1), DrawerHoverAction(h::None{}));
  EXPECT_DOUBLE_EQ(check(t.update({5, 5}, zone, std::nullopt, false, false, false, 10.2)), 0.25);

  // Dragging into the zone opens the drawer at once.
  EXPECT_EQ(t.update({5, 5}, zone, std::nullopt, false, /*dragging=*/true, false, 11), DrawerHoverAction(h::Open{}));
  EXPECT_EQ(t.update({5, 5}, std::nullopt, std::nullopt, false, false, false, 12), DrawerHoverAction(h::None{}));
}

TEST(DrawerHoverTrackerTests, OpenDrawerClosesAfterTheDelayUnlessHeld) {
  const ScreenRect zone{0, 0, 10, 10}, panel{0, -100, 50, 100};
  const auto check = [](const DrawerHoverAction& a) { return std::get<h::Check>(a).after; };
  DrawerHoverTracker t(0.25, 0.4);
  // With the drawer open and the pointer outside both zone and panel, the countdown starts at 0.4.
  // At 20.2, 0.2 remains, and by 20.5 the drawer closes.
  EXPECT_DOUBLE_EQ(check(t.update({500, 500}, zone, panel, true, false, false, 20.0)), 0.4);
  EXPECT_NEAR(check(t.update({500, 500}, zone, panel, true, false, false, 20.2)), 0.2, 1e-9);
  EXPECT_EQ(t.update({500, 500}, zone, panel, true, false, false, 20.5), DrawerHoverAction(h::Close{}));

  DrawerHoverTracker exact(0.25, 0.5);
  exact.update({500, 500}, zone, panel, true, false, false, 1.0);
  // Reaching the delay exactly (1.5 − 1.0 = 0.5) is enough to close.
  EXPECT_EQ(exact.update({500, 500}, zone, panel, true, false, false, 1.5), DrawerHoverAction(h::Close{}));

  DrawerHoverTracker held(0.25, 0.4);
  // A held button starts no countdown, so the call at 5 begins a full 0.4.
  EXPECT_EQ(held.update({500, 500}, zone, panel, true, false, /*buttonDown=*/true, 1), DrawerHoverAction(h::None{}));
  EXPECT_DOUBLE_EQ(check(held.update({500, 500}, zone, panel, true, false, false, 5)), 0.4);
  // Moving into the panel cancels the countdown and clears leftAt.
  EXPECT_EQ(held.update({20, -50}, zone, panel, true, false, false, 5.1), DrawerHoverAction(h::None{}));
  EXPECT_FALSE(held.leftAt);

  DrawerHoverTracker bare(0.25, 0.4);
  bare.update({500, 500}, zone, std::nullopt, true, false, false, 1.0);
  EXPECT_EQ(bare.update({500, 500}, zone, std::nullopt, true, false, false, 1.5), DrawerHoverAction(h::Close{}));
}

}  // namespace
}  // namespace pommelbox
