/*
 * Watches HID keyboards and mice through a manager that this object owns. It keeps one identity
 * per device interface, keyed by the device pointer. Match and removal callbacks update that map
 * and call the stored onChange, and connected() turns the map into a de-duplicated list sorted by
 * name. identity() filters out devices without a vendor or product id, built-in devices and
 * virtual ones.
 */
#include "PommelboxUI/Devices/InputDeviceWatcher.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace pommelbox {

using platform::HIDDevice;
using platform::HIDManager;

LiveInputDeviceWatcher::LiveInputDeviceWatcher(std::shared_ptr<platform::HIDSystem> system, platform::WeakRunLoop loop)
    : system_(std::move(system)), loop_(loop) {}

void LiveInputDeviceWatcher::start(std::function<void()> onChange) {
  // A second start returns at once and keeps the first callback.
  if (manager_) return;
  onChange_ = std::move(onChange);
  auto manager = std::make_unique<HIDManager>(*system_);
  // Generic desktop keyboards and mice.
  manager->setDeviceMatchingMultiple({
      {{"DeviceUsagePage", 1}, {"DeviceUsage", 6}},
      {{"DeviceUsagePage", 1}, {"DeviceUsage", 2}},
  });
  // The manager is owned here and dies with the watcher, so its callbacks
  // never outlive `this`.
  manager->registerDeviceMatchingCallback(
      [this](platform::IOReturn, const std::shared_ptr<HIDDevice>& device) { added(device); });
  manager->registerDeviceRemovalCallback(
      [this](platform::IOReturn, const std::shared_ptr<HIDDevice>& device) { removed(device); });
  // Scheduled on the given loop, so added and removed, and the onChange they call, run on that
  // loop.
  manager->scheduleWithRunLoop(loop_, platform::RunLoop::commonModes);
  // A manager that fails to open simply reports nothing.
  (void)manager->open();
  // The devices already attached are listed at once, not only as their
  // matching callbacks come in: whoever evaluates right after starting must
  // see them, or it would take a profiled keyboard for gone.
  if (const auto present = manager->copyDevices()) {
    // Filling the map here does not call onChange, because the caller evaluates right after start.
    for (const auto& device : *present)
      if (auto found = identity(*device)) devices_.insert_or_assign(device, std::move(*found));
  }
  manager_ = std::move(manager);
}

std::optional<InputDeviceIdentity> LiveInputDeviceWatcher::identity(const HIDDevice& device) {
  const auto integer = [&](const char* key) -> std::optional<std::int64_t> {
    const auto value = device.property(key);
    return value ? value->integerValue() : std::nullopt;
  };
  const auto text = [&](const char* key) -> std::optional<std::string> {
    const auto value = device.property(key);
    if (!value || value->text() == nullptr) return std::nullopt;
    return *value->text();
  };

  const auto vendorID = integer(platform::HIDSystem::propertyVendorID);
  if (!vendorID) return std::nullopt;
  const auto productID = integer(platform::HIDSystem::propertyProductID);
  if (!productID) return std::nullopt;
  // Only an explicit true counts as built in; a missing or non-boolean "Built-In" lets the device
  // through.
  if (const auto builtIn = device.property("Built-In"); builtIn && builtIn->boolValue() == true) return std::nullopt;
  if (text("Transport") == "Virtual") return std::nullopt;
  // Primary usage 2 (mouse) gives a mouse; anything else, including a missing usage, is treated as
  // a keyboard.
  const auto kind = integer(platform::HIDSystem::propertyPrimaryUsage) == 2 ? InputDeviceIdentity::Kind::mouse
                                                                            : InputDeviceIdentity::Kind::keyboard;
  auto name = text(platform::HIDSystem::propertyProduct).value_or("");
  // With no product name, the ids serve as the name: vendor 0x1A2B and product 0x3C give
  // "1A2B:003C".
  if (name.empty()) {
    char fallback[40];
    std::snprintf(fallback, sizeof fallback, "%04llX:%04llX", static_cast<unsigned long long>(*vendorID),
                  static_cast<unsigned long long>(*productID));
    name = fallback;
  }
  return InputDeviceIdentity(*vendorID, *productID, text("SerialNumber"), std::move(name), kind);
}

void LiveInputDeviceWatcher::added(const std::shared_ptr<HIDDevice>& device) {
  auto found = identity(*device);
  if (!found) return;
  devices_.insert_or_assign(device, std::move(*found));
  if (onChange_) onChange_();
}

void LiveInputDeviceWatcher::removed(const std::shared_ptr<HIDDevice>& device) {
  // A device that identity() rejected was never inserted, so its removal erases nothing and
  // reports no change.
  if (devices_.erase(device) == 0) return;
  if (onChange_) onChange_();
}

std::vector<InputDeviceIdentity> LiveInputDeviceWatcher::connected() const {
  std::vector<InputDeviceIdentity> kept;
  for (const auto& [device, identity] : devices_) {
    // One physical device with several interfaces gives equal identities, and only the first is
    // kept.
    if (std::find(kept.begin(), kept.end(), identity) == kept.end()) kept.push_back(identity);
  }
  // stable_sort keeps devices with equal names in the order the map gave them, so the order does
  // not vary between calls.
  std::stable_sort(kept.begin(), kept.end(),
                   [](const InputDeviceIdentity& a, const InputDeviceIdentity& b) { return a.name() < b.name(); });
  return kept;
}

}  // namespace pommelbox
