#pragma once
// The timer model of keep-awake: the modes the user can choose, a running
// session with the wall-clock date it began, the time left and its clock
// text. The tool features hold the power assertions and check expiry once
// a second; nothing here has a side effect.
//
// Dates are wall-clock seconds since 1970, so a session ends at the time the
// user saw announced even across sleep; a clock set back before the start
// gives the full duration rather than more.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "PommelboxCore/Text/RawValue.h"

namespace pommelbox {

enum class KeepAwakeMode : std::uint8_t { off, thirtyMinutes, oneHour, forever };

inline constexpr std::array<KeepAwakeMode, 4> allKeepAwakeModes{KeepAwakeMode::off, KeepAwakeMode::thirtyMinutes,
                                                                KeepAwakeMode::oneHour, KeepAwakeMode::forever};

std::string_view toRaw(KeepAwakeMode mode);
template <>
std::optional<KeepAwakeMode> fromRaw<KeepAwakeMode>(std::string_view raw);

// Seconds; none for a mode that never expires (off, forever).
std::optional<double> duration(KeepAwakeMode mode);

struct KeepAwakeSession {
  KeepAwakeMode mode = KeepAwakeMode::off;
  double startedAt = 0;  // seconds since 1970

  // Seconds left at `now`, never below 0; the full duration while `now` lies
  // before the start. None for a mode without duration.
  std::optional<double> remaining(double now) const;
  // True from the moment the whole duration has passed; never for a mode
  // without duration or while `now` lies before the start.
  bool isExpired(double now) const;

  // "m:ss" under an hour, "h:mm:ss" from an hour on, of the seconds rounded
  // up (1799.2 gives "30:00"). Any negative value, minus infinity too,
  // reads as 0 ("0:00"); NaN, infinity and values too large to count
  // exactly (2^53 and above) give "--:--".
  static std::string formatRemaining(double seconds);

  bool operator==(const KeepAwakeSession&) const = default;
};

}  // namespace pommelbox
