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
#include "PommelboxUI/Pro/FunctionKeysFeature.h"
#include "PommelboxUI/Pro/ToolFeatures.h"
#include "PommelboxUI/Shared/CutNoticeController.h"
#include "PommelboxUI/WindowsKeys/WindowsKeysController.h"
#include "PommelboxUI/WindowsKeys/WindowsKeysFeature.h"

namespace pommelbox {

DeviceProfilesFeature::DeviceProfilesFeature(const Context& context)
    : controller_(DeviceProfileController::create({
          .watcher = std::make_shared<LiveInputDeviceWatcher>(*context.hid, *context.mainRunLoop),
          .settings = std::make_shared<LiveDeviceSettings>(context.functionKeys, context.windowsKeys, context.pro),
          .file = PrivateJSONFile(
              PrivateJSONFile::defaultURL(DeviceProfileController::fileName, context.applicationSupport)),
          .notice = context.notices,
      })),
      devices_(ConnectedDeviceList::create(
          {.source = std::make_shared<LiveConnectedDeviceSource>(context.tools), .mainQueue = context.mainQueue})) {}

DeviceProfilesFeature::DeviceProfilesFeature() = default;

DeviceProfilesFeature::~DeviceProfilesFeature() = default;

std::shared_ptr<DeviceProfilesFeature> DeviceProfilesFeature::create(const FeatureServices& services) {
  platform::PlatformServices& os = services.platform();
  // Files under the home folder: the device profiles.
  if (services.launch().preview) {
    auto preview = std::shared_ptr<DeviceProfilesFeature>(new DeviceProfilesFeature());
    preview->devices_ = ConnectedDeviceList::ephemeral(os.mainQueue());
    preview->controller_ = DeviceProfileController::ephemeral();
    return preview;
  }
  return std::shared_ptr<DeviceProfilesFeature>(
      new DeviceProfilesFeature(Context{.hid = &os.hid(),
                                        .functionKeys = services.feature<FunctionKeysFeature>().setting(),
                                        .windowsKeys = services.feature<WindowsKeysFeature>().controller(),
                                        .pro = services.feature<ToolFeatures>().controller(),
                                        .notices = services.notices(),
                                        .mainRunLoop = &os.mainRunLoop(),
                                        .tools = services.launch().tools,
                                        .mainQueue = &os.mainQueue(),
                                        .applicationSupport = os.applicationSupportFolder()}));
}

PaneRegistration DeviceProfilesFeature::pane(std::shared_ptr<ConnectedDeviceList> devices,
                                             std::shared_ptr<DeviceProfileController> profiles,
                                             const PaneParts& parts) {
  return {SettingsPane::devices, [devices, profiles, parts](const SettingsServices&) {
            DevicesPaneContent content{.list = devices, .profiles = profiles};
            parts.fill(content);
            if (!content.list || !content.profiles || !content.history) return platform::views::EmptyView();
            return DevicesPane(std::move(content));
          }};
}

void DeviceProfilesFeature::start() { controller_->start(); }

void DeviceProfilesFeature::flush() {
  // A failure is logged by the store; the process ends all the same.
  (void)controller_->flush();
}

}  // namespace pommelbox
