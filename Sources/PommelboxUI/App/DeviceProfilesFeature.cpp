/*
 * Wraps one DeviceProfileController in a module. The model gets the controller, start starts it,
 * and flush writes its JSON file when the app quits.
 */
#include "PommelboxUI/App/DeviceProfilesFeature.h"

#include "PommelboxCore/Notes/PrivateJSONFile.h"
#include "PommelboxUI/Devices/DeviceProfileController.h"
#include "PommelboxUI/Devices/InputDeviceWatcher.h"
#include "PommelboxUI/Devices/LiveDeviceSettings.h"
#include "PommelboxUI/Switching/CutNoticeController.h"

namespace pommelbox {

// The watcher follows HID input devices on the main run loop. The live settings apply profiles
// through the function-key, Windows-key and pro services, and failures are reported through the
// notices.
DeviceProfilesFeature::DeviceProfilesFeature(const Context& context)
    : controller_(DeviceProfileController::create({
          .watcher = std::make_shared<LiveInputDeviceWatcher>(*context.hid, *context.mainRunLoop),
          .settings = std::make_shared<LiveDeviceSettings>(context.functionKeys, context.windowsKeys, context.pro),
          .file = PrivateJSONFile(PrivateJSONFile::defaultURL(DeviceProfileController::fileName)),
          .notice = context.notices,
      })) {}

DeviceProfilesFeature::~DeviceProfilesFeature() = default;

void DeviceProfilesFeature::contribute(AppModel::Dependencies& model) { model.deviceProfiles = controller_; }

void DeviceProfilesFeature::start() { controller_->start(); }

void DeviceProfilesFeature::flush() {
  // A failure is logged by the store; the process ends all the same.
  (void)controller_->flush();
}

}  // namespace pommelbox
