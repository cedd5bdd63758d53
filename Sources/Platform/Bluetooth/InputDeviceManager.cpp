/*
 * Simulates a HID system with one shared device list. Each manager adds itself to the system's
 * manager list when built and removes itself when destroyed. Connecting or disconnecting a device
 * is offered to every listed manager, which tests it against its matching dictionaries and posts
 * the callback to its run loop. `open` posts the devices already present, while `copyDevices`
 * reads the list directly.
 */
#include "Platform/Bluetooth/InputDeviceManager.h"

#include <algorithm>

namespace platform {

std::optional<PlistValue> InputDevice::property(const std::string& name) const {
  const auto found = properties_.find(name);
  if (found == properties_.end()) return std::nullopt;
  return found->second;
}

InputDeviceManager::InputDeviceManager(InputDeviceSystem& system) : system_(system) {
  system_.managers_.push_back(this);
}

InputDeviceManager::~InputDeviceManager() { std::erase(system_.managers_, this); }

void InputDeviceManager::setDeviceMatchingMultiple(std::vector<PlistValue::Dictionary> matching) {
  matching_ = std::move(matching);
}

void InputDeviceManager::registerDeviceMatchingCallback(DeviceCallback callback, void* context) {
  callbacks_->matched = std::move(callback);
  callbacks_->matchedContext = context;
}

void InputDeviceManager::registerDeviceRemovalCallback(DeviceCallback callback, void* context) {
  callbacks_->removed = std::move(callback);
  callbacks_->removedContext = context;
}

void InputDeviceManager::scheduleWithRunLoop(RunLoop& loop) { loop_ = &loop; }

void InputDeviceManager::open() {
  // A second open returns here, so the devices present at open are posted only once.
  if (open_) return;
  open_ = true;
  // These go through deliver like later connections, so if no run loop has been scheduled yet they
  // are dropped and are not posted again.
  for (const auto& device : system_.devices_) {
    if (matches(*device)) deliver(device, true);
  }
}

std::optional<std::vector<InputDeviceRef>> InputDeviceManager::copyDevices() const {
  if (!open_) return std::nullopt;
  std::vector<InputDeviceRef> devices;
  for (const auto& device : system_.devices_) {
    if (matches(*device)) devices.push_back(device);
  }
  // Finding no matches answers none rather than an empty list, the same as before open.
  if (devices.empty()) return std::nullopt;
  return devices;
}

bool InputDeviceManager::matches(const InputDevice& device) const {
  // One accepting dictionary is enough. An empty dictionary accepts every device (all_of over
  // nothing is true), while an empty list accepts none (any_of over nothing is false).
  return std::any_of(matching_.begin(), matching_.end(), [&](const PlistValue::Dictionary& criteria) {
    return std::all_of(criteria.begin(), criteria.end(), [&](const auto& criterion) {
      const auto found = device.properties_.find(criterion.first);
      return found != device.properties_.end() && found->second == criterion.second;
    });
  });
}

void InputDeviceManager::deliver(const InputDeviceRef& device, bool connected) {
  if (loop_ == nullptr || !open_) return;
  // The callbacks outlive a manager destroyed before the loop comes round;
  // such late reports are dropped.
  std::weak_ptr<Callbacks> weak = callbacks_;
  // The device is captured by value, so a device already disconnected stays alive until its
  // removal job has run.
  loop_->post([weak, device, connected] {
    const auto callbacks = weak.lock();
    if (!callbacks) return;
    if (connected && callbacks->matched) callbacks->matched(callbacks->matchedContext, device);
    if (!connected && callbacks->removed) callbacks->removed(callbacks->removedContext, device);
  });
}

InputDeviceSystem::InputDeviceSystem() : control_(std::make_unique<Control>(*this)) {}
InputDeviceSystem::~InputDeviceSystem() = default;

InputDeviceSystem& InputDeviceSystem::shared() {
  static InputDeviceSystem* system = new InputDeviceSystem();  // lives as long as the process
  return *system;
}

InputDeviceRef InputDeviceSystem::Control::connect(PlistValue::Dictionary properties) {
  auto device = std::make_shared<InputDevice>(std::move(properties));
  system_.devices_.push_back(device);
  for (auto* manager : system_.managers_) {
    if (manager->matches(*device)) manager->deliver(device, true);
  }
  return device;
}

void InputDeviceSystem::Control::disconnect(const InputDeviceRef& device) {
  const auto found = std::find(system_.devices_.begin(), system_.devices_.end(), device);
  // Disconnecting a device that is not connected does nothing.
  if (found == system_.devices_.end()) return;
  system_.devices_.erase(found);
  // The match test uses the properties the device still holds, so the removal goes to the managers
  // whose matching accepts it now.
  for (auto* manager : system_.managers_) {
    if (manager->matches(*device)) manager->deliver(device, false);
  }
}

int InputDeviceSystem::Control::openManagers() const {
  return static_cast<int>(std::count_if(system_.managers_.begin(), system_.managers_.end(),
                                        [](const InputDeviceManager* m) { return m->open_; }));
}

}  // namespace platform
