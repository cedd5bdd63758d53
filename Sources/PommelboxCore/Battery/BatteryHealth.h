#pragma once
// Wear of the Mac's own battery, built from the battery service's registry
// properties and the internal battery's power-source description.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "Platform/Foundation/PropertyList.h"
#include "PommelboxCore/Text/RawValue.h"

namespace pommelbox {

struct BatteryHealth {
  enum class Condition : std::uint8_t { normal, serviceRecommended, unknown };

  std::optional<std::int64_t> cycleCount;
  std::optional<std::int64_t> designCapacity;  // mAh
  std::optional<std::int64_t> maxCapacity;     // mAh, present full charge
  Condition condition = Condition::unknown;
  std::optional<double> temperature;  // degrees Celsius

  // Present capacity as a percentage of the design capacity, rounded half
  // away from zero and capped at 100; none without both capacities.
  std::optional<std::int64_t> healthPercent() const;

  bool operator==(const BatteryHealth&) const = default;
};

inline constexpr std::array<BatteryHealth::Condition, 3> allBatteryHealthConditions{
    BatteryHealth::Condition::normal, BatteryHealth::Condition::serviceRecommended, BatteryHealth::Condition::unknown};

std::string_view toRaw(BatteryHealth::Condition condition);
template <>
std::optional<BatteryHealth::Condition> fromRaw<BatteryHealth::Condition>(std::string_view raw);

namespace BatteryHealthParser {

// None when the registry dictionary is empty or says no battery is
// installed; otherwise a health with whatever could be read. Never throws.
std::optional<BatteryHealth> parse(const platform::PlistValue::Dictionary& registry,
                                   const std::optional<platform::PlistValue::Dictionary>& powerSource);

}  // namespace BatteryHealthParser

}  // namespace pommelbox
