#pragma once
// When the user is told about a battery: a low-battery alert once per device
// until it re-arms, and one charge-limit alert per charging period of the
// Mac's own battery. The state lives with the caller.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "PommelboxCore/Battery/BatteryReading.h"

namespace pommelbox {

namespace BatteryAlertPolicy {

// A device re-arms once it charges or climbs to threshold + this margin.
inline constexpr int rearmMargin = 3;

struct Result {
  std::vector<BatteryReading> alerts;  // in input order
  std::set<std::string> alerted;
};

Result evaluate(const std::vector<BatteryReading>& readings, int threshold, std::set<std::string> alerted);

}  // namespace BatteryAlertPolicy

namespace ChargeAlertPolicy {

inline constexpr int defaultLimit = 80;
inline constexpr int limitLower = 50;
inline constexpr int limitUpper = 100;

struct Result {
  bool alert = false;
  bool alerted = false;
  bool operator==(const Result&) const = default;
};

Result evaluate(const std::optional<BatteryReading>& mac, int limit, bool alerted);

}  // namespace ChargeAlertPolicy

}  // namespace pommelbox
