#pragma once
// The update check: an UpdateController for the running version, handed to
// the model in place of the throw-away one it was built with. At the start,
// before the model's, it runs the check that is due at launch and schedules
// the next ones every 6 hours; whether a check is due, and what it does, is the
// controller's decision. At quit the timer goes, so that no check starts
// while the app ends.

#include <memory>
#include <string>

#include "Platform/Foundation/Clock.h"
#include "PommelboxUI/App/AppFeature.h"

namespace platform {
class DefaultsDomain;
class DispatchQueue;
class RunLoop;
class Timer;
class Workspace;
namespace network {
class HttpTransport;
}
}  // namespace platform

namespace pommelbox {

class UpdateChecking;
class UpdateController;

class UpdatesFeature final : public AppFeature {
 public:
  static constexpr double checkInterval = 21600;

  struct Context {
    std::string appVersion;
    // Where updates are looked for; none: the maker's feed over `http`.
    std::shared_ptr<UpdateChecking> checker;
    std::shared_ptr<platform::network::HttpTransport> http;
    std::shared_ptr<platform::DefaultsDomain> defaults;
    // Opens a download.
    std::shared_ptr<platform::Workspace> workspace;
    platform::RunLoop* mainRunLoop = nullptr;
    platform::DispatchQueue* mainQueue = nullptr;
    platform::WallClock now;
    std::shared_ptr<AppModel> model;
  };

  explicit UpdatesFeature(const Context& context);
  ~UpdatesFeature() override;

  std::string_view name() const override { return "updates"; }
  Steps steps() const override { return {.start = StartStep::updates, .stop = QuitStep::updateTimer}; }
  void start() override;
  void stop() override;

  const std::shared_ptr<UpdateController>& controller() const { return controller_; }
  // None before the start.
  const std::shared_ptr<platform::Timer>& timer() const { return timer_; }

 private:
  platform::RunLoop* mainRunLoop_ = nullptr;
  std::shared_ptr<UpdateController> controller_;
  std::shared_ptr<platform::Timer> timer_;
};

}  // namespace pommelbox
