#pragma once
// What is plugged into or paired with the Mac, and the reader of the system
// profiler's JSON report that lists it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PommelboxCore/Text/RawValue.h"

namespace pommelbox {

struct ConnectedDevice {
  enum class Bus : std::uint8_t { usb, thunderbolt, bluetooth };

  std::string id;  // "usb:…", "tb:…" or "bt:…"
  std::string name;
  Bus bus = Bus::usb;
  std::optional<std::string> manufacturer;
  std::optional<std::string> speed;            // USB and Thunderbolt
  std::optional<std::int64_t> powerMilliamps;  // USB; above 0 when present
  std::optional<std::string> kind;             // Bluetooth minor type

  bool operator==(const ConnectedDevice&) const = default;
};

inline constexpr std::array<ConnectedDevice::Bus, 3> allBuses{
    ConnectedDevice::Bus::usb, ConnectedDevice::Bus::thunderbolt, ConnectedDevice::Bus::bluetooth};

std::string_view toRaw(ConnectedDevice::Bus bus);
template <>
std::optional<ConnectedDevice::Bus> fromRaw<ConnectedDevice::Bus>(std::string_view raw);

namespace ConnectedDeviceParser {

// USB (both USB reports), Thunderbolt and connected Bluetooth devices, each
// id once, sorted by bus and then by lower-cased name (stable). Input that
// cannot be read gives an empty list; never throws.
std::vector<ConnectedDevice> parse(std::string_view bytes);

}  // namespace ConnectedDeviceParser

}  // namespace pommelbox
