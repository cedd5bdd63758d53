#pragma once
// The app's side of its Korean input method: the installer of the copy the
// app carries and the InputMethodController that drives the input method by
// distributed notification and keeps its settings. It shows and carries out
// the status menu's section, labels its own source in the menu bar, and
// hands the onboarding its set-up step. Once the model is built the engine
// asks it before switching a rule's sources (language toggle, selection of
// the input method). It starts after the model, and the permission retry
// refreshes its status every 2 s.

#include <memory>

#include "PommelboxUI/App/AppFeature.h"

namespace platform {
class DefaultsDomain;
class DispatchQueue;
class DistributedNotificationCenter;
class Workspace;
}  // namespace platform

namespace pommelbox {

class EngineCoordinator;
class FeatureServices;
class InputMethodController;
class InputMethodControlling;
class InputSourceCatalog;
class InputSourceDirectory;

class InputMethodFeature final : public AppFeature {
 public:
  struct Context {
    std::shared_ptr<platform::Workspace> workspace;
    platform::DistributedNotificationCenter* notifications = nullptr;
    // The input method's own defaults domain; null when it cannot be opened.
    std::shared_ptr<platform::DefaultsDomain> inputMethodDefaults;
    std::shared_ptr<platform::DefaultsDomain> defaults;
    platform::DispatchQueue* mainQueue = nullptr;
    std::shared_ptr<InputSourceDirectory> directory;
    // The engine's.
    std::shared_ptr<InputSourceCatalog> catalog;
    std::shared_ptr<EngineCoordinator> engine;
  };

  explicit InputMethodFeature(const Context& context);
  // Its Context filled in from the app's services (FeatureServices.h);
  // the engine must be built before it.
  static std::shared_ptr<InputMethodFeature> create(const FeatureServices& services);
  ~InputMethodFeature() override;

  std::string_view name() const override { return "inputMethod"; }
  Steps steps() const override { return {.start = StartStep::inputMethod, .retry = RetryStep::inputMethod}; }
  void contribute(AppModel::Dependencies& model) override;
  void addPaneParts(PaneParts& parts) const override;
  void modelBuilt(const std::shared_ptr<AppModel>& model) override;
  void start() override;
  void retryIfPermitted() override;

  const std::shared_ptr<InputMethodController>& controller() const { return controller_; }

  // The model's share of `controller`: the menu's section and its rows, the
  // label and badge of its source, and its change announcements.
  static void contribute(AppModel::Dependencies& model, std::shared_ptr<InputMethodControlling> controller);
  // The Switching pane's input-method card and the onboarding's set-up
  // step, over `controller`.
  static void addPaneParts(PaneParts& parts, std::shared_ptr<InputMethodControlling> controller);

 private:
  // A preview's, filled in by create().
  InputMethodFeature();
  std::shared_ptr<EngineCoordinator> engine_;
  std::shared_ptr<InputMethodController> controller_;
};

}  // namespace pommelbox
