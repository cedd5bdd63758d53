#pragma once
// Battery monitoring: the battery settings, the daily health history in
// "battery-history.json", and one BatteryMonitor over the live battery and
// health sources that reads every 300 s on its own queue and shows its
// notices in the app's notice panel. The monitor starts with what
// has no order of its own; at quit a history write that failed tries once
// more.

#include <memory>

#include "PommelboxUI/Features/AppFeature.h"
#include "PommelboxUI/Features/SettingsPane.h"

namespace pommelbox {

class BatteryHistoryStore;
class BatteryMonitor;
class FeatureServices;

class BatteryFeature final : public AppFeature {
 public:
  // The Battery pane.
  static constexpr SettingsPane batteryPane{.id = "battery",
                                            .title = L10n::Key::tabBattery,
                                            .symbol = "battery.25",
                                            .group = SettingsGroup::basic,
                                            .rank = 40};

  // Built over the app's services (FeatureServices.h), its history in
  // their Application Support folder; "pmset" and "system_profiler" run
  // through the platform services' tool runner.
  static std::shared_ptr<BatteryFeature> create(const FeatureServices& services);
  ~BatteryFeature() override;

  std::string_view name() const override { return "battery"; }
  Steps steps() const override { return {.start = StartStep::anyOrder, .flush = QuitStep::pendingSaves}; }
  PaneTable panes(const PaneParts& /*parts*/) const override { return {pane(monitor_)}; }
  void start() override;
  void flush() override;

  const std::shared_ptr<BatteryMonitor>& monitor() const { return monitor_; }
  // The Battery pane over `monitor`.
  static PaneRegistration pane(std::shared_ptr<BatteryMonitor> monitor);

 private:
  explicit BatteryFeature(const FeatureServices& services);

  std::shared_ptr<BatteryHistoryStore> history_;
  std::shared_ptr<BatteryMonitor> monitor_;
};

}  // namespace pommelbox
