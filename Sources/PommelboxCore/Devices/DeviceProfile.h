#pragma once
// Device profiles: input settings tied to a particular keyboard or mouse,
// in force while it is connected, and the planner that decides what to
// apply from the connected devices, the profiles and the user's own settings.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/Uuid.h"
#include "PommelboxCore/Pro/ScrollDirection.h"
#include "PommelboxCore/Text/RawValue.h"

namespace platform::json {
class ObjectReader;
}  // namespace platform::json

namespace pommelbox {

class InputDeviceIdentity {
 public:
  enum class Kind : std::uint8_t { keyboard, mouse };

  // An empty serial is stored as absent.
  InputDeviceIdentity(std::int64_t vendorID, std::int64_t productID, std::optional<std::string> serial,
                      std::string name, Kind kind);
  // The identity exactly as a file stored it: an empty serial stays empty.
  static InputDeviceIdentity stored(std::int64_t vendorID, std::int64_t productID, std::optional<std::string> serial,
                                    std::string name, Kind kind);

  std::int64_t vendorID() const { return vendorID_; }
  std::int64_t productID() const { return productID_; }
  const std::optional<std::string>& serial() const { return serial_; }
  const std::string& name() const { return name_; }
  Kind kind() const { return kind_; }

  // Same vendor and product, and the same serial when both have one. Names
  // and kinds are not compared.
  bool matches(const InputDeviceIdentity& other) const;

  bool operator==(const InputDeviceIdentity&) const = default;

 private:
  InputDeviceIdentity() = default;
  std::int64_t vendorID_ = 0;
  std::int64_t productID_ = 0;
  std::optional<std::string> serial_;
  std::string name_;
  Kind kind_ = Kind::keyboard;
};

std::string_view toRaw(InputDeviceIdentity::Kind kind);
template <>
std::optional<InputDeviceIdentity::Kind> fromRaw<InputDeviceIdentity::Kind>(std::string_view raw);

struct DeviceSettings {
  bool functionKeys = false;
  bool windowsKeys = false;
  ScrollDirection scrollMouse = ScrollDirection::system;
  ScrollDirection scrollTrackpad = ScrollDirection::system;
  bool operator==(const DeviceSettings&) const = default;
};

struct DeviceProfile {
  platform::Uuid id;
  InputDeviceIdentity device;
  std::optional<bool> functionKeys;
  std::optional<bool> windowsKeys;
  std::optional<ScrollDirection> scrollMouse;
  std::optional<ScrollDirection> scrollTrackpad;

  // A profile that sets nothing is never active.
  bool changesSomething() const { return functionKeys || windowsKeys || scrollMouse || scrollTrackpad; }
  bool operator==(const DeviceProfile&) const = default;
};

// JSON forms. Decoding throws platform::json::DecodeError for a missing
// required key, a wrong type, an unknown kind or direction, or a bad
// identifier.
void to_json(platform::json::Value& j, const InputDeviceIdentity& identity);
InputDeviceIdentity inputDeviceIdentityFromJSON(const platform::json::ObjectReader& reader);
void to_json(platform::json::Value& j, const DeviceSettings& settings);
DeviceSettings deviceSettingsFromJSON(const platform::json::ObjectReader& reader);
void to_json(platform::json::Value& j, const DeviceProfile& profile);
DeviceProfile deviceProfileFromJSON(const platform::json::ObjectReader& reader);

namespace DeviceProfilePlanner {

struct Outcome {
  std::optional<DeviceSettings> target;    // apply now; none: change nothing
  std::optional<DeviceSettings> baseline;  // the user's own settings to remember
  std::vector<DeviceProfile> active;       // in profile-list order
  bool operator==(const Outcome&) const = default;
};

std::vector<DeviceProfile> active(const std::vector<DeviceProfile>& profiles,
                                  const std::vector<InputDeviceIdentity>& connected);
Outcome resolve(const std::vector<InputDeviceIdentity>& connected, const std::vector<DeviceProfile>& profiles,
                const DeviceSettings& current, const std::optional<DeviceSettings>& baseline);

}  // namespace DeviceProfilePlanner

}  // namespace pommelbox
