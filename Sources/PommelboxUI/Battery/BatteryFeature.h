#pragma once
// Battery monitoring: the battery settings, the daily health history in
// "battery-history.json", and one BatteryMonitor over the live battery and
// health sources that reads every 300 s on its own queue and shows its
// notices in the app's notice panel. The monitor starts last of the
// features that need the rules; at quit a history write that failed tries
// once more.

#include <memory>
#include <string>

#include "Platform/Foundation/Clock.h"
#include "PommelboxUI/Features/AppFeature.h"

namespace platform {
class DefaultsDomain;
class DispatchQueue;
class HIDSystem;
class IORegistry;
class PowerManagement;
class RunLoop;
class Screens;
class WindowServer;
class Workspace;
}  // namespace platform

namespace pommelbox {

class BatteryHistoryStore;
class BatteryMonitor;
class CutNoticeController;
class FeatureServices;
class ToolRunning;

class BatteryFeature final : public AppFeature {
 public:
  // Its Context filled in from the app's services (FeatureServices.h).
  static std::shared_ptr<BatteryFeature> create(const FeatureServices& services);
  ~BatteryFeature() override;

  std::string_view name() const override { return "battery"; }
  Steps steps() const override { return {.start = StartStep::battery, .flush = QuitStep::pendingSaves}; }
  PaneTable panes(const PaneParts& /*parts*/) const override { return {pane(monitor_)}; }
  void start() override;
  void flush() override;

  const std::shared_ptr<BatteryMonitor>& monitor() const { return monitor_; }
  // The Battery pane over `monitor`.
  static PaneRegistration pane(std::shared_ptr<BatteryMonitor> monitor);

 private:
  struct Context {
    std::shared_ptr<platform::DefaultsDomain> defaults;
    std::shared_ptr<platform::PowerManagement> power;
    platform::IORegistry* ioRegistry = nullptr;
    platform::HIDSystem* hid = nullptr;
    // Runs "pmset" and "system_profiler".
    std::shared_ptr<ToolRunning> tools;
    // The app's one notice panel, which the features that show a short
    // notice share: a newer notice replaces the one on screen.
    std::shared_ptr<CutNoticeController> notices;
    platform::RunLoop* mainRunLoop = nullptr;
    platform::DispatchQueue* mainQueue = nullptr;
    platform::WallClock now;
    // Where the history is kept.
    std::string applicationSupport;
  };

  explicit BatteryFeature(const Context& context);

  // A preview's, filled in by create().
  BatteryFeature();
  std::shared_ptr<BatteryHistoryStore> history_;
  std::shared_ptr<BatteryMonitor> monitor_;
};

}  // namespace pommelbox
