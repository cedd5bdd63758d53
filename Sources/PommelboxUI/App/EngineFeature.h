#pragma once
// The switching engine as the app runs it: the listen-only and active taps,
// the input-source service, the secure-input state and the guest-key
// sender under one EngineCoordinator, and the catalogue of input sources
// that typo correction and the input method share. Nothing starts it but
// the model, which this module holds once it is built: the start loads the
// rules and starts an enabled engine, the permission retry starts one that
// a missing permission held back, and the quit stops it, last of all.

#include <memory>

#include "Platform/Foundation/Clock.h"
#include "PommelboxUI/App/AppFeature.h"

namespace platform {
class Accessibility;
class DefaultsDomain;
class DispatchQueue;
class EventSystem;
class InputSourceRegistry;
class RunLoop;
}  // namespace platform

namespace pommelbox {

class EngineCoordinator;
class FeatureServices;
class InputSourceCatalog;

class EngineFeature final : public AppFeature {
 public:
  // The longest modifier tap, in seconds.
  static constexpr double tapMaximum = 0.5;

  struct Context {
    std::shared_ptr<platform::EventSystem> events;
    std::shared_ptr<platform::Accessibility> accessibility;
    std::shared_ptr<platform::InputSourceRegistry> inputSources;
    // Where the input-source service keeps what it learnt of slow switches.
    std::shared_ptr<platform::DefaultsDomain> defaults;
    platform::RunLoop* mainRunLoop = nullptr;
    platform::DispatchQueue* mainQueue = nullptr;
    platform::UptimeClock uptime;
  };

  // Builds the engine, unstarted.
  explicit EngineFeature(const Context& context);
  // Its Context filled in from the app's services (FeatureServices.h).
  static std::shared_ptr<EngineFeature> create(const FeatureServices& services);
  ~EngineFeature() override;

  std::string_view name() const override { return "engine"; }
  Steps steps() const override {
    return {.start = StartStep::model, .retry = RetryStep::engine, .stop = QuitStep::engine};
  }
  void contribute(AppModel::Dependencies& model) override;
  void modelBuilt(const std::shared_ptr<AppModel>& model) override { model_ = model; }
  PaneTable panes(const PaneParts& parts) const override { return panes(model_, parts); }
  void start() override;
  void retryIfPermitted() override;
  void stop() override;

  const std::shared_ptr<EngineCoordinator>& engine() const { return engine_; }
  const std::shared_ptr<InputSourceCatalog>& catalog() const { return catalog_; }
  // Null until the launch built it.
  const std::shared_ptr<AppModel>& model() const { return model_; }

  // The Switching pane, filled in by `parts`, and the Diagnostics pane,
  // both over `model`.
  static PaneTable panes(std::shared_ptr<AppModel> model, const PaneParts& parts);

 private:
  std::shared_ptr<InputSourceCatalog> catalog_;
  std::shared_ptr<EngineCoordinator> engine_;
  std::shared_ptr<AppModel> model_;
};

}  // namespace pommelbox
