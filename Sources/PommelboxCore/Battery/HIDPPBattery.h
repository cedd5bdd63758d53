#pragma once
// The few HID++ 2.0 messages used to read the battery of a Logitech receiver
// or device: the root feature's lookup and one query of each of two battery
// features. Builds requests and checks and decodes replies; no I/O, no state.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace pommelbox::HIDPPBattery {

// HID++ feature ids.
enum class Feature : std::uint16_t { unified = 0x1004, status = 0x1000 };

// The order in which the exchange tries them.
inline constexpr std::array<Feature, 2> allFeatures{Feature::unified, Feature::status};

std::optional<Feature> featureFromRaw(std::uint16_t raw);

inline constexpr std::uint8_t longReportID = 0x11;
inline constexpr std::size_t longReportLength = 20;
using Report = std::array<std::uint8_t, longReportLength>;

// The root feature's lookup of `feature`.
Report featureQuery(Feature feature, std::uint8_t deviceIndex);
// The battery query of `feature` at the index the lookup returned.
Report batteryQuery(Feature feature, std::uint8_t index, std::uint8_t deviceIndex);

// The feature index out of a lookup reply; none when the reply is not a long
// report from the root feature, or the device lacks the feature (index 0).
std::optional<std::uint8_t> featureIndex(std::span<const std::uint8_t> reply);

struct BatteryState {
  int percent = 0;  // 0...100
  bool charging = false;
  bool operator==(const BatteryState&) const = default;
};

// The battery state out of a reply of the feature at `index`; none when the
// reply is short, not a long report, from another feature, or its level is
// above 100.
std::optional<BatteryState> parseBattery(Feature feature, std::uint8_t index, std::span<const std::uint8_t> reply);

}  // namespace pommelbox::HIDPPBattery
