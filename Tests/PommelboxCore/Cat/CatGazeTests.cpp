/*
 * Covers the cat view's geometry and chime helpers: hit testing against an alpha mask scaled to
 * the view and against fixed ellipses, picking one of nine gaze frames from a direction and a dead
 * zone, clamping, and the hourly chime's next-hour time, tolerance check and localized label.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PommelboxCore/Cat/CatChime.h"
#include "PommelboxCore/Cat/CatGaze.h"

using namespace pommelbox;

TEST(CatAlphaMask, MakeAndContains) {
  // make needs positive dimensions and exactly width × height alpha bytes, and refuses a size
  // whose product cannot be held.
  EXPECT_FALSE(CatAlphaMask::make(2, 2, {0, 1, 2}));
  EXPECT_FALSE(CatAlphaMask::make(0, 2, {}));
  EXPECT_FALSE(CatAlphaMask::make(2, -1, {}));
  EXPECT_FALSE(CatAlphaMask::make(std::numeric_limits<std::int64_t>::max(), 4, {}));

  const auto mask = CatAlphaMask::make(2, 2, {0, 255, 10, 50});
  ASSERT_TRUE(mask);
  struct Case {
    CatPoint p;
    CatViewSize size;
    bool hit;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // y grows upward while mask rows count from the top. In a 20×20 view each cell covers 10 points,
  // so y 15 is row 0 and y 5 is row 1. Alpha 50 passes the threshold of 40 and 10 does not.
  const Case cases[] = {
      {{15, 15}, {20, 20}, true},      // row 0, column 1: 255
      {{5, 5}, {20, 20}, false},       // row 1, column 0: 10
      {{20, 5}, {20, 20}, false},      // outside
      {{15, 0}, {20, 20}, true},       // bottom edge: row 1, column 1: 50
      {{5, 19.999}, {20, 20}, false},  // top row, column 0: 0
      {{-0.1, 5}, {20, 20}, false},   {{nan, 5}, {20, 20}, false}, {{5, 5}, {0, 20}, false}, {{5, 5}, {20, nan}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(mask->contains(c.p, c.size, 40), c.hit) << c.p.x << "," << c.p.y;
}

TEST(CatHitShape, Ellipses) {
  // The ellipses scale with the view size, so the same relative point still hits at half size. A
  // zero-width view hits nothing.
  EXPECT_TRUE(CatHitShape::contains({100, 96}, {200, 195}));
  EXPECT_FALSE(CatHitShape::contains({0, 0}, {200, 195}));
  EXPECT_TRUE(CatHitShape::contains({110, 1}, {200, 195}));   // second ellipse
  EXPECT_TRUE(CatHitShape::contains({25, 96}, {200, 195}));   // on the boundary
  EXPECT_TRUE(CatHitShape::contains({50, 48}, {100, 97.5}));  // scaled
  EXPECT_FALSE(CatHitShape::contains({5, 5}, {0, 100}));
}

TEST(CatGaze, Frames) {
  struct Case {
    CatPoint to;
    double deadZone;
    int frame;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // Frames form a 3×3 grid, from 0 at the upper left to 4 in the centre. A target to the right
  // adds 1 and one below adds 3. Inside a dead zone of 40, and for an infinite or NaN target, the
  // frame is 4. A zero offset with a zero dead zone gives 8.
  const Case cases[] = {
      {{10, 10}, 40, 4},    {{100, 0}, 40, 5},    {{-100, 0}, 40, 3},    {{0, 100}, 40, 1},
      {{0, -100}, 40, 7},   {{100, 100}, 40, 2},  {{-100, -100}, 40, 6}, {{0, 0}, 0, 8},
      {{-100, 100}, 40, 0}, {{100, -100}, 40, 8}, {{inf, 0}, 40, 4},     {{std::nan(""), 0}, 0, 4},
  };
  for (const Case& c : cases) EXPECT_EQ(CatGaze::frame({0, 0}, c.to, c.deadZone), c.frame) << c.to.x << "," << c.to.y;
}

TEST(PetGeometry, Clamp) {
  // When the bounds cross, the lower bound wins (4 over 3), and NaN passes through unchanged.
  EXPECT_EQ(PetGeometry::clamp(5, 0, 3), 3);
  EXPECT_EQ(PetGeometry::clamp(5, 4, 3), 4);
  EXPECT_EQ(PetGeometry::clamp(-1, 0, 3), 0);
  EXPECT_EQ(PetGeometry::clamp(2, 0, 3), 2);
  EXPECT_TRUE(std::isnan(PetGeometry::clamp(std::nan(""), 0, 3)));
}

TEST(CatChime, NextTopOfHourOnTimeAndLabel) {
  const double tenOClock = 1709632800.0;  // 2024-03-05T10:00:00Z
  for (const char* zone : {"UTC", "Asia/Seoul", "America/New_York"}) {
    const auto cal = platform::Calendar::gregorian(zone);
    // From exactly the top of an hour, or any moment within it, the next chime is the start of the
    // following hour.
    EXPECT_EQ(CatChime::nextTopOfHour(tenOClock, cal), tenOClock + 3600) << zone;
    EXPECT_EQ(CatChime::nextTopOfHour(tenOClock + 3599.9, cal), tenOClock + 3600) << zone;
    EXPECT_EQ(CatChime::nextTopOfHour(tenOClock + 1, cal), tenOClock + 3600) << zone;
  }
  // Half-hour zones chime on their own hour.
  EXPECT_EQ(CatChime::nextTopOfHour(tenOClock, platform::Calendar::gregorian("Asia/Kolkata")), tenOClock + 1800);
  // A date the calendar cannot place still gets an hour later.
  const double huge = 1e300;
  EXPECT_EQ(CatChime::nextTopOfHour(huge, platform::Calendar::gregorian("UTC")), huge + 3600);

  // The absolute gap is compared with the tolerance, and the check includes the bound, so 90 apart
  // passes either way round.
  EXPECT_TRUE(CatChime::isOnTime(100, 190, 90));
  EXPECT_TRUE(CatChime::isOnTime(190, 100, 90));
  EXPECT_FALSE(CatChime::isOnTime(100, 190.5, 90));

  // 10:00 UTC is 19:00 in Seoul, shown in that locale's 12-hour form. The German locale uses a
  // 24-hour clock.
  EXPECT_EQ(CatChime::label(tenOClock, "ko_KR", "Asia/Seoul"), "오후 7:00");
  EXPECT_EQ(CatChime::label(tenOClock, "de_DE", "UTC"), "10:00");
}
