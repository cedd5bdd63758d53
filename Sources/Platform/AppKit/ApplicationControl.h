#pragma once
// The control face of the application: how tests play the system around
// it. Included by tests and by the stand-ins themselves, never by product
// code.

#include <string>
#include <vector>

#include "Platform/AppKit/Application.h"

namespace platform {

class Application::Control {
 public:
  // The control face of `app`.
  static Control& of(Application& app) { return *app.control_; }
  explicit Control(Application& app) : app_(app) {}

  // The system hands the app URLs to open, as one request (what a click on
  // a link does); the rules of the socket apply, the sender's excepted.
  void openURLs(const std::vector<std::string>& urls) { app_.openURLs(urls); }
  // The user asks the running app to reopen; answers the delegate's answer
  // (true without a delegate).
  bool reopen(bool hasVisibleWindows);
  // What SIGUSR1 does: print every status menu's rows.
  void printStatusMenus() { app_.printStatusMenus(); }
  // How many times the app was asked to come to the front.
  int activations() const { return activations_; }

 private:
  friend class Application;
  Application& app_;
  int activations_ = 0;
};

// The control face of `app`, for tests.
inline Application::Control& controlOf(Application& app) { return Application::Control::of(app); }

}  // namespace platform
