#pragma once
// Which external keyboards and mice are connected, and word whenever that may
// have changed. Built-in and virtual devices are left out: profiles follow
// the hardware a user plugs in, not the laptop's own keyboard or a remapper.
// Throws nothing: when the system refuses the watch, no device is listed and
// no change reported.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/Foundation/RunLoop.h"
#include "Platform/HID/HIDManager.h"
#include "PommelboxCore/Devices/DeviceProfile.h"

namespace pommelbox {

class InputDeviceWatching {
 public:
  virtual ~InputDeviceWatching() = default;

  // The devices present now, each once, sorted by name.
  virtual std::vector<InputDeviceIdentity> connected() const = 0;
  // Begins watching. `onChange` is kept for the watcher's life and runs on
  // the main run loop after changes.
  virtual void start(std::function<void()> onChange) = 0;
};

class LiveInputDeviceWatcher final : public InputDeviceWatching {
 public:
  LiveInputDeviceWatcher(std::shared_ptr<platform::HIDSystem> system, platform::WeakRunLoop loop);
  LiveInputDeviceWatcher(const LiveInputDeviceWatcher&) = delete;
  LiveInputDeviceWatcher& operator=(const LiveInputDeviceWatcher&) = delete;

  std::vector<InputDeviceIdentity> connected() const override;
  // Starts once: a second call keeps the first callback. The devices
  // already attached are listed as it returns.
  void start(std::function<void()> onChange) override;

  // None for a device without vendor or product id, built in, or virtual.
  static std::optional<InputDeviceIdentity> identity(const platform::HIDDevice& device);

 private:
  void added(const std::shared_ptr<platform::HIDDevice>& device);
  void removed(const std::shared_ptr<platform::HIDDevice>& device);

  std::shared_ptr<platform::HIDSystem> system_;
  platform::WeakRunLoop loop_;
  std::unique_ptr<platform::HIDManager> manager_;
  // Keyed by interface: one physical device may present several.
  std::map<std::shared_ptr<platform::HIDDevice>, InputDeviceIdentity> devices_;
  std::function<void()> onChange_;
};

// No devices, and never a call back: for code that must touch nothing of the
// system, such as a test.
class NoInputDeviceWatcher final : public InputDeviceWatching {
 public:
  std::vector<InputDeviceIdentity> connected() const override { return {}; }
  void start(std::function<void()>) override {}
};

}  // namespace pommelbox
