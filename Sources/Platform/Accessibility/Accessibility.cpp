#include "Platform/Accessibility/Accessibility.h"
#include "Platform/Accessibility/AccessibilityControl.h"

namespace platform {

Accessibility::Accessibility() : control_(std::make_unique<Control>(state_)) {}
Accessibility::~Accessibility() = default;

bool Accessibility::isProcessTrusted() const { return state_.trusted; }

bool Accessibility::isProcessTrustedWithOptions(bool prompt) {
  if (prompt && !state_.trusted) {
    ++state_.prompts;
    if (state_.grantsOnPrompt) state_.trusted = true;
  }
  return state_.trusted;
}


}  // namespace platform
