#pragma once
// The element that has the keyboard focus in the frontmost application, as
// Accessibility reports it. One reader serves every probe that asks what
// kind of element is focused or reads from it: the Windows keys' text and
// file-view probes, and typo correction's typing-field probe and screen-text
// reader. Which roles edit text is TextEditingRoles.h.
//
// Each element it asks is given a short messaging time-out, as the probes
// run inside event taps' callbacks: an application that does not answer in
// time counts as having no focused element.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Accessibility/AXUIElement.h"

namespace platform {
class Accessibility;
class Workspace;
}  // namespace platform

namespace pommelbox {

class FocusedElementReader {
 public:
  static constexpr double messagingTimeout = 0.2;

  FocusedElementReader(std::shared_ptr<platform::Workspace> workspace,
                       std::shared_ptr<platform::Accessibility> accessibility);

  // None when no application is in front, or its "AXFocusedUIElement"
  // cannot be read or is no element. The element carries the time-out.
  std::optional<platform::AXUIElement> focusedElement() const;
  // The focused element's "AXRole"; none when there is no focused element
  // or the role cannot be read or is no text.
  std::optional<std::string> role() const;

  // A text attribute of an element; none on any error or another kind.
  static std::optional<std::string> text(const platform::AXUIElement& element, std::string_view attribute);

 private:
  std::shared_ptr<platform::Workspace> workspace_;
  std::shared_ptr<platform::Accessibility> accessibility_;
};

}  // namespace pommelbox
