#pragma once
// The update check: an UpdateController for the running version, which the
// General and About panes show. At the start, before the switching model's,
// and every 6 hours from then on it asks the controller to check if a check
// is due; whether one is, and what it does, is the controller's decision.
// At quit the timer goes, so that no check starts while the app ends.

#include <memory>

#include "Platform/Foundation/RunLoop.h"
#include "PommelboxUI/Features/AppFeature.h"

namespace platform {
class Timer;
}  // namespace platform

namespace pommelbox {

class FeatureServices;
class UpdateController;

class UpdatesFeature final : public AppFeature {
 public:
  static constexpr double checkInterval = 21600;

  // Built over the app's services (FeatureServices.h): the launch's
  // checker, else the maker's feed over the program's HTTP transport.
  static std::shared_ptr<UpdatesFeature> create(const FeatureServices& services);
  ~UpdatesFeature() override;

  std::string_view name() const override { return "updates"; }
  Steps steps() const override { return {.start = StartStep::beforeRules, .stop = QuitStep::updateTimer}; }
  void addPaneParts(PaneParts& parts) const override { addPaneParts(parts, controller_); }
  void start() override;
  void stop() override;

  const std::shared_ptr<UpdateController>& controller() const { return controller_; }
  // None before the start.
  const std::shared_ptr<platform::Timer>& timer() const { return timer_; }

  // The General and About panes' update rows, over `controller`.
  static void addPaneParts(PaneParts& parts, std::shared_ptr<UpdateController> controller);

 private:
  explicit UpdatesFeature(const FeatureServices& services);

  platform::WeakRunLoop mainRunLoop_;
  std::shared_ptr<UpdateController> controller_;
  std::shared_ptr<platform::Timer> timer_;
};

}  // namespace pommelbox
