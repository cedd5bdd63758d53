#include <gtest/gtest.h>

#include "Platform/Foundation/Calendar.h"

using platform::Calendar;

namespace {
// 2024-03-05T12:00:00Z
constexpr double kMarch5Noon = 1709640000.0;
}  // namespace

TEST(Calendar, MakeRejectsUnknownNamesAndZones) {
  EXPECT_TRUE(Calendar::make("gregorian", "UTC"));
  EXPECT_TRUE(Calendar::make("buddhist", "Asia/Bangkok"));
  EXPECT_FALSE(Calendar::make("gregorian", "Mars/Olympus"));
  EXPECT_FALSE(Calendar::make("nonsense", "UTC"));
  EXPECT_FALSE(Calendar::make("gregorian@x=y", "UTC"));
  EXPECT_FALSE(Calendar::make("", "UTC"));
  EXPECT_EQ(Calendar::gregorian("Mars/Olympus").timeZone(), "UTC");
}

TEST(Calendar, ComponentsInZonesAndCalendars) {
  struct Case {
    const char* calendar;
    const char* zone;
    double date;
    int year, month, day, hour;
  };
  const Case cases[] = {
      {"gregorian", "UTC", kMarch5Noon, 2024, 3, 5, 12},
      {"gregorian", "Asia/Seoul", kMarch5Noon + 13 * 3600, 2024, 3, 6, 10},
      {"gregorian", "America/Los_Angeles", kMarch5Noon - 13 * 3600, 2024, 3, 4, 15},
      {"buddhist", "UTC", kMarch5Noon, 2567, 3, 5, 12},
      {"japanese", "Asia/Tokyo", kMarch5Noon, 6, 3, 5, 21},  // Reiwa 6
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.calendar) + " " + c.zone);
    auto cal = Calendar::make(c.calendar, c.zone);
    ASSERT_TRUE(cal);
    auto comps = cal->components(c.date);
    ASSERT_TRUE(comps);
    EXPECT_EQ(comps->year, c.year);
    EXPECT_EQ(comps->month, c.month);
    EXPECT_EQ(comps->day, c.day);
    EXPECT_EQ(comps->hour, c.hour);
  }
}

TEST(Calendar, EarlyYearsRoundTrip) {
  const Calendar utc = Calendar::gregorian("UTC");
  auto date = utc.date(9, 12, 31);
  ASSERT_TRUE(date);
  auto comps = utc.components(*date);
  ASSERT_TRUE(comps);
  EXPECT_EQ(*comps, (Calendar::Components{1, 9, 12, 31, 0, 0, 0}));
}

TEST(Calendar, DateFromComponentsIsMidnightInTheZone) {
  EXPECT_EQ(Calendar::gregorian("UTC").date(2024, 3, 5), 1709596800.0);
  EXPECT_EQ(Calendar::gregorian("Asia/Seoul").date(2024, 3, 5), 1709596800.0 - 9 * 3600);
  // Months roll over as the calendar rolls them.
  EXPECT_EQ(Calendar::gregorian("UTC").date(2023, 15, 5), 1709596800.0);
  auto buddhist = Calendar::make("buddhist", "UTC");
  EXPECT_EQ(buddhist->date(2567, 3, 5), 1709596800.0);
}

TEST(Calendar, StartOfDayAndHour) {
  const Calendar utc = Calendar::gregorian("UTC");
  EXPECT_EQ(utc.startOfDay(kMarch5Noon + 0.25), 1709596800.0);
  EXPECT_EQ(utc.startOfHour(kMarch5Noon), kMarch5Noon);
  EXPECT_EQ(utc.startOfHour(kMarch5Noon + 3599.9), kMarch5Noon);
  // India runs on a half-hour offset: its hours start at :30 UTC.
  EXPECT_EQ(Calendar::gregorian("Asia/Kolkata").startOfHour(kMarch5Noon), kMarch5Noon - 1800);
  EXPECT_EQ(utc.addingHours(kMarch5Noon, 1), kMarch5Noon + 3600);
  EXPECT_FALSE(utc.startOfHour(std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(utc.components(std::numeric_limits<double>::quiet_NaN()));
}

TEST(Calendar, StartOfDayWhenMidnightIsSkipped) {
  // São Paulo moved its clocks from 00:00 to 01:00 on 2018-11-04.
  auto cal = Calendar::make("gregorian", "America/Sao_Paulo");
  ASSERT_TRUE(cal);
  const double noon = 1541343600.0;  // 2018-11-04T15:00:00Z = 12:00 local (-03:00)
  auto start = cal->startOfDay(noon);
  ASSERT_TRUE(start);
  EXPECT_EQ(*start, 1541300400.0);  // 03:00Z, 01:00 local
}
