#pragma once
// The app's side of its Korean input method: the installer of the copy the
// app carries and the InputMethodController that drives the input method by
// distributed notification and keeps its settings. It shows and carries out
// the status menu's section, labels its own source in the menu bar through
// the switching model, and hands the onboarding its set-up step. The engine
// asks it before switching a rule's sources (language toggle, selection of
// the input method). It starts after the switching model and the
// keyboard's taps, as its first refresh may wait for the input method's
// answer, and the permission retry refreshes its status every 2 s.

#include <memory>

#include "Platform/Foundation/Subscription.h"
#include "PommelboxUI/Features/AppFeature.h"

namespace pommelbox {

class FeatureServices;
class InputMethodController;
class InputMethodControlling;

class InputMethodFeature final : public AppFeature {
 public:
  // Built over the app's services (FeatureServices.h) and the engine's
  // directory, catalogue and coordinator, which asks the controller from
  // then on; its section added to the status menu there, and its source's
  // label registered with the switching model. The engine must be built
  // before it.
  static std::shared_ptr<InputMethodFeature> create(const FeatureServices& services);
  ~InputMethodFeature() override;

  std::string_view name() const override { return "inputMethod"; }
  Steps steps() const override { return {.start = StartStep::afterTaps, .retry = RetryStep::inputMethod}; }
  void addPaneParts(PaneParts& parts) const override;
  void start() override;
  void retryIfPermitted() override;

  const std::shared_ptr<InputMethodController>& controller() const { return controller_; }

  // The Switching pane's input-method section over `controller`, which the
  // pane follows, and the onboarding's set-up step over it.
  static void addPaneParts(PaneParts& parts, std::shared_ptr<InputMethodControlling> controller);

 private:
  explicit InputMethodFeature(const FeatureServices& services);

  std::shared_ptr<InputMethodController> controller_;
  // Where the engine asks the controller before it switches.
  platform::Subscription imeLanguageToggle_;
  platform::Subscription imeSelect_;
  platform::Subscription sourceLabels_;
};

}  // namespace pommelbox
