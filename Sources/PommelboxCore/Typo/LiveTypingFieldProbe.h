#pragma once
// Whether the focused element of the frontmost application is a text field
// typo correction may type into, read through Accessibility with a 0.2 s
// messaging time-out on every element, so that a hung application holds
// the main thread up for no longer than that.

#include <memory>
#include <optional>

#include "PommelboxCore/Engine/TextEditingProbing.h"

namespace platform {
class AXUIElement;
class Accessibility;
class Workspace;
}  // namespace platform

namespace pommelbox {

class LiveTypingFieldProbe final : public TextEditingProbing {
 public:
  static constexpr double messagingTimeout = 0.2;

  LiveTypingFieldProbe(std::shared_ptr<platform::Workspace> workspace,
                       std::shared_ptr<platform::Accessibility> accessibility);

  // False on any failure: no frontmost application, no focused element, an
  // error or a time-out, a value of the wrong kind.
  bool isTextEditingFocused() override;

  // The focused element of the frontmost application, with the messaging
  // time-out set; none on any failure.
  static std::optional<platform::AXUIElement> focusedElement(const platform::Workspace& workspace,
                                                             const platform::Accessibility& accessibility);

 private:
  std::shared_ptr<platform::Workspace> workspace_;
  std::shared_ptr<platform::Accessibility> accessibility_;
};

}  // namespace pommelbox
