#include "PommelboxCore/Devices/DeviceProfile.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace pommelbox {

using json = nlohmann::json;

namespace {

[[noreturn]] void invalid(const json& j, const std::string& what) { throw json::other_error::create(501, what, &j); }

template <class T>
T rawMember(const json& j, const char* key) {
  const auto raw = j.at(key).get<std::string>();
  const auto value = fromRaw<T>(raw);
  if (!value) invalid(j, std::string(key) + ": unknown value \"" + raw + "\"");
  return *value;
}

// Present and not null: the value; missing or null: none.
template <class T, class Read>
std::optional<T> optionalMember(const json& j, const char* key, Read read) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return std::nullopt;
  return read(*it);
}

std::int64_t integerMember(const json& j, const char* key) {
  const json& v = j.at(key);
  if (!v.is_number_integer()) invalid(j, std::string(key) + " is not an integer");
  if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
    invalid(j, std::string(key) + " is out of range");
  return v.get<std::int64_t>();
}

std::optional<ScrollDirection> direction(const json& j, const char* key) {
  return optionalMember<ScrollDirection>(j, key, [&](const json&) { return rawMember<ScrollDirection>(j, key); });
}

}  // namespace

InputDeviceIdentity::InputDeviceIdentity(std::int64_t vendorID, std::int64_t productID,
                                         std::optional<std::string> serial, std::string name, Kind kind)
    : vendorID_(vendorID),
      productID_(productID),
      serial_(serial && serial->empty() ? std::nullopt : std::move(serial)),
      name_(std::move(name)),
      kind_(kind) {}

InputDeviceIdentity InputDeviceIdentity::stored(std::int64_t vendorID, std::int64_t productID,
                                                std::optional<std::string> serial, std::string name, Kind kind) {
  InputDeviceIdentity identity;
  identity.vendorID_ = vendorID;
  identity.productID_ = productID;
  identity.serial_ = std::move(serial);
  identity.name_ = std::move(name);
  identity.kind_ = kind;
  return identity;
}

bool InputDeviceIdentity::matches(const InputDeviceIdentity& other) const {
  if (vendorID_ != other.vendorID_ || productID_ != other.productID_) return false;
  return !serial_ || !other.serial_ || *serial_ == *other.serial_;
}

std::string_view toRaw(InputDeviceIdentity::Kind kind) {
  return kind == InputDeviceIdentity::Kind::keyboard ? "keyboard" : "mouse";
}

template <>
std::optional<InputDeviceIdentity::Kind> fromRaw<InputDeviceIdentity::Kind>(std::string_view raw) {
  if (raw == "keyboard") return InputDeviceIdentity::Kind::keyboard;
  if (raw == "mouse") return InputDeviceIdentity::Kind::mouse;
  return std::nullopt;
}

void to_json(json& j, const InputDeviceIdentity& identity) {
  j = json{{"vendorID", identity.vendorID()},
           {"productID", identity.productID()},
           {"name", identity.name()},
           {"kind", std::string(toRaw(identity.kind()))}};
  if (identity.serial()) j["serial"] = *identity.serial();
}

InputDeviceIdentity inputDeviceIdentityFromJSON(const json& j) {
  if (!j.is_object()) invalid(j, "device is not an object");
  return InputDeviceIdentity::stored(
      integerMember(j, "vendorID"), integerMember(j, "productID"),
      optionalMember<std::string>(j, "serial", [](const json& v) { return v.get<std::string>(); }),
      j.at("name").get<std::string>(), rawMember<InputDeviceIdentity::Kind>(j, "kind"));
}

void to_json(json& j, const DeviceSettings& settings) {
  j = json{{"functionKeys", settings.functionKeys},
           {"windowsKeys", settings.windowsKeys},
           {"scrollMouse", std::string(toRaw(settings.scrollMouse))},
           {"scrollTrackpad", std::string(toRaw(settings.scrollTrackpad))}};
}

void from_json(const json& j, DeviceSettings& settings) {
  settings.functionKeys = j.at("functionKeys").get<bool>();
  settings.windowsKeys = j.at("windowsKeys").get<bool>();
  settings.scrollMouse = rawMember<ScrollDirection>(j, "scrollMouse");
  settings.scrollTrackpad = rawMember<ScrollDirection>(j, "scrollTrackpad");
}

void to_json(json& j, const DeviceProfile& profile) {
  j = json{{"id", profile.id.string()}, {"device", profile.device}};
  if (profile.functionKeys) j["functionKeys"] = *profile.functionKeys;
  if (profile.windowsKeys) j["windowsKeys"] = *profile.windowsKeys;
  if (profile.scrollMouse) j["scrollMouse"] = std::string(toRaw(*profile.scrollMouse));
  if (profile.scrollTrackpad) j["scrollTrackpad"] = std::string(toRaw(*profile.scrollTrackpad));
}

DeviceProfile deviceProfileFromJSON(const json& j) {
  if (!j.is_object()) invalid(j, "profile is not an object");
  const auto id = platform::Uuid::parse(j.at("id").get<std::string>());
  if (!id) invalid(j, "id is not a UUID");
  const auto boolean = [](const json& v) { return v.get<bool>(); };
  return DeviceProfile{*id,
                       inputDeviceIdentityFromJSON(j.at("device")),
                       optionalMember<bool>(j, "functionKeys", boolean),
                       optionalMember<bool>(j, "windowsKeys", boolean),
                       direction(j, "scrollMouse"),
                       direction(j, "scrollTrackpad")};
}

std::vector<DeviceProfile> DeviceProfilePlanner::active(const std::vector<DeviceProfile>& profiles,
                                                        const std::vector<InputDeviceIdentity>& connected) {
  std::vector<DeviceProfile> out;
  for (const DeviceProfile& p : profiles) {
    if (!p.changesSomething()) continue;
    if (std::any_of(connected.begin(), connected.end(), [&](const auto& c) { return p.device.matches(c); }))
      out.push_back(p);
  }
  return out;
}

DeviceProfilePlanner::Outcome DeviceProfilePlanner::resolve(const std::vector<InputDeviceIdentity>& connected,
                                                            const std::vector<DeviceProfile>& profiles,
                                                            const DeviceSettings& current,
                                                            const std::optional<DeviceSettings>& baseline) {
  Outcome outcome;
  outcome.active = active(profiles, connected);
  if (outcome.active.empty()) {
    if (baseline && *baseline != current) outcome.target = baseline;
    return outcome;
  }
  const DeviceSettings base = baseline.value_or(current);
  DeviceSettings result = base;
  for (const DeviceProfile& p : outcome.active) {
    if (p.functionKeys) result.functionKeys = *p.functionKeys;
    if (p.windowsKeys) result.windowsKeys = *p.windowsKeys;
    if (p.scrollMouse) result.scrollMouse = *p.scrollMouse;
    if (p.scrollTrackpad) result.scrollTrackpad = *p.scrollTrackpad;
  }
  if (result != current) outcome.target = result;
  outcome.baseline = base;
  return outcome;
}

}  // namespace pommelbox
