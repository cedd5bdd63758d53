#pragma once
// The four input settings a device profile may change, read and changed
// through the controllers that own them, so a profile's change is stored
// and shown exactly like one made by hand: the function-key mode, the
// Windows-style keys, and the mouse's and the trackpad's scroll directions.
//
// Main thread only, like the controllers.

#include <memory>

#include "PommelboxCore/Devices/DeviceProfile.h"

namespace pommelbox {

class FunctionKeysSetting;
class ProController;
class WindowsKeysControlling;

class DeviceSettingsApplying {
 public:
  virtual ~DeviceSettingsApplying() = default;
  // The settings in force now.
  virtual DeviceSettings current() const = 0;
  // Changes what differs; a controller that refuses keeps its value, so a
  // later application tries again.
  virtual void apply(const DeviceSettings& settings) = 0;
};

class LiveDeviceSettings final : public DeviceSettingsApplying {
 public:
  LiveDeviceSettings(std::shared_ptr<FunctionKeysSetting> functionKeys,
                     std::shared_ptr<WindowsKeysControlling> windowsKeys, std::shared_ptr<ProController> pro);

  DeviceSettings current() const override;
  // Function keys (only while the mode can be read), Windows-style keys,
  // mouse, trackpad, in that order, each read just before it is compared.
  void apply(const DeviceSettings& settings) override;

 private:
  std::shared_ptr<FunctionKeysSetting> functionKeys_;
  std::shared_ptr<WindowsKeysControlling> windowsKeys_;
  std::shared_ptr<ProController> pro_;
};

}  // namespace pommelbox
