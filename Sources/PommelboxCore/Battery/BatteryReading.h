#pragma once
// One battery level as the app shows and alerts on it, and the sort of device
// it belongs to.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "PommelboxCore/Text/RawValue.h"

namespace pommelbox {

enum class BatteryDeviceKind : std::uint8_t { mac, keyboard, mouse, trackpad, other };

inline constexpr std::array<BatteryDeviceKind, 5> allBatteryDeviceKinds{
    BatteryDeviceKind::mac, BatteryDeviceKind::keyboard, BatteryDeviceKind::mouse, BatteryDeviceKind::trackpad,
    BatteryDeviceKind::other};

std::string_view toRaw(BatteryDeviceKind kind);
template <>
std::optional<BatteryDeviceKind> fromRaw<BatteryDeviceKind>(std::string_view raw);

// Whether low-battery alerts apply to this kind: to every kind but `other`.
constexpr bool alerts(BatteryDeviceKind kind) { return kind != BatteryDeviceKind::other; }

// The kind a device name suggests; never `mac`. Trackpad words win over
// mouse words, which win over keyboard words.
BatteryDeviceKind guessBatteryDeviceKind(std::string_view name);

class BatteryReading {
 public:
  BatteryReading(std::string id, std::string name, BatteryDeviceKind kind, std::int64_t percent, bool isCharging,
                 std::optional<std::string> detail = std::nullopt)
      : id_(std::move(id)),
        name_(std::move(name)),
        kind_(kind),
        percent_(static_cast<int>(std::clamp<std::int64_t>(percent, 0, 100))),
        isCharging_(isCharging),
        detail_(std::move(detail)) {}

  const std::string& id() const { return id_; }
  const std::string& name() const { return name_; }
  BatteryDeviceKind kind() const { return kind_; }
  int percent() const { return percent_; }  // always within 0...100
  bool isCharging() const { return isCharging_; }
  const std::optional<std::string>& detail() const { return detail_; }

  bool operator==(const BatteryReading&) const = default;

 private:
  std::string id_;
  std::string name_;
  BatteryDeviceKind kind_;
  int percent_;
  bool isCharging_;
  std::optional<std::string> detail_;
};

}  // namespace pommelbox
