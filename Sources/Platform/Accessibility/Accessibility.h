#pragma once
// Accessibility trust of this process. The simulated system starts trusting
// the process; the control face grants and revokes, and decides what the user
// answers when a request shows the prompt.

#include <memory>

namespace platform {

class Accessibility {
 public:
  class Control;  // the face tests play the world with: AccessibilityControl.h

  Accessibility();
  ~Accessibility();
  Accessibility(const Accessibility&) = delete;
  Accessibility& operator=(const Accessibility&) = delete;

  // Never prompts.
  bool isProcessTrusted() const;
  // With `prompt` the system shows its prompt when the process is not trusted
  // (the user's answer is the control face's); answers the trust afterwards.
  bool isProcessTrustedWithOptions(bool prompt);

 private:
  struct State {
    bool trusted = true;
    bool grantsOnPrompt = false;
    int prompts = 0;
  };
  State state_;
  std::unique_ptr<Control> control_;
};

}  // namespace platform
