#pragma once
// The Windows keys: their tap, the Finder cut, the focus probes, the window
// closer, a guest-key sender of their own and the Force Quit opener under one
// WindowsKeysController, which shows its notices in the app's notice panel
// and follows the application in front. It shows and carries out the
// status menu's row, and follows the switching model's rules from the
// moment it is built, so that it holds them before it starts. It starts
// after the switching model (the rules' trigger keys are reserved by
// then), its tap made before typo correction's, retries its tap every 2 s while Accessibility is missing, and its
// tap stops at quit.

#include <memory>

#include "Platform/Foundation/Subscription.h"
#include "PommelboxUI/Features/AppFeature.h"

namespace pommelbox {

class FeatureServices;
class FrontmostAppObserver;
class WindowsKeysController;

class WindowsKeysFeature final : public AppFeature {
 public:
  // Built over the app's services (FeatureServices.h); its row added to
  // the status menu there, and the rules followed. The engine must be
  // built before it.
  static std::shared_ptr<WindowsKeysFeature> create(const FeatureServices& services);
  ~WindowsKeysFeature() override;

  std::string_view name() const override { return "windowsKeys"; }
  Steps steps() const override {
    return {.start = StartStep::taps, .retry = RetryStep::anyOrder, .stop = QuitStep::windowsKeysTap};
  }
  void addPaneParts(PaneParts& parts) const override { addPaneParts(parts, controller_); }
  void retryIfPermitted() override;
  // The application in front, reported at once, then the controller.
  void start() override;
  // The tap only: the user's switch stays as it is.
  void stop() override;

  const std::shared_ptr<WindowsKeysController>& controller() const { return controller_; }

  // The Keyboard pane's Windows-keys and remap cards over `controller`,
  // which the pane follows.
  static void addPaneParts(PaneParts& parts, std::shared_ptr<WindowsKeysController> controller);

 private:
  explicit WindowsKeysFeature(const FeatureServices& services);

  std::shared_ptr<WindowsKeysController> controller_;
  std::shared_ptr<FrontmostAppObserver> frontmost_;
  platform::Subscription rules_;
};

}  // namespace pommelbox
