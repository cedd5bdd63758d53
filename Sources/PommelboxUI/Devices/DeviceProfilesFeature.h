#pragma once
// Device profiles: the input-device watcher, the four input settings over
// their own controllers, and one DeviceProfileController over them and
// "device-profiles.json", showing its notices in the app's notice panel.
// Built after connection history; at the start, before the switching
// model's, the watcher starts and the profiles are evaluated once. At quit
// a save that failed tries once more.

#include <memory>

#include "PommelboxUI/Features/AppFeature.h"
#include "PommelboxUI/Features/SettingsPane.h"

namespace pommelbox {

class ConnectedDeviceList;
class DeviceProfileController;
class FeatureServices;

class DeviceProfilesFeature final : public AppFeature {
 public:
  // The Devices pane.
  static constexpr SettingsPane devicesPane{.id = "devices",
                                            .title = L10n::Key::tabDevices,
                                            .symbol = "cable.connector",
                                            .group = SettingsGroup::basic,
                                            .rank = 50};

  // Built over the app's services (FeatureServices.h) and the owners of
  // the settings a profile changes, its profiles in their Application
  // Support folder; "system_profiler" runs through the platform
  // services' tool runner. The function keys, the Windows keys and the
  // tool features must be built before it.
  static std::shared_ptr<DeviceProfilesFeature> create(const FeatureServices& services);
  ~DeviceProfilesFeature() override;

  std::string_view name() const override { return "deviceProfiles"; }
  Steps steps() const override { return {.start = StartStep::beforeRules, .flush = QuitStep::pendingSaves}; }
  PaneTable panes(const PaneParts& parts) const override { return {pane(devices_, controller_, parts)}; }
  // Starts the watcher and evaluates once.
  void start() override;
  void flush() override;

  const std::shared_ptr<DeviceProfileController>& controller() const { return controller_; }
  const std::shared_ptr<ConnectedDeviceList>& devices() const { return devices_; }

  // The Devices pane over `devices` and `profiles`, with the connection
  // history of `parts`.
  static PaneRegistration pane(std::shared_ptr<ConnectedDeviceList> devices,
                               std::shared_ptr<DeviceProfileController> profiles, const PaneParts& parts);

 private:
  // Builds the controller, which reads its file; starts nothing.
  explicit DeviceProfilesFeature(const FeatureServices& services);

  std::shared_ptr<DeviceProfileController> controller_;
  std::shared_ptr<ConnectedDeviceList> devices_;
};

}  // namespace pommelbox
