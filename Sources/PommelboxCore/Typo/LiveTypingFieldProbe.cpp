#include "PommelboxCore/Typo/LiveTypingFieldProbe.h"

#include "Platform/Accessibility/Accessibility.h"
#include "Platform/AppKit/Workspace.h"
#include "PommelboxCore/Typo/TypingFieldRoles.h"

namespace pommelbox {

namespace {

// Text, or none for an error or a value of another kind.
std::optional<std::string> textOf(const platform::AXResult& result) {
  if (const std::string* text = result.text()) return *text;
  return std::nullopt;
}

}  // namespace

LiveTypingFieldProbe::LiveTypingFieldProbe(std::shared_ptr<platform::Workspace> workspace,
                                           std::shared_ptr<platform::Accessibility> accessibility)
    : workspace_(std::move(workspace)), accessibility_(std::move(accessibility)) {}

std::optional<platform::AXUIElement> LiveTypingFieldProbe::focusedElement(const platform::Workspace& workspace,
                                                                          const platform::Accessibility& accessibility) {
  const auto front = workspace.frontmostApplication();
  if (!front) return std::nullopt;
  platform::AXUIElement application = accessibility.applicationElement(front->processIdentifier);
  application.setMessagingTimeout(messagingTimeout);
  const platform::AXResult focused = application.attribute(platform::ax::focusedUIElement);
  const platform::AXUIElement* element = focused.element();
  if (element == nullptr) return std::nullopt;
  platform::AXUIElement out = *element;
  out.setMessagingTimeout(messagingTimeout);
  return out;
}

bool LiveTypingFieldProbe::isTextEditingFocused() {
  const auto element = focusedElement(*workspace_, *accessibility_);
  if (!element) return false;
  const platform::AXResult role = element->attribute(platform::ax::role);
  if (!role.ok()) return false;
  // A failed subrole only means there is none.
  return TypingFieldRoles::isTypable(textOf(role), textOf(element->attribute(platform::ax::subrole)));
}

}  // namespace pommelbox
