#pragma once
// Accessibility: the trust of this process, and the element tree of the
// running applications (AXUIElement.h), reached from an application's
// element by its process id.
//
// The simulated system starts trusting the process; the control face grants
// and revokes, and decides what the user answers when a request shows the
// prompt. It also plays the applications: each has an element tree of the
// test's making, typically a focused text field that edits its text as keys
// are delivered to it (AccessibilityControl.h).

#include <sys/types.h>

#include <memory>

#include "Platform/Accessibility/AXUIElement.h"

namespace platform {

class Accessibility {
 public:
  class Control;  // the face tests play the world with: AccessibilityControl.h

  // The system-wide messaging time-out, in seconds, for element references
  // that set none.
  static constexpr double defaultMessagingTimeout = 6.0;

  Accessibility();
  ~Accessibility();
  Accessibility(const Accessibility&) = delete;
  Accessibility& operator=(const Accessibility&) = delete;

  // Never prompts.
  bool isProcessTrusted() const;
  // With `prompt` the system shows its prompt when the process is not trusted
  // (the user's answer is the control face's); answers the trust afterwards.
  bool isProcessTrustedWithOptions(bool prompt);

  // The element of the application running as `pid`. Always made; messages
  // to it answer `invalidElement` when no such application runs.
  AXUIElement applicationElement(pid_t pid) const;

 private:
  std::shared_ptr<AccessibilityCore> core_;
  std::unique_ptr<Control> control_;
};

}  // namespace platform
