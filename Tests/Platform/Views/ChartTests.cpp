// What a chart shows, read back through ViewHost: its marks, its domains and
// the ticks of each axis with their texts, for numbers and for dates by day.

#include <gtest/gtest.h>

#include <cmath>

#include "Platform/Foundation/Calendar.h"
#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"

namespace platform::views {
namespace {

using Labels = std::vector<std::optional<std::string>>;

// Lays the chart out in a 300 by 160 host and returns the contents of its chart-role node. If none
// is found, the failure is recorded and empty contents are returned so the caller can go on.
ChartContents readBack(View chart) {
  ViewHost host({300, 160}, [chart] { return chart; });
  const auto node = host.find(By::role(Role::chart));
  EXPECT_TRUE(node && node->chart);
  return node && node->chart ? *node->chart : ChartContents{};
}

// Whole numbers as "<n>%", nothing for the rest.
std::optional<std::string> percent(double v) {
  // A non-integer such as 95.5 gets no text, so its tick stays unlabelled, while 96 gives "96%".
  if (v != std::floor(v)) return std::nullopt;
  return std::to_string(static_cast<long long>(v)) + "%";
}

TEST(Chart, ValueAxisTicksCarryTheirTextsOrNone) {
  struct Case {
    std::pair<double, double> domain;
    int ticks;
    std::vector<double> expected;
    Labels labels;
  } cases[] = {
      {{80, 100}, 4, {80, 85, 90, 95, 100}, {"80%", "85%", "90%", "95%", "100%"}},
      {{95, 100}, 4, {96, 98, 100}, {"96%", "98%", "100%"}},
      {{95, 100},
       10,
       {95, 95.5, 96, 96.5, 97, 97.5, 98, 98.5, 99, 99.5, 100},
       {"95%", {}, "96%", {}, "97%", {}, "98%", {}, "99%", {}, "100%"}},
  };
  for (const Case& c : cases) {
    // The second argument sets the x axis and the third the y axis; the marks' values 97 and 99
    // lie inside every given domain.
    const ChartContents contents = readBack(
        Chart({LineMark(1, 97), LineMark(2, 99)}, {},
              {.domain = c.domain, .label = percent, .desiredTickCount = c.ticks, .title = "Maximum Capacity"}));
    // A given domain is kept as it is rather than fitted to the data.
    EXPECT_EQ(contents.y.domain, c.domain);
    // From 95 to 100, four ticks asked for give a step of 2 and ticks at 96, 98 and 100; ten give
    // a step of 0.5 and eleven ticks.
    EXPECT_EQ(contents.y.ticks, c.expected) << c.ticks;
    EXPECT_EQ(contents.y.labels, c.labels) << c.ticks;
    EXPECT_EQ(contents.y.title, "Maximum Capacity");
  }
}

TEST(Chart, MarksAreReadBackByKindAndTheDomainFollowsTheData) {
  const ChartContents contents =
      readBack(Chart({LineMark(1, 98), PointMark(1, 98), LineMark(3, 94), PointMark(3, 94), AreaMark(2, 96)}));
  // marksOf keeps only the marks of one kind, in the order they were given.
  EXPECT_EQ(contents.marksOf(ChartMark::Kind::line), (std::vector<ChartMark>{LineMark(1, 98), LineMark(3, 94)}));
  EXPECT_EQ(contents.marksOf(ChartMark::Kind::point).size(), 2u);
  EXPECT_EQ(contents.marksOf(ChartMark::Kind::area).size(), 1u);
  // With no domain given, each axis spans the smallest to the largest value over all marks of any
  // kind: x from 1 to 3, y from 94 to 98.
  EXPECT_EQ(contents.x.domain, (std::pair{1.0, 3.0}));
  EXPECT_EQ(contents.y.domain, (std::pair{94.0, 98.0}));
  EXPECT_EQ(contents.y.labels.front(), "94") << "a value as it is without a label function";
}

TEST(Chart, DatesByDayTickOnDayStartsInTheirCalendarAndLocale) {
  const Calendar seoul = *Calendar::make("gregorian", "Asia/Seoul");
  const double march5 = *seoul.date(2024, 3, 5);
  auto day = [&](int n) { return *seoul.addingDays(march5, n); };
  const ChartContents fortnight = readBack(
      Chart({LineMark(day(0), 90), LineMark(day(13), 88)}, {.title = "Date", .dates = ChartDates{seoul, "en_US"}}));
  ASSERT_FALSE(fortnight.x.ticks.empty());
  EXPECT_EQ(fortnight.x.ticks.front(), march5);
  for (const double tick : fortnight.x.ticks) EXPECT_EQ(seoul.startOfDay(tick), tick) << "a day's start in Seoul";
  // Fourteen days from March 5, ticked every third day, give March 5, 8, 11, 14 and 17.
  EXPECT_EQ(fortnight.x.ticks.size(), 5u) << "every third day of fourteen";
  EXPECT_EQ(fortnight.x.labels.front(), "Mar 5");
  EXPECT_EQ(fortnight.x.labels.back(), "Mar 17");
  EXPECT_EQ(fortnight.x.title, "Date");

  const ChartContents korean =
      readBack(Chart({LineMark(day(0), 90), LineMark(day(40), 80)}, {.dates = ChartDates{seoul, "ko_KR"}}));
  // The Korean locale gives its own day format for the same calendar.
  EXPECT_EQ(korean.x.labels.front(), "3월 5일");
  // A span of 41 days still keeps to five ticks or fewer.
  EXPECT_LE(korean.x.ticks.size(), 5u);

  // One day alone spans a day either side of it.
  const ChartContents single = readBack(Chart({PointMark(day(1), 90)}, {.dates = ChartDates{seoul, "en_US"}}));
  // A lone date on March 6 widens by 86400 to either side, so ticks fall on March 5, 6 and 7.
  EXPECT_EQ(single.x.domain, (std::pair{day(1) - 86400, day(1) + 86400}));
  EXPECT_EQ(single.x.labels, (Labels{"Mar 5", "Mar 6", "Mar 7"}));
}

TEST(Chart, RendersWithTicksThatHaveNoText) {
  ViewHost host({300, 160}, [] {
    return Chart({LineMark(1, 96), LineMark(2, 99), PointMark(2, 99)}, {},
                 {.domain = std::pair{95.0, 100.0}, .label = percent, .desiredTickCount = 10});
  });
  // png() must still give an image when some ticks have no text.
  EXPECT_TRUE(host.render(2).png());
}

}  // namespace
}  // namespace platform::views
