/*
 * Wires battery monitoring together from the app's services: one history store on a private JSON
 * file, a live level source and a live health source over the platform's power, registry, HID and
 * tool services, and one monitor that shares the store with the feature. The monitor owns the
 * reads and the notices; the feature only starts it and, at quit, flushes the same store the
 * monitor records into.
 */
#include "PommelboxUI/Battery/BatteryFeature.h"

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Services/PlatformServices.h"
#include "Platform/Views/Component.h"
#include "PommelboxCore/Battery/BatteryHistoryStore.h"
#include "PommelboxCore/Storage/PrivateJSONFile.h"
#include "PommelboxUI/Battery/BatteryHealthSource.h"
#include "PommelboxUI/Battery/BatteryMonitor.h"
#include "PommelboxUI/Battery/BatteryPane.h"
#include "PommelboxUI/Battery/BatterySettings.h"
#include "PommelboxUI/Battery/BatterySources.h"
#include "PommelboxUI/Features/FeatureServices.h"
#include "PommelboxUI/Shared/CutNoticeController.h"

namespace pommelbox {

BatteryFeature::BatteryFeature(const FeatureServices& services) {
  platform::PlatformServices& os = services.platform();
  // The store is kept in a member as well as handed to the monitor, so that flush() reaches the
  // very store the monitor writes.
  history_ = std::make_shared<BatteryHistoryStore>(
      PrivateJSONFile(PrivateJSONFile::defaultURL(BatteryHistoryStore::fileName, os.applicationSupportFolder())),
      platform::Calendar::current());
  auto source = std::make_shared<LiveBatterySource>(LiveBatterySource::Dependencies{
      .power = os.power(),
      .registry = os.ioRegistry(),
      .hid = os.hid(),
      .tools = os.tools(),
      // A program on virtual time waits on virtual time here too.
      .exchangeInVirtualTime = os.mainRunLoop().usesManualClock(),
  });
  monitor_ = BatteryMonitor::create({
      .settings = std::make_shared<BatterySettings>(os.standardDefaults()),
      .source = std::move(source),
      .healthSource = std::make_shared<LiveBatteryHealthSource>(os.power(), os.ioRegistry()),
      .historyStore = history_,
      .notice = services.notices(),
      .interval = BatteryMonitor::defaultInterval,
      .mainQueue = &os.mainQueue(),
      .now = os.wallClock(),
  });
}

BatteryFeature::~BatteryFeature() = default;

std::shared_ptr<BatteryFeature> BatteryFeature::create(const FeatureServices& services) {
  // Built with new because the constructor is private, which std::make_shared cannot reach.
  return std::shared_ptr<BatteryFeature>(new BatteryFeature(services));
}

PaneRegistration BatteryFeature::pane(std::shared_ptr<BatteryMonitor> monitor) {
  // The factory holds the monitor, so the monitor lives as long as the registration; each call
  // builds a fresh pane with the current calendar and the app's locale.
  return {batteryPane, [monitor = std::move(monitor)](const SettingsServices&) {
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
