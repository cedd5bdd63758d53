#pragma once
// The control face of the simulated Accessibility: how tests play the world
// around it. Included by tests and by the stand-in itself, never by
// product code.

#include "Platform/Accessibility/Accessibility.h"

namespace platform {

class Accessibility::Control {
 public:
  // The control face of `accessibility`.
  static Control& of(Accessibility& accessibility) { return *accessibility.control_; }
  explicit Control(State& state) : state_(state) {}
  void grant() { state_.trusted = true; }
  void revoke() { state_.trusted = false; }
  void setGrantsOnPrompt(bool grants) { state_.grantsOnPrompt = grants; }
  int promptsShown() const { return state_.prompts; }

 private:
  State& state_;
};

// The control face of `accessibility`, for tests.
inline Accessibility::Control& controlOf(Accessibility& accessibility) {
  return Accessibility::Control::of(accessibility);
}

}  // namespace platform
