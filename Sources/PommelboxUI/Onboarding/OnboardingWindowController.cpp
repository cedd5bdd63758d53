/*
 * Opens the onboarding in a fresh window on each `show`, closing any earlier one first. The view's
 * finish reaches the window through a shared slot that is filled once the window exists, and it
 * holds that window only weakly. A will-close observer on the shown window marks the onboarding
 * completed in the shell's preferences. It is cancelled before a replaced window closes and after
 * the shown window's first close.
 */
#include "PommelboxUI/Onboarding/OnboardingWindowController.h"

#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Onboarding/Onboarding.h"
#include "PommelboxUI/Onboarding/OnboardingView.h"
#include "PommelboxUI/Settings/ShellPreferences.h"

namespace pommelbox {

std::shared_ptr<OnboardingWindowController> OnboardingWindowController::create(Dependencies dependencies) {
  return std::make_shared<OnboardingWindowController>(platform::Passkey<OnboardingWindowController>{},
                                                      std::move(dependencies));
}

OnboardingWindowController::OnboardingWindowController(platform::Passkey<OnboardingWindowController>,
                                                       Dependencies dependencies)
    : deps_(std::move(dependencies)) {}

// Cancelling ends the will-close handler for the window it was registered on.
void OnboardingWindowController::removeCloseObserver() { closeObserver_.cancel(); }

void OnboardingWindowController::show() {
  // The window this one replaces closes without marking the onboarding done.
  removeCloseObserver();
  // Closing only after the observer is cancelled keeps the replaced window's close from marking
  // the onboarding completed.
  if (window_) window_->close();

  auto model = OnboardingModel::create({deps_.switching, deps_.shell, deps_.inputMethod}, OnboardingStep::key);
  // Set once the window exists; the view's finish closes it.
  auto finish = std::make_shared<std::function<void()>>();
  auto window = deps_.windows->makeWindow(
      {.style = platform::Window::titled | platform::Window::closable, .title = L10n::t(L10n::Key::appName)});
  window->setContent([model, finish] {
    return platform::views::component<OnboardingView>(model, std::function<void()>([finish] {
                                                        if (*finish) (*finish)();
                                                      }));
  });
  window->setContentSize({OnboardingView::width, OnboardingView::height});
  // The window stays alive after closing, as `window_` still refers to it.
  window->setReleasedWhenClosed(false);
  window->center();
  *finish = [weak = std::weak_ptr<platform::Window>(window)] {
    if (const auto w = weak.lock()) w->close();
  };
  // Without a notification center no observer is added, and closing the window marks nothing.
  if (deps_.notifications) {
    // The raw pointer serves only as the notification's object filter and for the identity check
    // in the handler.
    const platform::Window* shown = window.get();
    closeObserver_ = deps_.notifications->addObserver(platform::Window::willCloseNotification, shown, deps_.mainQueue,
                                                      [weak = weak_from_this(), shown](const platform::Notification&) {
                                                        const auto self = weak.lock();
                                                        if (!self) return;
                                                        // The observer is cancelled only when it still
                                                        // belongs to the current window; either way the
                                                        // close marks the onboarding completed.
                                                        if (self->window_.get() == shown) self->removeCloseObserver();
                                                        self->deps_.shell->markOnboardingCompleted();
                                                      });
  }
  window_ = std::move(window);
  window_->makeKeyAndOrderFront();
  // Activating the app brings the new key window in front of other applications.
  deps_.windows->activate();
}

}  // namespace pommelbox
