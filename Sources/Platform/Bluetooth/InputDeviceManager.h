#pragma once
// Keyboards, mice and other input devices as they connect and disconnect,
// over any transport ("Bluetooth", "Bluetooth Low Energy", "USB", ...), seen
// through a HID manager with device-matching and removal callbacks.
//
// Product face. An `InputDeviceManager` takes a list of matching dictionaries
// (a device matches one when every key is a property of the device with an
// equal value), callbacks, and a run loop; once opened, `copyDevices` lists
// the matching devices at once, and the matching callback runs for each of
// them later on the loop, then for every device that connects; the removal
// callback runs for a matching device that disconnects. Callbacks run on the
// loop's main queue (the common modes) and pass the context as it was given.
// A device reference stays the same object for as long as it is connected.
//
// Control face. Connects devices with their properties (as given, so a test
// can leave one out or give it the wrong kind), disconnects them, and tells
// how many managers are open.
//
// Threads: one thread, the one of the loop the managers are scheduled on.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/RunLoop.h"

namespace platform {

class InputDeviceSystem;

class InputDevice {
 public:
  explicit InputDevice(PlistValue::Dictionary properties) : properties_(std::move(properties)) {}
  InputDevice(const InputDevice&) = delete;
  InputDevice& operator=(const InputDevice&) = delete;
  // A property as the device reports it; none when it has no such property.
  std::optional<PlistValue> property(const std::string& name) const;

 private:
  friend class InputDeviceManager;
  PlistValue::Dictionary properties_;
};

using InputDeviceRef = std::shared_ptr<InputDevice>;

class InputDeviceManager {
 public:
  using DeviceCallback = std::function<void(void* context, const InputDeviceRef& device)>;

  explicit InputDeviceManager(InputDeviceSystem& system);
  ~InputDeviceManager();
  InputDeviceManager(const InputDeviceManager&) = delete;
  InputDeviceManager& operator=(const InputDeviceManager&) = delete;

  void setDeviceMatchingMultiple(std::vector<PlistValue::Dictionary> matching);
  void registerDeviceMatchingCallback(DeviceCallback callback, void* context);
  void registerDeviceRemovalCallback(DeviceCallback callback, void* context);
  void scheduleWithRunLoop(RunLoop& loop);
  void open();
  // The matching devices now; none when there are none or before `open`.
  std::optional<std::vector<InputDeviceRef>> copyDevices() const;

 private:
  friend class InputDeviceSystem;
  struct Callbacks {
    DeviceCallback matched;
    void* matchedContext = nullptr;
    DeviceCallback removed;
    void* removedContext = nullptr;
  };
  bool matches(const InputDevice& device) const;
  void deliver(const InputDeviceRef& device, bool connected);

  InputDeviceSystem& system_;
  std::vector<PlistValue::Dictionary> matching_;
  std::shared_ptr<Callbacks> callbacks_ = std::make_shared<Callbacks>();
  RunLoop* loop_ = nullptr;
  bool open_ = false;
};

class InputDeviceSystem {
 public:
  class Control;

  InputDeviceSystem();
  ~InputDeviceSystem();
  InputDeviceSystem(const InputDeviceSystem&) = delete;
  InputDeviceSystem& operator=(const InputDeviceSystem&) = delete;

  // The process's system: no devices connected.
  static InputDeviceSystem& shared();
  Control& control() { return *control_; }

 private:
  friend class InputDeviceManager;
  friend class Control;
  std::vector<InputDeviceRef> devices_;
  std::vector<InputDeviceManager*> managers_;
  std::unique_ptr<Control> control_;
};

class InputDeviceSystem::Control {
 public:
  explicit Control(InputDeviceSystem& system) : system_(system) {}
  InputDeviceRef connect(PlistValue::Dictionary properties);
  void disconnect(const InputDeviceRef& device);
  int openManagers() const;

 private:
  InputDeviceSystem& system_;
};

}  // namespace platform
