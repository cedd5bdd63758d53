#pragma once
// Device profiles: the input-device watcher, the four input settings over
// their own controllers, and one DeviceProfileController over them and
// "device-profiles.json", showing its notices in the app's notice panel.
// Built after connection history; at the start, before the switching
// model's, the watcher starts and the profiles are evaluated once. At quit
// a save that failed tries once more.

#include <memory>
#include <string>

#include "PommelboxUI/Features/AppFeature.h"

namespace platform {
class DispatchQueue;
class HIDSystem;
class RunLoop;
class Screens;
class WindowServer;
class Workspace;
}  // namespace platform

namespace pommelbox {

class ConnectedDeviceList;
class CutNoticeController;
class DeviceProfileController;
class FeatureServices;
class FunctionKeysSetting;
class ProController;
class ToolRunning;
class WindowsKeysControlling;

class DeviceProfilesFeature final : public AppFeature {
 public:
  // Its Context filled in from the app's services (FeatureServices.h);
  // the function keys, the Windows keys and the tool features must be
  // built before it.
  static std::shared_ptr<DeviceProfilesFeature> create(const FeatureServices& services);
  ~DeviceProfilesFeature() override;

  std::string_view name() const override { return "deviceProfiles"; }
  Steps steps() const override { return {.start = StartStep::deviceProfiles, .flush = QuitStep::pendingSaves}; }
  PaneTable panes(const PaneParts& parts) const override { return {pane(devices_, controller_, parts)}; }
  // Starts the watcher and evaluates once.
  void start() override;
  void flush() override;

  const std::shared_ptr<DeviceProfileController>& controller() const { return controller_; }
  const std::shared_ptr<ConnectedDeviceList>& devices() const { return devices_; }

  // The Devices pane over `devices` and `profiles`, filled in by `parts`.
  static PaneRegistration pane(std::shared_ptr<ConnectedDeviceList> devices,
                               std::shared_ptr<DeviceProfileController> profiles, const PaneParts& parts);

 private:
  struct Context {
    platform::HIDSystem* hid = nullptr;
    // The owners of the settings a profile changes.
    std::shared_ptr<FunctionKeysSetting> functionKeys;
    std::shared_ptr<WindowsKeysControlling> windowsKeys;
    std::shared_ptr<ProController> pro;
    // The app's one notice panel, which the features that show a short
    // notice share: a newer notice replaces the one on screen.
    std::shared_ptr<CutNoticeController> notices;
    platform::RunLoop* mainRunLoop = nullptr;
    // What lists the connected devices runs "system_profiler" with (none:
    // its own), and where it publishes what it read.
    std::shared_ptr<ToolRunning> tools;
    platform::DispatchQueue* mainQueue = nullptr;
    std::string applicationSupport;
  };

  // Builds the controller, which reads its file; starts nothing.
  explicit DeviceProfilesFeature(const Context& context);

  // A preview's, filled in by create().
  DeviceProfilesFeature();
  std::shared_ptr<DeviceProfileController> controller_;
  std::shared_ptr<ConnectedDeviceList> devices_;
};

}  // namespace pommelbox
