/*
 * Tests FocusGeometry. shape clips the active window to the screen and returns the clipped rect as
 * a hole. It returns Full when the window does not overlap the screen, and None when there is no
 * window or its rect is empty or null. hole gives only the hole rect. clampDim keeps a dim level
 * within 0.1 to 0.8.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PommelboxCore/Pro/FocusGeometry.h"

using namespace pommelbox;
using platform::ScreenRect;

TEST(FocusGeometry, ShapeAndHole) {
  const ScreenRect screen{0, 0, 1000, 800};
  struct Case {
    const char* what;
    std::optional<ScreenRect> window;
    FocusShape shape;
  };
  // Clipping the window {900,700,300,200} to the 1000×800 screen leaves {900,700,100,100}. A
  // window starting at x=1000 only touches the edge, which counts as no overlap.
  const Case cases[] = {
      {"window inside", ScreenRect{100, 100, 300, 200}, {FocusShape::Hole{{100, 100, 300, 200}}}},
      {"window sticking out", ScreenRect{900, 700, 300, 200}, {FocusShape::Hole{{900, 700, 100, 100}}}},
      {"window on another screen", ScreenRect{1200, 0, 300, 200}, {FocusShape::Full{}}},
      {"window touching the edge", ScreenRect{1000, 0, 300, 200}, {FocusShape::Full{}}},
      {"no active window", std::nullopt, {FocusShape::None{}}},
      {"empty window", ScreenRect{100, 100, 0, 200}, {FocusShape::None{}}},
      {"null window", ScreenRect::null(), {FocusShape::None{}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FocusGeometry::shape(c.window, screen), c.shape);
    const auto* hole = std::get_if<FocusShape::Hole>(&c.shape.value);
    // hole must agree with shape: the rect when there is a hole, otherwise nothing.
    EXPECT_EQ(FocusGeometry::hole(c.window, screen), hole ? std::optional(hole->rect) : std::nullopt);
  }
}

TEST(FocusGeometry, ClampDim) {
  // Values below 0.1 or above 0.8 are pulled to the nearest bound, and NaN and both infinities
  // give 0.5.
  const std::pair<double, double> cases[] = {
      {0.05, 0.1},
      {0.9, 0.8},
      {0.3, 0.3},
      {0.1, 0.1},
      {0.8, 0.8},
      {-5, 0.1},
      {std::nan(""), 0.5},
      {std::numeric_limits<double>::infinity(), 0.5},
      {-std::numeric_limits<double>::infinity(), 0.5},
  };
  for (const auto& [value, clamped] : cases) EXPECT_EQ(FocusGeometry::clampDim(value), clamped) << value;
}
