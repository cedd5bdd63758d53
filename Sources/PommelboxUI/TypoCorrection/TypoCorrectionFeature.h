#pragma once
// Typo correction: the English-model box, the watcher of the current input
// source, the replacer, the corrector and its tap under one
// TypoCorrectionController, which follows the application in front; the
// status item and the settings window follow its changes. It starts after
// the switching model, its tap made after the Windows keys' so that it sees
// a key before theirs, retries its tap every 2 s until both Accessibility
// and Input Monitoring are granted, and its tap stops at quit.

#include <memory>

#include "PommelboxUI/Features/AppFeature.h"

namespace pommelbox {

class FeatureServices;
class FrontmostAppObserver;
class TypoCorrectionController;
class TypoCorrectionControlling;

class TypoCorrectionFeature final : public AppFeature {
 public:
  // Built over the app's services (FeatureServices.h), its share of the
  // status menu added there; the engine must be built before it.
  static std::shared_ptr<TypoCorrectionFeature> create(const FeatureServices& services);
  ~TypoCorrectionFeature() override;

  std::string_view name() const override { return "typoCorrection"; }
  Steps steps() const override {
    return {.start = StartStep::taps, .retry = RetryStep::anyOrder, .stop = QuitStep::typoCorrectionTap};
  }
  void addPaneParts(PaneParts& parts) const override;
  // The application in front, reported at once, then the controller.
  void start() override;
  void retryIfPermitted() override;
  // The tap only: the user's switch stays as it is.
  void stop() override;

  const std::shared_ptr<TypoCorrectionController>& controller() const { return controller_; }

  // The Switching pane's typo-correction section over `controller`, which
  // the pane follows.
  static void addPaneParts(PaneParts& parts, std::shared_ptr<TypoCorrectionControlling> controller);

 private:
  explicit TypoCorrectionFeature(const FeatureServices& services);

  std::shared_ptr<TypoCorrectionController> controller_;
  std::shared_ptr<FrontmostAppObserver> frontmost_;
};

}  // namespace pommelbox
