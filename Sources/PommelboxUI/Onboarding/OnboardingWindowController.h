#pragma once
// The onboarding in a window of its own. Every show() starts a fresh
// onboarding at the key step in a new window, replacing an open one
// without marking anything. However the window closes afterwards (its
// close box, or the view's finish after Finish or Skip), onboarding is
// marked completed, once per window.

#include <memory>
#include <optional>

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Passkey.h"
#include "Platform/Foundation/Subscription.h"
#include "PommelboxUI/Features/PaneParts.h"

namespace platform {
class NotificationCenter;
class Window;
class WindowServer;
}  // namespace platform

namespace pommelbox {

class InputMethodSetupControlling;
class ShellPreferences;
class SwitchingModel;

// What another feature fills of the window: the app's input method, whose
// set-up is the last step.
struct OnboardingWindowSlots {
  static constexpr PaneSlot<std::shared_ptr<InputMethodSetupControlling>> inputMethodSetup{
      "onboarding.inputMethodSetup"};
};

class OnboardingWindowController final : public std::enable_shared_from_this<OnboardingWindowController> {
 public:
  struct Dependencies {
    // Where the first rule is made, and where the onboarding is marked
    // completed.
    std::shared_ptr<SwitchingModel> switching;
    std::shared_ptr<ShellPreferences> shell;
    std::shared_ptr<platform::WindowServer> windows;
    // Where the windows' will-close notifications are posted, and the main
    // queue their handler runs on.
    std::shared_ptr<platform::NotificationCenter> notifications;
    platform::WeakDispatchQueue mainQueue;
    // The app's input method, whose set-up is the last step; none: no such
    // step.
    std::shared_ptr<InputMethodSetupControlling> inputMethod;
  };

  static std::shared_ptr<OnboardingWindowController> create(Dependencies dependencies);

  OnboardingWindowController(platform::Passkey<OnboardingWindowController>, Dependencies dependencies);
  OnboardingWindowController(const OnboardingWindowController&) = delete;
  OnboardingWindowController& operator=(const OnboardingWindowController&) = delete;

  void show();
  // The window last shown, closed or not; none before the first show().
  const std::shared_ptr<platform::Window>& window() const { return window_; }

 private:
  void removeCloseObserver();

  Dependencies deps_;
  std::shared_ptr<platform::Window> window_;
  platform::Subscription closeObserver_;  // of the window shown, while it is open
};

}  // namespace pommelbox
