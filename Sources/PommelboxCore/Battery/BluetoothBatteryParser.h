#pragma once
// Battery levels of connected Bluetooth accessories, read from the system
// profiler's Bluetooth report (JSON).

#include <optional>
#include <string_view>
#include <vector>

#include "PommelboxCore/Battery/BatteryReading.h"

namespace pommelbox::BluetoothBatteryParser {

// Readings sorted by name (stable). Input of any other shape gives fewer
// readings or none; never throws.
std::vector<BatteryReading> parse(std::string_view bytes);

// The kind a "device_minorType" value names: keyboard, mouse or trackpad in
// any case; none for anything else.
std::optional<BatteryDeviceKind> kind(const std::optional<std::string_view>& minorType);

}  // namespace pommelbox::BluetoothBatteryParser
