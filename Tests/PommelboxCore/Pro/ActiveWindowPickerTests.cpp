/*
 * Table-driven check of ActiveWindowPicker::frame. It walks the window list front to back and
 * returns the frame of the first window that the given process owns, that sits on layer 0, that
 * has alpha above 0.05 and whose two sides both reach the given minimum.
 */
#include <gtest/gtest.h>

#include "PommelboxCore/Pro/ActiveWindowPicker.h"

using namespace pommelbox;
using platform::ScreenRect;

TEST(ActiveWindowPicker, FirstQualifyingWindowOfTheFrontApp) {
  struct Case {
    const char* what;
    std::vector<VisibleWindow> windows;
    std::optional<ScreenRect> frame;
  };
  const ScreenRect main{100, 100, 800, 600};
  // Each window reads as owner, layer, alpha and frame. A frame with a negative size is measured
  // by its absolute sides but is returned exactly as stored.
  const Case cases[] = {
      {"the app's window", {{42, 0, 1, main}}, main},
      {"front to back: the first wins", {{42, 0, 1, main}, {42, 0, 1, {0, 0, 500, 500}}}, main},
      {"another app in front", {{7, 0, 1, {0, 0, 500, 500}}, {42, 0, 1, main}}, main},
      {"a menu layer", {{42, 24, 1, {0, 0, 500, 500}}, {42, 0, 1, main}}, main},
      {"alpha exactly 0.05", {{42, 0, 0.05, {0, 0, 500, 500}}, {42, 0, 0.051, main}}, main},
      {"a sliver", {{42, 0, 1, {0, 0, 99.5, 500}}, {42, 0, 1, main}}, main},
      {"exactly the minimum side", {{42, 0, 1, {0, 0, 100, 100}}}, ScreenRect{0, 0, 100, 100}},
      {"negative size read standardised", {{42, 0, 1, {900, 700, -800, -600}}}, ScreenRect{900, 700, -800, -600}},
      {"nothing qualifies", {{42, 3, 1, main}, {42, 0, 0, main}, {7, 0, 1, main}}, std::nullopt},
      {"empty list", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Process 42 is the front app and 100 is the minimum side, so a window 99.5 wide is skipped
    // while one of 100 by 100 qualifies.
    EXPECT_EQ(ActiveWindowPicker::frame(42, c.windows, 100), c.frame);
  }
}
