#pragma once
// The control face of the simulated Screens: how tests play the world
// around it. Included by tests and by the stand-in itself, never by
// product code.

#include "Platform/AppKit/Screens.h"

namespace platform {

class Screens::Control {
 public:
  // The control face of `screens`.
  static Control& of(Screens& screens) { return *screens.control_; }
  explicit Control(Screens& screens) : screens_(screens) {}
  // Displays connected, disconnected or rearranged: the new list, primary
  // screen first.
  void setScreens(std::vector<Screen> screens) {
    screens_.screens_ = std::move(screens);
    screens_.changed_.send();
  }
  // The user works on the screen at `index` of the list (one out of the
  // list: the first).
  void setMainScreen(std::size_t index) { screens_.mainIndex_ = index; }

 private:
  Screens& screens_;
};

// The control face of `screens`, for tests.
inline Screens::Control& controlOf(Screens& screens) { return Screens::Control::of(screens); }

}  // namespace platform
