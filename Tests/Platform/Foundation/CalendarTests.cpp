/*
 * Checks the calendar wrapper against fixed instants given in seconds since 1970 UTC. It covers
 * construction from a calendar name and a zone, splitting an instant into fields, and building
 * midnight from fields. It also covers the starts of days and hours and counts of whole days.
 * Cases include whole-hour and half-hour offsets, non-Gregorian year numbering, clock changes that
 * skip or repeat midnight, and inputs that are out of range or not finite, which must give an
 * empty result.
 */
#include <gtest/gtest.h>

#include <array>
#include <limits>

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
  // Unlike make(), gregorian() still builds with an unknown zone and falls back to UTC.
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
  // A single-digit year must come back unchanged after the trip from fields to an instant and
  // back.
  auto date = utc.date(9, 12, 31);
  ASSERT_TRUE(date);
  auto comps = utc.components(*date);
  ASSERT_TRUE(comps);
  EXPECT_EQ(*comps, (Calendar::Components{1, 9, 12, 31, 0, 0, 0}));
}

TEST(Calendar, DateFromComponentsIsMidnightInTheZone) {
  // 1709596800 is kMarch5Noon minus 43200 s, which is UTC midnight. Seoul's midnight comes 9 h
  // earlier.
  EXPECT_EQ(Calendar::gregorian("UTC").date(2024, 3, 5), 1709596800.0);
  EXPECT_EQ(Calendar::gregorian("Asia/Seoul").date(2024, 3, 5), 1709596800.0 - 9 * 3600);
  // Months roll over as the calendar rolls them.
  EXPECT_EQ(Calendar::gregorian("UTC").date(2023, 15, 5), 1709596800.0);
  auto buddhist = Calendar::make("buddhist", "UTC");
  // Buddhist 2567 is Gregorian 2024, so this is the same UTC midnight.
  EXPECT_EQ(buddhist->date(2567, 3, 5), 1709596800.0);
  // Past the calendar's range there is no date, rather than one of another era.
  const int most = std::numeric_limits<int>::max();
  for (auto [year, month, day] : {std::array{20666666, -366660, -304}, std::array{most, most, most},
                                  std::array{2024, most, 1}, std::array{2024, 1, -most}, std::array{5000000, 1, 1}}) {
    // Each triple overflows or leaves the supported range, and every one must give nullopt.
    EXPECT_EQ(Calendar::gregorian("UTC").date(year, month, day), std::nullopt) << year << " " << month << " " << day;
  }
}

TEST(Calendar, StartOfDayAndHour) {
  const Calendar utc = Calendar::gregorian("UTC");
  // A quarter second past noon is still the same day, so the start is kMarch5Noon minus 43200 s.
  EXPECT_EQ(utc.startOfDay(kMarch5Noon + 0.25), 1709596800.0);
  EXPECT_EQ(utc.startOfHour(kMarch5Noon), kMarch5Noon);
  // 3599.9 s past the hour is still inside that hour, so it rounds down to kMarch5Noon.
  EXPECT_EQ(utc.startOfHour(kMarch5Noon + 3599.9), kMarch5Noon);
  // India runs on a half-hour offset: its hours start at :30 UTC.
  EXPECT_EQ(Calendar::gregorian("Asia/Kolkata").startOfHour(kMarch5Noon), kMarch5Noon - 1800);
  EXPECT_EQ(utc.addingHours(kMarch5Noon, 1), kMarch5Noon + 3600);
  // An instant that is not finite gives an empty result rather than a number.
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

TEST(Calendar, StartOfDayWhenMidnightRepeats) {
  // Havana set its clocks back from 01:00 to 00:00 on 2023-11-05, so that
  // day's 00:00 came twice; the day starts at the first.
  auto cal = Calendar::make("gregorian", "America/Havana");
  ASSERT_TRUE(cal);
  const double firstMidnight = 1699156800.0;  // 04:00Z, 00:00 at -04:00
  EXPECT_EQ(cal->startOfDay(firstMidnight + 12 * 3600), firstMidnight);
  EXPECT_EQ(cal->startOfDay(firstMidnight + 1800), firstMidnight);  // 00:30 the first time round
  EXPECT_EQ(cal->date(2023, 11, 5), firstMidnight);
}

TEST(Calendar, WholeDaysAreCalendarDaysAlsoAcrossAClockChange) {
  const Calendar utc = Calendar::gregorian("UTC");
  const double march5 = *utc.date(2024, 3, 5);
  struct Case {
    double from, to;
    int days;
  } cases[] = {
      {march5, march5, 0},
      {march5, march5 + 86399, 0},  // not yet a whole day
      {march5, march5 + 86400, 1},
      {march5, *utc.date(2024, 4, 4), 30},
      {*utc.date(2024, 4, 4), march5, -30},
      {*utc.date(2023, 3, 5), march5, 366},  // over a leap day
  };
  // Only complete days count, so 86399 s gives 0 and 86400 s gives 1. The year-long span gives 366
  // because it includes a leap day, and swapping the ends flips the sign.
  for (const Case& c : cases) EXPECT_EQ(utc.wholeDaysBetween(c.from, c.to), c.days) << c.from << " → " << c.to;

  // New York's 2024-03-10 has 23 hours: midnight to midnight is still a day.
  const auto newYork = Calendar::make("gregorian", "America/New_York");
  ASSERT_TRUE(newYork);
  const double tenth = *newYork->date(2024, 3, 10), eleventh = *newYork->date(2024, 3, 11);
  EXPECT_EQ(eleventh - tenth, 23 * 3600);
  // The count goes by calendar day. Dividing 23 h by 86400 s would give 0 here.
  EXPECT_EQ(newYork->wholeDaysBetween(tenth, eleventh), 1);
  EXPECT_EQ(newYork->addingDays(tenth, 1), eleventh);

  // A bound or start that is not finite gives an empty count or date.
  EXPECT_FALSE(utc.wholeDaysBetween(march5, std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(utc.addingDays(std::numeric_limits<double>::quiet_NaN(), 1));
}
