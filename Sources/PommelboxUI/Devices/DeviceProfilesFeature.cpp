/*
 * Wires the device-profile controller to the live HID watcher, to the three setting owners that
 * come from other features, and to its JSON file in the Application Support folder. It also builds
 * the list of connected devices shown on the Devices pane. The pane is made only once its list,
 * its profiles and its history recorder are all present. start and flush pass straight through to
 * the controller.
 */
#include "PommelboxUI/Devices/DeviceProfilesFeature.h"

#include "Platform/Services/PlatformServices.h"
#include "Platform/Views/View.h"
#include "PommelboxCore/Storage/PrivateJSONFile.h"
#include "PommelboxUI/Devices/ConnectedDeviceList.h"
#include "PommelboxUI/Devices/DeviceProfileController.h"
#include "PommelboxUI/Devices/DevicesPane.h"
#include "PommelboxUI/Devices/InputDeviceWatcher.h"
#include "PommelboxUI/Devices/LiveDeviceSettings.h"
#include "PommelboxUI/Features/FeatureServices.h"
#include "PommelboxUI/FunctionKeys/FunctionKeysFeature.h"
#include "PommelboxUI/Pro/ProFeature.h"
#include "PommelboxUI/Shared/CutNoticeController.h"
#include "PommelboxUI/WindowsKeys/WindowsKeysController.h"
#include "PommelboxUI/WindowsKeys/WindowsKeysFeature.h"

namespace pommelbox {

DeviceProfilesFeature::DeviceProfilesFeature(const FeatureServices& services) {
  platform::PlatformServices& os = services.platform();
  // The owners of the settings a profile changes, asked for in the
  // launch's order.
  const auto functionKeys = services.feature<FunctionKeysFeature>().setting();
  // These lookups need the function-key, Windows-key and Pro features to exist already, which is
  // why they must be built before this one.
  const auto windowsKeys = services.feature<WindowsKeysFeature>().controller();
  const auto pro = services.feature<ProFeature>().controller();
  controller_ = DeviceProfileController::create({
      .watcher = std::make_shared<LiveInputDeviceWatcher>(os.hid(), os.mainRunLoop()),
      .settings = std::make_shared<LiveDeviceSettings>(functionKeys, windowsKeys, pro),
      .file = PrivateJSONFile(
          PrivateJSONFile::defaultURL(DeviceProfileController::fileName, os.applicationSupportFolder())),
      .notice = services.notices(),
  });
  // This list is separate from the controller's watcher: it is filled through the platform's tool
  // runner and refreshed by the pane, not by HID events.
  devices_ = ConnectedDeviceList::create(
      {.source = std::make_shared<LiveConnectedDeviceSource>(os.tools()), .mainQueue = &os.mainQueue()});
}

DeviceProfilesFeature::~DeviceProfilesFeature() = default;

std::shared_ptr<DeviceProfilesFeature> DeviceProfilesFeature::create(const FeatureServices& services) {
  // Uses plain new because the constructor is private and std::make_shared cannot reach it.
  return std::shared_ptr<DeviceProfilesFeature>(new DeviceProfilesFeature(services));
}

PaneRegistration DeviceProfilesFeature::pane(std::shared_ptr<ConnectedDeviceList> devices,
                                             std::shared_ptr<DeviceProfileController> profiles,
                                             const PaneParts& parts) {
  PaneRegistration registration{.pane = devicesPane};
  // The history recorder comes from whichever module fills the slot, so it is taken once here and
  // read each time the pane is made.
  registration.make = [devices, profiles,
                       history = parts.take(DevicesPaneSlots::history, registration)](const SettingsServices&) {
    DevicesPaneContent content{.list = devices, .profiles = profiles, .history = history().value_or(nullptr)};
    // If the history slot was never filled, or either pointer is null, the pane shows nothing
    // rather than a partial page.
    if (!content.list || !content.profiles || !content.history) return platform::views::EmptyView();
    return DevicesPane(std::move(content));
  };
  return registration;
}

void DeviceProfilesFeature::start() { controller_->start(); }

// The result is dropped on purpose: there is nothing left to retry at quit.
void DeviceProfilesFeature::flush() {
  // A failure is logged by the store; the process ends all the same.
  (void)controller_->flush();
}

}  // namespace pommelbox
