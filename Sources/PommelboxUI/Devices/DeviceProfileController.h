#pragma once
// Makes the input settings follow the keyboards and mice plugged in. On
// every change of the connected devices it asks the planner which profiles
// are in force, remembers the user's own settings before the first profile
// takes over (the baseline), applies what the profiles ask for, and puts
// the baseline back once no profiled device is left. Profiles that come
// into force share one 4-second notice naming their devices.
//
// The baseline is given up only once the settings really are back at it:
// a restore the system refuses (the function-key mode unreadable, no
// permission for the Windows-style keys) keeps it, in memory and in the
// file, and the next evaluation tries again, so the user's settings are
// never lost to a refusal.
//
// "device-profiles.json" holds the profiles and the baseline; an
// undecodable file is set aside and the controller starts empty; a save
// that fails stays pending and goes with the next one.
//
// Main thread only.

#include <memory>
#include <optional>
#include <vector>

#include "Platform/Foundation/Passkey.h"
#include "Platform/Foundation/Published.h"
#include "Platform/Foundation/Uuid.h"
#include "PommelboxCore/Devices/DeviceProfile.h"
#include "PommelboxCore/Storage/PrivateJSONFile.h"

namespace pommelbox {

class BatteryNoticePresenting;
class DeviceSettingsApplying;
class InputDeviceWatching;
class StoreFile;

class DeviceProfileController final : public platform::ObservableObject,
                                      public std::enable_shared_from_this<DeviceProfileController> {
 public:
  static constexpr const char* fileName = "device-profiles.json";
  static constexpr double noticeDuration = 4;

  struct Dependencies {
    std::shared_ptr<InputDeviceWatching> watcher;
    // Without settings, profiles are never applied.
    std::shared_ptr<DeviceSettingsApplying> settings;
    // Without a file nothing is read or written.
    std::optional<PrivateJSONFile> file;
    // Without a notice nothing is shown.
    std::shared_ptr<BatteryNoticePresenting> notice;
  };

  // Loads the file; starts nothing.
  static std::shared_ptr<DeviceProfileController> create(Dependencies dependencies);
  // Keeps nothing: no devices, no settings applied, no file, no notice.
  // For code that must touch nothing of the user's, such as a test.
  static std::shared_ptr<DeviceProfileController> ephemeral();

  DeviceProfileController(platform::Passkey<DeviceProfileController>, Dependencies dependencies);
  ~DeviceProfileController() override;
  DeviceProfileController(const DeviceProfileController&) = delete;
  DeviceProfileController& operator=(const DeviceProfileController&) = delete;

  // In stored order.
  const std::vector<DeviceProfile>& profiles() const { return profiles_.get(); }
  // The watcher's devices at the last evaluation, in its order.
  const std::vector<InputDeviceIdentity>& connected() const { return connected_.get(); }
  const std::optional<DeviceSettings>& baseline() const { return baseline_; }

  // Starts the watcher (its changes evaluate again, weakly) and evaluates
  // once. Needs the controller to be held by a shared_ptr.
  void start();
  void evaluate();
  // Appends, saves, evaluates.
  void add(const DeviceProfile& profile);
  // Removes every profile with that id, saves (also when none had it),
  // evaluates.
  void remove(const platform::Uuid& id);

  // Writes a change that an earlier save could not.
  bool flush();

 private:
  bool save();

  std::shared_ptr<InputDeviceWatching> watcher_;
  std::shared_ptr<DeviceSettingsApplying> settings_;
  std::unique_ptr<StoreFile> file_;
  std::shared_ptr<BatteryNoticePresenting> notice_;
  platform::Published<std::vector<DeviceProfile>> profiles_{this};
  platform::Published<std::vector<InputDeviceIdentity>> connected_{this};
  std::optional<DeviceSettings> baseline_;
  std::vector<platform::Uuid> lastActive_;
};

}  // namespace pommelbox
