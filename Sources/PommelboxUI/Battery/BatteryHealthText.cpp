/*
 * Turns a battery health into the health card's label and value rows, each text looked up through
 * L10n.
 */
#include "PommelboxUI/Battery/BatteryHealthText.h"

#include <cstdio>

#include "PommelboxUI/L10n/L10n.h"

namespace pommelbox::BatteryHealthText {

namespace {

using L10n::Key;

std::string condition(BatteryHealth::Condition condition) {
  switch (condition) {
    case BatteryHealth::Condition::normal: return L10n::t(Key::batteryHealthNormal);
    case BatteryHealth::Condition::serviceRecommended: return L10n::t(Key::batteryHealthService);
    // Unknown shares the fallback below with any value outside the enum.
    case BatteryHealth::Condition::unknown: break;
  }
  return L10n::t(Key::batteryHealthUnknown);
}

std::string temperature(double celsius) {
  char digits[64];
  // One decimal, then the degree Celsius sign: 30.46 gives "30.5℃".
  std::snprintf(digits, sizeof digits, "%.1f", celsius);
  return std::string(digits) + "\u2103";
}

}  // namespace

std::vector<Row> rows(const BatteryHealth& health) {
  const std::string unavailable = L10n::t(Key::batteryHealthUnavailable);
  const std::optional<std::int64_t> percent = health.healthPercent();
  // Capacity needs both the current and the design value, as in "4380 / 5103 mAh", and either
  // missing reads unavailable; max capacity prints as a whole percent, 87 as "87%". Only the
  // condition row can warn, and only for serviceRecommended.
  return {
      {L10n::t(Key::batteryHealthCondition), condition(health.condition),
       health.condition == BatteryHealth::Condition::serviceRecommended},
      {L10n::t(Key::batteryHealthMaxCapacity), percent ? std::to_string(*percent) + "%" : unavailable, false},
      {L10n::t(Key::batteryHealthCycles),
       health.cycleCount ? L10n::t(Key::batteryHealthCyclesValue, *health.cycleCount) : unavailable, false},
      {L10n::t(Key::batteryHealthCapacity),
       health.maxCapacity && health.designCapacity
           ? std::to_string(*health.maxCapacity) + " / " + std::to_string(*health.designCapacity) + " mAh"
           : unavailable,
       false},
      {L10n::t(Key::batteryHealthTemperature), health.temperature ? temperature(*health.temperature) : unavailable,
       false},
  };
}

}  // namespace pommelbox::BatteryHealthText
