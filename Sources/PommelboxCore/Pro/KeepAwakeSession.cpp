/*
 * Gives the keep-awake modes their raw names and durations, and derives a session's remaining time
 * and expiry from its mode and start time. remaining uses duration, isExpired uses remaining, and
 * formatRemaining turns a second count into m:ss or h:mm:ss text.
 */
#include "PommelboxCore/Pro/KeepAwakeSession.h"

#include <algorithm>
#include <cmath>

namespace pommelbox {

namespace {

// Pads to two digits: 5 gives "05"; callers pass 0 to 59.
std::string twoDigits(std::int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

std::string_view toRaw(KeepAwakeMode mode) {
  constexpr std::array<std::string_view, 4> raw{"off", "thirtyMinutes", "oneHour", "forever"};
  return raw[static_cast<std::size_t>(mode)];
}

template <>
std::optional<KeepAwakeMode> fromRaw<KeepAwakeMode>(std::string_view raw) {
  return fromRawAmong(allKeepAwakeModes, raw);
}

std::optional<double> duration(KeepAwakeMode mode) {
  switch (mode) {
    case KeepAwakeMode::thirtyMinutes: return 1800.0;
    case KeepAwakeMode::oneHour: return 3600.0;
    case KeepAwakeMode::off:
    case KeepAwakeMode::forever: return std::nullopt;
  }
  // Reached only for a value outside the enumerators.
  return std::nullopt;
}

std::optional<double> KeepAwakeSession::remaining(double now) const {
  const std::optional<double> total = duration(mode);
  if (!total) return std::nullopt;
  const double elapsed = now - startedAt;
  // A time before the start reports the full duration, never more.
  if (elapsed < 0) return *total;
  // Example: thirty minutes started at 100 leaves 1800 − 400 = 1400 at time 500, and 0 from 1900
  // on.
  return std::max(0.0, *total - elapsed);
}

bool KeepAwakeSession::isExpired(double now) const {
  // Before the start the whole duration is left, which is never 0.
  const std::optional<double> left = remaining(now);
  return left && *left <= 0;
}

std::string KeepAwakeSession::formatRemaining(double seconds) {
  constexpr double largestExact = 9007199254740992.0;  // 2^53
  // NaN and values from 2^53 up, infinity included, show the placeholder, which keeps the cast to
  // int64 in range.
  if (std::isnan(seconds) || seconds >= largestExact) return "--:--";
  // Rounds up and treats negatives as 0: 59.2 shows "1:00" and 3600 shows "1:00:00".
  const auto n = static_cast<std::int64_t>(std::ceil(std::max(0.0, seconds)));
  const std::int64_t h = n / 3600, m = n % 3600 / 60, s = n % 60;
  // Under an hour the minutes are unpadded: 125 gives "2:05".
  if (n < 3600) return std::to_string(m) + ":" + twoDigits(s);
  return std::to_string(h) + ":" + twoDigits(m) + ":" + twoDigits(s);
}

}  // namespace pommelbox
