#pragma once
// The rows of the Battery pane's health card, made from a battery health:
// condition, maximum capacity, cycle count, capacity in mAh and temperature,
// always these five in this order. A value the health lacks reads
// "batteryHealthUnavailable"; only a battery the system wants serviced
// warns. Texts are looked up in the current language at every call.

#include <string>
#include <vector>

#include "PommelboxCore/Battery/BatteryHealth.h"

namespace pommelbox::BatteryHealthText {

struct Row {
  std::string label;
  std::string value;
  bool warns = false;  // shown in red
  bool operator==(const Row&) const = default;
};

std::vector<Row> rows(const BatteryHealth& health);

}  // namespace pommelbox::BatteryHealthText
