/*
 * Checks ScreenRect's geometry through expected values. A negative width or height is standardized
 * by moving the origin to the smaller edge. The null rect is a marker distinct from a zero-sized
 * rect, and intersection gives the same answer in either argument order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Platform/Foundation/ScreenGeometry.h"

using platform::ScreenRect;

TEST(ScreenRect, StandardizedNullAndEmpty) {
  // Worked: x 10 with width -4 spans 6 to 10, so the standardized rect starts at 6 with width 4; y
  // 20 with height -6 likewise becomes 14 with height 6.
  EXPECT_EQ((ScreenRect{10, 20, -4, -6}.standardized()), (ScreenRect{6, 14, 4, 6}));
  EXPECT_EQ((ScreenRect{10, 20, 4, -6}.standardized()), (ScreenRect{10, 14, 4, 6}));
  EXPECT_EQ((ScreenRect{1, 2, 3, 4}.standardized()), (ScreenRect{1, 2, 3, 4}));
  EXPECT_DOUBLE_EQ((ScreenRect{0, 0, 10, 20}.midY()), 10);

  EXPECT_TRUE(ScreenRect::null().isNull());
  EXPECT_TRUE(ScreenRect::null().isEmpty());
  EXPECT_FALSE((ScreenRect{0, 0, 0, 0}.isNull()));
  EXPECT_TRUE((ScreenRect{0, 0, 0, 5}.isEmpty()));
  EXPECT_TRUE((ScreenRect{0, 0, 5, 0}.isEmpty()));
  EXPECT_TRUE((ScreenRect{0, 0, std::nan(""), 5}.isEmpty()));
  // A negative width still counts as a real extent and so is not empty, unlike a zero or NaN size.
  EXPECT_FALSE((ScreenRect{0, 0, -5, 5}.isEmpty()));
}

TEST(ScreenRect, Intersection) {
  struct Case {
    const char* what;
    ScreenRect a, b, common;
  };
  const Case cases[] = {
      {"overlap", {0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
      {"inside", {0, 0, 100, 100}, {10, 20, 30, 40}, {10, 20, 30, 40}},
      {"negative sizes read standardised", {10, 10, -10, -10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
      {"fractions stay", {0.5, 0, 10, 10}, {0, 0.25, 3.5, 10}, {0.5, 0.25, 3, 9.75}},
      {"touching edges", {0, 0, 10, 10}, {10, 0, 10, 10}, {10, 0, 0, 10}},
      {"apart", {0, 0, 10, 10}, {11, 0, 10, 10}, ScreenRect::null()},
      {"apart vertically", {0, 0, 10, 10}, {0, -20, 10, 10}, ScreenRect::null()},
      {"with null", {0, 0, 10, 10}, ScreenRect::null(), ScreenRect::null()},
      {"NaN", {0, 0, 10, 10}, {std::nan(""), 0, 5, 5}, ScreenRect::null()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case runs both ways, so intersection must be symmetric; touching edges give a
    // zero-width rect rather than null, while a one-unit gap gives null.
    EXPECT_EQ(c.a.intersection(c.b), c.common);
    EXPECT_EQ(c.b.intersection(c.a), c.common);
  }
}
