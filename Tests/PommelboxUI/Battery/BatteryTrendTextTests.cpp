// The history as the trend card reads it: its points, the summary line and
// the lower end of the percent axis, hand-edited files included.

#include "PommelboxUI/Battery/BatteryTrendText.h"

#include <gtest/gtest.h>

#include <limits>

#include "PommelboxUI/L10n/L10nControl.h"

namespace pommelbox::battery_trend_text_tests {
namespace {

using Point = BatteryTrendText::Point;

const platform::Calendar utc = platform::Calendar::gregorian("UTC");
double day(int y, int m, int d) { return *utc.date(y, m, d); }

TEST(BatteryTrendText, PointsKeepTheHistorysOrderAndSkipWhatCannotBeDrawn) {
  const std::vector<BatteryHistoryEntry> history{
      {"2024-03-05", 90, 4500, 1},  {"2024-03-06", std::nullopt, 4500, 2},
      {"2024-3-x", 89, 4450, 3},    {"2024-03-01", 95, 4750, 4},  // out of order as a hand-edited file may be
      {"2024--03-08", 88, 4400, 5},
  };
  EXPECT_EQ(BatteryTrendText::points(history, utc),
            (std::vector<Point>{{day(2024, 3, 5), 90}, {day(2024, 3, 1), 95}, {day(2024, 3, 8), 88}}));
  EXPECT_TRUE(BatteryTrendText::points({}, utc).empty());
}

TEST(BatteryTrendText, TheSummaryCountsTheDaysBothEndsIncluded) {
  L10n::Override english{L10nLanguage::en};
  EXPECT_EQ(BatteryTrendText::summary({}, utc), std::nullopt);
  EXPECT_EQ(BatteryTrendText::summary({{day(2024, 3, 5), 90}}, utc), std::nullopt);
  EXPECT_EQ(BatteryTrendText::summary({{day(2024, 3, 5), 90}, {day(2024, 3, 6), 88}}, utc), "2-day trend: 90% to 88%");
  EXPECT_EQ(BatteryTrendText::summary({{day(2024, 3, 1), 100}, {day(2024, 3, 5), 97}, {day(2024, 3, 31), 95}}, utc),
            "31-day trend: 100% to 95%");
  // A day of 23 hours is still a day.
  const platform::Calendar newYork = *platform::Calendar::make("gregorian", "America/New_York");
  EXPECT_EQ(BatteryTrendText::summary({{*newYork.date(2024, 3, 10), 99}, {*newYork.date(2024, 3, 11), 98}}, newYork),
            "2-day trend: 99% to 98%");
}

TEST(BatteryTrendText, TheLowerBoundLiesFiveToNineBelowTheLowestOnAMultipleOfFive) {
  constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
  struct Case {
    std::vector<std::int64_t> percents;
    std::int64_t bound;
  } cases[] = {
      {{}, 95},
      {{85}, 80},
      {{89}, 80},
      {{90}, 85},
      {{100}, 95},
      {{9}, 0},
      {{7}, 0},
      {{0}, 0},
      {{87}, 80},
      {{83}, 75},
      {{4}, 0},
      {{100, 85, 99}, 80},
      // Hand-edited files: above 100 keeps the axis at 95...100, far below 0 at 0.
      {{120}, 95},
      {{120, 120}, 95},
      {{-3}, 0},
      {{lowest}, 0},
      {{lowest, 120}, 0},
  };
  for (const Case& c : cases) {
    std::vector<Point> points;
    for (const std::int64_t percent : c.percents) points.push_back({0, percent});
    EXPECT_EQ(BatteryTrendText::lowerBound(points), c.bound) << ::testing::PrintToString(c.percents);
  }
}

}  // namespace
}  // namespace pommelbox::battery_trend_text_tests
