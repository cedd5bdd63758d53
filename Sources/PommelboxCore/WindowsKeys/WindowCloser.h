#pragma once
// Option+F4: closes the front window by pressing its close button through
// Accessibility and, when the user wants it, quits the app whose last
// window that was.

#include <memory>

#include "Platform/Foundation/DispatchQueue.h"

namespace platform {
class Accessibility;
class Workspace;
}  // namespace platform

namespace pommelbox {

class WindowClosing {
 public:
  virtual ~WindowClosing() = default;
  // Presses the close button of the front window, later, and with
  // `quitIfLast` quits the app when that was its last window. Returns at once.
  virtual void closeFrontWindow(bool quitIfLast) = 0;
};

// The close runs on the main queue after the tap's callback has returned:
// the focused window, else the main window, of the frontmost app has its
// close button pressed. Nothing else is sent in its place: no app, no
// window, no close button or a refused press leave everything as it was.
// Half a second after a close with `quitIfLast`, the app is asked to quit
// when WindowCloseRules::shouldQuit holds for its remaining windows; a
// window list that cannot be read counts as one window.
class LiveWindowCloser final : public WindowClosing {
 public:
  static constexpr double messagingTimeout = 0.2;
  static constexpr double quitCheckDelay = 0.5;

  LiveWindowCloser(std::shared_ptr<platform::Workspace> workspace,
                   std::shared_ptr<platform::Accessibility> accessibility, platform::WeakDispatchQueue mainQueue);

  void closeFrontWindow(bool quitIfLast) override;

 private:
  std::shared_ptr<platform::Workspace> workspace_;
  std::shared_ptr<platform::Accessibility> accessibility_;
  platform::WeakDispatchQueue mainQueue_;
};

}  // namespace pommelbox
