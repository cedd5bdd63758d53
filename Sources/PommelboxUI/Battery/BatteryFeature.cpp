#include "PommelboxUI/Battery/BatteryFeature.h"

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Services/PlatformServices.h"
#include "Platform/Views/Component.h"
#include "PommelboxCore/Battery/BatteryHistoryStore.h"
#include "PommelboxCore/Storage/PrivateJSONFile.h"
#include "PommelboxCore/ToolRunner.h"
#include "PommelboxUI/Battery/BatteryHealthSource.h"
#include "PommelboxUI/Battery/BatteryMonitor.h"
#include "PommelboxUI/Battery/BatteryPane.h"
#include "PommelboxUI/Battery/BatterySettings.h"
#include "PommelboxUI/Battery/BatterySources.h"
#include "PommelboxUI/Features/FeatureServices.h"
#include "PommelboxUI/Shared/CutNoticeController.h"

namespace pommelbox {

BatteryFeature::BatteryFeature(const Context& context)
    : history_(std::make_shared<BatteryHistoryStore>(
          PrivateJSONFile(PrivateJSONFile::defaultURL(BatteryHistoryStore::fileName, context.applicationSupport)),
          platform::Calendar::current())) {
  auto source = std::make_shared<LiveBatterySource>(LiveBatterySource::Dependencies{
      .power = context.power,
      .registry = *context.ioRegistry,
      .hid = *context.hid,
      .tools = context.tools,
      // A program on virtual time waits on virtual time here too.
      .exchangeInVirtualTime = context.mainRunLoop->usesManualClock(),
  });
  monitor_ = BatteryMonitor::create({
      .settings = std::make_shared<BatterySettings>(context.defaults),
      .source = std::move(source),
      .healthSource = std::make_shared<LiveBatteryHealthSource>(context.power, *context.ioRegistry),
      .historyStore = history_,
      .notice = context.notices,
      .interval = BatteryMonitor::defaultInterval,
      .mainQueue = context.mainQueue,
      .now = context.now,
  });
}

BatteryFeature::BatteryFeature() = default;

BatteryFeature::~BatteryFeature() = default;

std::shared_ptr<BatteryFeature> BatteryFeature::create(const FeatureServices& services) {
  platform::PlatformServices& os = services.platform();
  // Files under the home folder: the battery history.
  if (services.launch().preview) {
    auto preview = std::shared_ptr<BatteryFeature>(new BatteryFeature());
    preview->monitor_ = BatteryMonitor::ephemeral(os.mainQueue());
    return preview;
  }
  const auto& tools = services.launch().tools;
  return std::shared_ptr<BatteryFeature>(
      new BatteryFeature(Context{.defaults = os.standardDefaults(),
                                 .power = os.power(),
                                 .ioRegistry = &os.ioRegistry(),
                                 .hid = &os.hid(),
                                 .tools = tools ? tools : std::make_shared<LiveToolRunner>(),
                                 .notices = services.notices(),
                                 .mainRunLoop = &os.mainRunLoop(),
                                 .mainQueue = &os.mainQueue(),
                                 .now = os.wallClock(),
                                 .applicationSupport = os.applicationSupportFolder()}));
}

PaneRegistration BatteryFeature::pane(std::shared_ptr<BatteryMonitor> monitor) {
  return {SettingsPane::battery, [monitor = std::move(monitor)](const SettingsServices&) {
            return platform::views::component<BatteryPane>(monitor, platform::Calendar::current(),
                                                           BatteryPane::appLocale());
          }};
}

void BatteryFeature::start() { monitor_->start(); }

void BatteryFeature::flush() {
  // A failure is logged by the store; the process ends all the same.
  (void)history_->flush();
}

}  // namespace pommelbox
