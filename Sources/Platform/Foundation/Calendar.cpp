#include "Platform/Foundation/Calendar.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cmath>

namespace platform {

struct Calendar::Impl {
  std::unique_ptr<icu::Calendar> prototype;
  std::string identifier;
  std::string timeZone;

  // ICU calendars carry mutable field state, so each operation gets a clone.
  // Where clocks go back over midnight the wall time 00:00 happens twice and
  // the day begins at the first one; ICU would take the second.
  std::unique_ptr<icu::Calendar> fresh() const {
    std::unique_ptr<icu::Calendar> calendar(prototype->clone());
    calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    return calendar;
  }
};

namespace {

std::unique_ptr<icu::TimeZone> knownZone(std::string_view name) {
  const icu::UnicodeString id =
      icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(id));
  if (!zone) return nullptr;
  icu::UnicodeString got;
  zone->getID(got);
  if (got == icu::UnicodeString("Etc/Unknown")) return nullptr;
  return zone;
}

std::string utf8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

bool representable(double seconds) { return std::isfinite(seconds) && std::fabs(seconds) < 1e14; }

// Well below ICU's own limit, and above the 3.1 million years `representable` spans.
constexpr double kLargestYear = 4'000'000;

}  // namespace

std::optional<Calendar> Calendar::make(std::string_view identifier, std::string_view timeZone) {
  auto zone = knownZone(timeZone);
  if (!zone || identifier.empty() || identifier.find_first_of("@;=") != std::string_view::npos) return std::nullopt;
  const std::string localeId = "en@calendar=" + std::string(identifier);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> calendar(
      icu::Calendar::createInstance(zone.release(), icu::Locale(localeId.c_str()), status));
  if (U_FAILURE(status) || !calendar) return std::nullopt;
  // An unknown calendar name silently falls back to Gregorian in ICU.
  if (std::string_view(calendar->getType()) != identifier) return std::nullopt;
  auto impl = std::make_shared<Impl>();
  impl->prototype = std::move(calendar);
  impl->identifier = std::string(identifier);
  impl->timeZone = std::string(timeZone);
  return Calendar(std::move(impl));
}

Calendar Calendar::gregorian(std::string_view timeZone) {
  if (auto c = make("gregorian", timeZone)) return *c;
  return *make("gregorian", "UTC");
}

Calendar Calendar::current() {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(status));
  if (U_FAILURE(status) || !calendar) return gregorian();
  icu::UnicodeString zoneId;
  calendar->getTimeZone().getID(zoneId);
  auto impl = std::make_shared<Impl>();
  impl->identifier = calendar->getType();
  impl->timeZone = utf8(zoneId);
  impl->prototype = std::move(calendar);
  return Calendar(std::move(impl));
}

const std::string& Calendar::identifier() const { return impl_->identifier; }
const std::string& Calendar::timeZone() const { return impl_->timeZone; }

std::optional<Calendar::Components> Calendar::components(double date) const {
  if (!representable(date)) return std::nullopt;
  auto cal = impl_->fresh();
  UErrorCode status = U_ZERO_ERROR;
  cal->setTime(date * 1000.0, status);
  Components c;
  c.era = cal->get(UCAL_ERA, status);
  c.year = cal->get(UCAL_YEAR, status);
  c.month = cal->get(UCAL_MONTH, status) + 1;
  c.day = cal->get(UCAL_DATE, status);
  c.hour = cal->get(UCAL_HOUR_OF_DAY, status);
  c.minute = cal->get(UCAL_MINUTE, status);
  c.second = cal->get(UCAL_SECOND, status);
  if (U_FAILURE(status)) return std::nullopt;
  return c;
}

std::optional<double> Calendar::date(int year, int month, int day) const {
  // ICU's field arithmetic wraps silently past about 5.8 million years and
  // then answers a date of another era. Months and days that roll over count
  // too: a year has at least twelve months and three hundred days in every
  // calendar we offer.
  const double years = std::fabs(double(year)) + std::fabs(double(month)) / 12 + std::fabs(double(day)) / 300;
  if (years > kLargestYear) return std::nullopt;
  auto cal = impl_->fresh();
  UErrorCode status = U_ZERO_ERROR;
  // Keep the era of the present, as a date built from bare year, month and
  // day components does.
  cal->setTime(icu::Calendar::getNow(), status);
  const int32_t era = cal->get(UCAL_ERA, status);
  cal->clear();
  cal->set(UCAL_ERA, era);
  cal->set(UCAL_YEAR, year);
  cal->set(UCAL_MONTH, month - 1);
  cal->set(UCAL_DATE, day);
  const UDate ms = cal->getTime(status);
  if (U_FAILURE(status) || !representable(ms / 1000.0)) return std::nullopt;
  return ms / 1000.0;
}

std::optional<double> Calendar::startOfDay(double date) const {
  if (!representable(date)) return std::nullopt;
  auto cal = impl_->fresh();
  UErrorCode status = U_ZERO_ERROR;
  cal->setTime(date * 1000.0, status);
  cal->set(UCAL_HOUR_OF_DAY, 0);
  cal->set(UCAL_MINUTE, 0);
  cal->set(UCAL_SECOND, 0);
  cal->set(UCAL_MILLISECOND, 0);
  const UDate ms = cal->getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  return ms / 1000.0;
}

std::optional<double> Calendar::startOfHour(double date) const {
  if (!representable(date)) return std::nullopt;
  auto cal = impl_->fresh();
  UErrorCode status = U_ZERO_ERROR;
  const double ms = std::floor(date * 1000.0);
  cal->setTime(ms, status);
  // Counting back from the instant itself keeps us inside the hour that
  // contains it, also in the hour that repeats when clocks go back.
  const int32_t into =
      cal->get(UCAL_MINUTE, status) * 60000 + cal->get(UCAL_SECOND, status) * 1000 + cal->get(UCAL_MILLISECOND, status);
  if (U_FAILURE(status)) return std::nullopt;
  return (ms - into) / 1000.0;
}

std::optional<double> Calendar::addingHours(double date, int hours) const {
  if (!representable(date)) return std::nullopt;
  auto cal = impl_->fresh();
  UErrorCode status = U_ZERO_ERROR;
  cal->setTime(date * 1000.0, status);
  cal->add(UCAL_HOUR, hours, status);
  const UDate ms = cal->getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  return ms / 1000.0;
}

std::optional<double> Calendar::addingDays(double date, int days) const {
  if (!representable(date)) return std::nullopt;
  auto cal = impl_->fresh();
  UErrorCode status = U_ZERO_ERROR;
  cal->setTime(date * 1000.0, status);
  cal->add(UCAL_DATE, days, status);
  const UDate ms = cal->getTime(status);
  if (U_FAILURE(status) || !representable(ms / 1000.0)) return std::nullopt;
  return ms / 1000.0;
}

std::optional<int> Calendar::wholeDaysBetween(double from, double to) const {
  if (!representable(from) || !representable(to)) return std::nullopt;
  auto cal = impl_->fresh();
  UErrorCode status = U_ZERO_ERROR;
  cal->setTime(from * 1000.0, status);
  const int32_t days = cal->fieldDifference(to * 1000.0, UCAL_DATE, status);
  if (U_FAILURE(status)) return std::nullopt;
  return days;
}

}  // namespace platform
