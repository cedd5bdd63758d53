#pragma once
// The app's side of its Korean input method: the installer of the copy the
// app carries and the InputMethodController that drives the input method by
// distributed notification and keeps its settings. It shows and carries out
// the status menu's section, labels its own source in the menu bar through
// the switching model, and hands the onboarding its set-up step. The engine
// asks it before switching a rule's sources (language toggle, selection of
// the input method). It starts after the switching model, and the
// permission retry refreshes its status every 2 s.

#include <memory>

#include "Platform/Foundation/Subscription.h"
#include "PommelboxUI/Features/AppFeature.h"
#include "PommelboxUI/StatusMenu/MenuPart.h"
#include "PommelboxUI/Switching/SwitchingModel.h"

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
  // Its Context filled in from the app's services (FeatureServices.h); its
  // section added to the status menu there, and its source's label
  // registered with the switching model. The engine must be built before
  // it.
  static std::shared_ptr<InputMethodFeature> create(const FeatureServices& services);
  ~InputMethodFeature() override;

  std::string_view name() const override { return "inputMethod"; }
  Steps steps() const override { return {.start = StartStep::inputMethod, .retry = RetryStep::inputMethod}; }
  void addPaneParts(PaneParts& parts) const override;
  void start() override;
  void retryIfPermitted() override;

  const std::shared_ptr<InputMethodController>& controller() const { return controller_; }

  // The status menu's section of `controller` and its rows; it observes it.
  static MenuPart menuPart(std::shared_ptr<InputMethodControlling> controller);
  // The label and badge of its source, after the language it types.
  static SwitchingModel::OwnSourceLabels sourceLabels(std::shared_ptr<InputMethodControlling> controller);
  // The Switching pane's input-method card and the onboarding's set-up
  // step over `controller`, and the settings window's following of it.
  static void addPaneParts(PaneParts& parts, std::shared_ptr<InputMethodControlling> controller);

 private:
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

  // The controller; the engine asks it from now on.
  explicit InputMethodFeature(const Context& context);

  // A preview's, filled in by create().
  InputMethodFeature();
  std::shared_ptr<InputMethodController> controller_;
  // Where the engine asks the controller before it switches.
  platform::Subscription imeLanguageToggle_;
  platform::Subscription imeSelect_;
  platform::Subscription sourceLabels_;
};

}  // namespace pommelbox
