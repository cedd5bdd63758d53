/*
 * Finds the focused Accessibility element: it asks the workspace for the frontmost app, builds
 * that app's application element from its process identifier, and reads its focused-element
 * attribute. role and text then read string attributes from the element found. Each element is
 * given the messaging time-out before it is queried.
 */
#include "PommelboxCore/Focus/FocusedElementReader.h"

#include "Platform/Accessibility/Accessibility.h"
#include "Platform/AppKit/Workspace.h"

namespace pommelbox {

FocusedElementReader::FocusedElementReader(std::shared_ptr<platform::Workspace> workspace,
                                           std::shared_ptr<platform::Accessibility> accessibility)
    : workspace_(std::move(workspace)), accessibility_(std::move(accessibility)) {}

std::optional<platform::AXUIElement> FocusedElementReader::focusedElement() const {
  const std::optional<platform::RunningApplication> app = workspace_->frontmostApplication();
  if (!app) return std::nullopt;
  platform::AXUIElement application = accessibility_->applicationElement(app->processIdentifier);
  // Set before the first attribute read, so a stalled application cannot hold up even this query
  // past the time-out.
  application.setMessagingTimeout(messagingTimeout);
  const platform::AXResult focused = application.attribute(platform::ax::focusedUIElement);
  const platform::AXUIElement* element = focused.element();
  if (element == nullptr) return std::nullopt;
  // The time-out is set again on the returned copy, so reads made through it later are bounded
  // too.
  platform::AXUIElement result = *element;
  result.setMessagingTimeout(messagingTimeout);
  return result;
}

std::optional<std::string> FocusedElementReader::role() const {
  const std::optional<platform::AXUIElement> element = focusedElement();
  if (!element) return std::nullopt;
  return text(*element, platform::ax::role);
}

std::optional<std::string> FocusedElementReader::text(const platform::AXUIElement& element,
                                                      std::string_view attribute) {
  const platform::AXResult result = element.attribute(attribute);
  if (const std::string* value = result.text()) return *value;
  return std::nullopt;
}

}  // namespace pommelbox
