/*
 * Exercises the pure roaming helpers of CatRoam: choosing a target inside an area from an injected
 * random source, stepping toward a target, choosing a facing, detecting jumps, and timing the
 * airborne part of a jump clip. Each test is table-driven. The target cases also count how many
 * draws pickTarget took from a Replay.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "PommelboxCore/Cat/CatRoam.h"

using namespace pommelbox;

namespace {

// A source that replays the given values in turn and counts its calls.
struct Replay {
  std::vector<double> values;
  int calls = 0;
  std::function<double()> fn() {
    // The lambda captures this, so it reads and counts through this Replay. The index wraps with
    // modulo, so after the last value the first one comes again.
    return [this] { return values[static_cast<std::size_t>(calls++) % values.size()]; };
  }
};

}  // namespace

TEST(CatRoam, PickTarget) {
  struct Case {
    const char* name;
    CatPoint from;
    CatRect area;
    std::vector<double> randoms;
    CatPoint target;
    // The number of random draws pickTarget is expected to make, two per candidate point.
    int calls;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A draw maps to origin plus draw times side. With 1.5 and -0.2, the draws clamp to 1 and 0,
  // giving 10+300=310 and 20. When none of eight candidates is far enough, the last pair is used:
  // 0.25 and 0.75 of 100 give {25, 75}. An empty or NaN area returns the start point and draws
  // nothing.
  const Case cases[] = {
      {"zero height: no area, no draw", {5, 5}, {0, 0, 100, 0}, {0.5}, {5, 5}, 0},
      {"zero width", {5, 5}, {0, 0, 0, 100}, {0.5}, {5, 5}, 0},
      {"NaN side", {5, 5}, {0, 0, nan, 100}, {0.5}, {5, 5}, 0},
      // No point of a 100 x 100 square is 140 from its centre: eight candidates.
      {"none far enough",
       {50, 50},
       {0, 0, 100, 100},
       {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 0.0, 0.1, 0.2, 0.3, 0.25, 0.75},
       {25, 75},
       16},
      {"out-of-range draws clamp to the edges", {10, 10}, {10, 20, 300, 200}, {1.5, -0.2}, {310, 20}, 2},
      {"second candidate far enough", {0, 0}, {0, 0, 100, 100}, {0.0, 0.0, 1.0, 1.0}, {100, 100}, 4},
      // A negative side reaches back from the origin, as a standardised rectangle does.
      {"negative width", {500, 500}, {300, 0, -300, 100}, {0.0, 0.0}, {0, 0}, 2},
      {"negative height", {500, 500}, {0, 100, 100, -100}, {1.0, 0.5}, {100, 50}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh Replay per case, so each call count starts at zero.
    Replay r{c.randoms};
    EXPECT_EQ(CatRoam::pickTarget(c.from, c.area, r.fn()), c.target);
    EXPECT_EQ(r.calls, c.calls);
  }
}

TEST(CatRoam, Step) {
  struct Case {
    CatPoint from, to;
    double speed, dt;
    CatRoam::Step expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // In the last case the distance is 50 and the cat travels 10 × 0.5 = 5 along (0.6, 0.8), giving
  // (3, 4). A point 8 away counts as arrived even at zero speed. A negative time step or NaN speed
  // leaves the point unmoved and not arrived.
  const Case cases[] = {
      {{0, 0}, {8, 0}, 0, 0, {{8, 0}, true}},      // exactly the arrival distance
      {{0, 0}, {50, 0}, 50, 1, {{50, 0}, true}},   // lands exactly
      {{0, 0}, {50, 0}, 100, 1, {{50, 0}, true}},  // would pass it
      {{0, 0}, {50, 0}, 10, -1, {{0, 0}, false}},  // negative time step
      {{0, 0}, {50, 0}, nan, 1, {{0, 0}, false}}, {{0, 0}, {30, 40}, 10, 0.5, {{3, 4}, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(CatRoam::step(c.from, c.to, c.speed, c.dt), c.expected);
}

TEST(CatRoam, FacingAndJumps) {
  // The facing changes once the offset reaches the threshold; 9.9 stays under 10. An offset of 0
  // at threshold 0 gives left. NaN keeps the current facing.
  EXPECT_EQ(CatRoam::facing(10, CatFacing::left, 10), CatFacing::right);
  EXPECT_EQ(CatRoam::facing(-10, CatFacing::right, 10), CatFacing::left);
  EXPECT_EQ(CatRoam::facing(9.9, CatFacing::left, 10), CatFacing::left);
  EXPECT_EQ(CatRoam::facing(0, CatFacing::right, 0), CatFacing::left);
  EXPECT_EQ(CatRoam::facing(std::nan(""), CatFacing::right, 0), CatFacing::right);

  struct Case {
    double dy;
    std::optional<CatRoam::Jump> jump;
  };
  // Offsets of 70 in either direction give no jump, and 71 does. A positive dy is up. The height
  // is capped at 110, so 300 gives 110.
  const Case cases[] = {
      {70, std::nullopt},
      {-70, std::nullopt},
      {71, CatRoam::Jump{true, 71}},
      {300, CatRoam::Jump{true, 110}},
      {-90, CatRoam::Jump{false, 90}},
      {std::nan(""), std::nullopt},
  };
  // Only y changes, by dy. The streamed dy names the failing case.
  for (const Case& c : cases) EXPECT_EQ(CatRoam::nextJump({0, 10}, {0, 10 + c.dy}), c.jump) << c.dy;
  EXPECT_EQ(CatRoam::Jump({false, 90}).delta(), -90);
  EXPECT_TRUE(CatRoam::Jump({true, 1}).isUp());
}

TEST(CatRoam, AirborneWindowAndEase) {
  using W = CatRoam::Window;
  const std::vector<double> four{0.25, 0.5, 0.5, 0.25};
  // With four frames the window opens after the first frame (0.25) and closes before the last
  // (0.25+0.5+0.5 = 1.25). With one or two frames it spans the whole clip.
  EXPECT_EQ(CatRoam::airborneWindow(four), (W{0.25, 1.25}));
  EXPECT_EQ(CatRoam::airborneWindow({}), (W{0, 0}));
  const std::vector<double> one{0.3}, two{0.3, 0.2};
  EXPECT_EQ(CatRoam::airborneWindow(one), (W{0, 0.3}));
  EXPECT_EQ(CatRoam::airborneWindow(two), (W{0, 0.5}));

  // ease clamps its input to 0...1 and maps NaN to 0.
  EXPECT_EQ(CatRoam::ease(0.5), 0.5);
  EXPECT_EQ(CatRoam::ease(-1), 0);
  EXPECT_EQ(CatRoam::ease(2), 1);
  EXPECT_EQ(CatRoam::ease(std::nan("")), 0);
}
