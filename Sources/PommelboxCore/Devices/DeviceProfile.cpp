/*
 * JSON coding for device identities, settings and profiles, and the planner that turns connected
 * devices and profiles into settings to apply. active() picks the profiles that set something and
 * whose identity matches some connected device. resolve() layers those profiles over a baseline,
 * the user's own settings, and returns both the target to apply and the baseline to remember. The
 * caller keeps that baseline between calls; it is what resolve() restores once no profile is
 * active.
 */
#include "PommelboxCore/Devices/DeviceProfile.h"

#include <algorithm>

#include "Platform/Foundation/JsonValue.h"

namespace pommelbox {

using json = platform::json::Value;
using platform::json::ObjectReader;

namespace {

constexpr std::string_view kDirection = "a scroll direction (system, natural or traditional)";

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
  // A missing serial on either side matches any serial, so a profile without one applies to every
  // unit of that vendor and product; an empty serial kept by stored() matches only an empty or
  // absent one.
  return !serial_ || !other.serial_ || *serial_ == *other.serial_;
}

std::string_view toRaw(InputDeviceIdentity::Kind kind) {
  // Any value other than keyboard maps to "mouse".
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
  // The serial key is written only when present, so an absent serial decodes back as absent
  // through optionalText.
  if (identity.serial()) j["serial"] = *identity.serial();
}

InputDeviceIdentity inputDeviceIdentityFromJSON(const ObjectReader& r) {
  return InputDeviceIdentity::stored(
      r.integer("vendorID"), r.integer("productID"), r.optionalText("serial"), r.text("name"),
      r.parsed("kind", fromRaw<InputDeviceIdentity::Kind>, "a kind (keyboard or mouse)"));
}

void to_json(json& j, const DeviceSettings& settings) {
  j = json{{"functionKeys", settings.functionKeys},
           {"windowsKeys", settings.windowsKeys},
           {"scrollMouse", std::string(toRaw(settings.scrollMouse))},
           {"scrollTrackpad", std::string(toRaw(settings.scrollTrackpad))}};
}

DeviceSettings deviceSettingsFromJSON(const ObjectReader& r) {
  return DeviceSettings{r.boolean("functionKeys"), r.boolean("windowsKeys"),
                        r.parsed("scrollMouse", fromRaw<ScrollDirection>, kDirection),
                        r.parsed("scrollTrackpad", fromRaw<ScrollDirection>, kDirection)};
}

void to_json(json& j, const DeviceProfile& profile) {
  j = json{{"id", profile.id.string()}, {"device", profile.device}};
  // Overrides are written only when set; an unset field has no key and decodes back to none.
  if (profile.functionKeys) j["functionKeys"] = *profile.functionKeys;
  if (profile.windowsKeys) j["windowsKeys"] = *profile.windowsKeys;
  if (profile.scrollMouse) j["scrollMouse"] = std::string(toRaw(*profile.scrollMouse));
  if (profile.scrollTrackpad) j["scrollTrackpad"] = std::string(toRaw(*profile.scrollTrackpad));
}

DeviceProfile deviceProfileFromJSON(const ObjectReader& r) {
  return DeviceProfile{r.parsed("id", platform::Uuid::parse, "a UUID"),
                       inputDeviceIdentityFromJSON(r.object("device")),
                       r.optionalBoolean("functionKeys"),
                       r.optionalBoolean("windowsKeys"),
                       r.optionalParsed("scrollMouse", fromRaw<ScrollDirection>, kDirection),
                       r.optionalParsed("scrollTrackpad", fromRaw<ScrollDirection>, kDirection)};
}

std::vector<DeviceProfile> DeviceProfilePlanner::active(const std::vector<DeviceProfile>& profiles,
                                                        const std::vector<InputDeviceIdentity>& connected) {
  std::vector<DeviceProfile> out;
  for (const DeviceProfile& p : profiles) {
    if (!p.changesSomething()) continue;
    // A profile is active when any connected device matches it; several profiles can be active at
    // once.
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
    // With nothing active, the remembered baseline is restored if it differs from the current
    // settings, and outcome.baseline is left none.
    if (baseline && *baseline != current) outcome.target = baseline;
    return outcome;
  }
  // Profiles are layered on the remembered baseline rather than on current, so settings a profile
  // applied earlier are not taken for the user's own; on the first activation there is no baseline
  // and current becomes it.
  const DeviceSettings base = baseline.value_or(current);
  DeviceSettings result = base;
  // Later profiles in list order override earlier ones field by field; e.g. A sets functionKeys
  // true, B sets functionKeys false and scrollMouse natural, and the result has false and natural.
  for (const DeviceProfile& p : outcome.active) {
    if (p.functionKeys) result.functionKeys = *p.functionKeys;
    if (p.windowsKeys) result.windowsKeys = *p.windowsKeys;
    if (p.scrollMouse) result.scrollMouse = *p.scrollMouse;
    if (p.scrollTrackpad) result.scrollTrackpad = *p.scrollTrackpad;
  }
  // target stays none when the result already equals current, so nothing is reapplied.
  if (result != current) outcome.target = result;
  outcome.baseline = base;
  return outcome;
}

}  // namespace pommelbox
