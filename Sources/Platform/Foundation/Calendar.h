#pragma once
// Calendars with time zones, over ICU. Points in time are seconds since
// 1970-01-01T00:00:00Z (as wallClockNow() gives them). A Calendar is an
// immutable value; every operation works on its own copy of the underlying
// calendar, so one Calendar may be shared between threads.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Calendar {
 public:
  // The fields of a point in time, in this calendar and its time zone. `year`
  // is the calendar's own year number within its era (2567 in the Buddhist
  // calendar for the Gregorian 2024).
  struct Components {
    int era = 0;
    int year = 0;
    int month = 0;  // 1-based
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool operator==(const Components&) const = default;
  };

  // `identifier` is a CLDR calendar name ("gregorian", "buddhist", "japanese",
  // "islamic", ...); `timeZone` an IANA zone name ("UTC", "Asia/Seoul").
  // None when either is unknown.
  static std::optional<Calendar> make(std::string_view identifier, std::string_view timeZone);
  // The Gregorian calendar in the given zone; UTC when the zone is unknown.
  static Calendar gregorian(std::string_view timeZone = "UTC");
  // The user's calendar: the default locale's calendar in the default zone.
  static Calendar current();

  const std::string& identifier() const;
  const std::string& timeZone() const;

  std::optional<Components> components(double date) const;
  // The first instant of the given day (midnight, or the first wall-clock
  // time that exists when midnight was skipped). Out-of-range months and days
  // roll over as the calendar rolls them; none when the calendar cannot
  // represent the result (beyond about three million years either way).
  std::optional<double> date(int year, int month, int day) const;
  std::optional<double> startOfDay(double date) const;
  std::optional<double> startOfHour(double date) const;
  std::optional<double> addingHours(double date, int hours) const;
  std::optional<double> addingDays(double date, int days) const;
  // The whole days from `from` to `to` (negative when `to` is earlier),
  // counted in this calendar's days, so that a day of 23 or 25 hours still
  // counts one; none when either date cannot be represented.
  std::optional<int> wholeDaysBetween(double from, double to) const;

 private:
  struct Impl;
  explicit Calendar(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<const Impl> impl_;
};

}  // namespace platform
