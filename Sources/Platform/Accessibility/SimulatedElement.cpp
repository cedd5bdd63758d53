#include <algorithm>

#include "Platform/Accessibility/AccessibilityControl.h"

// g++ 12 at -O1 reports the vector inside an inactive alternative of
// SimulatedAnswer as maybe uninitialised when the variant is moved into an
// optional; it is not.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace platform {

std::shared_ptr<SimulatedElement> SimulatedElement::make(std::string role, std::optional<std::string> subrole) {
  return std::make_shared<SimulatedElement>(std::move(role), std::move(subrole));
}

// Role and subrole go into the ordinary attribute map, so failAttribute and removeAttribute work
// on them like any other attribute.
SimulatedElement::SimulatedElement(std::string role, std::optional<std::string> subrole) {
  setAttribute(ax::role, AXValue(std::move(role)));
  if (subrole) setAttribute(ax::subrole, AXValue(std::move(*subrole)));
}

SimulatedElement::~SimulatedElement() = default;

// Replaces any earlier slot of that name, whatever it held; an injected failure for the name still
// wins on every read.
void SimulatedElement::setAttribute(const std::string& name, AXValue value, bool settable) {
  attributes_[name] = Slot{std::move(value), settable};
}

// Element slots are never settable, and write() refuses them because their answer is not an
// AXValue.
void SimulatedElement::setAttribute(const std::string& name, std::shared_ptr<SimulatedElement> element) {
  attributes_[name] = Slot{std::move(element), false};
}

void SimulatedElement::setAttribute(const std::string& name, std::vector<std::shared_ptr<SimulatedElement>> elements) {
  attributes_[name] = Slot{std::move(elements), false};
}

// Readers get noValue instead of attributeUnsupported, and settable() reports false because the
// slot holds no AXValue.
void SimulatedElement::setNoValue(const std::string& name) { attributes_[name] = Slot{AXError::noValue, false}; }

// Only the stored slot goes; an injected failure or a computed answer for the name still applies.
void SimulatedElement::removeAttribute(const std::string& name) { attributes_.erase(name); }

// Passing nullopt or success clears the injected failure; any other error is then returned by
// plain and parameterized reads, writes and settable queries of the name.
void SimulatedElement::failAttribute(const std::string& name, std::optional<AXError> error) {
  if (error && *error != AXError::success) {
    failures_[name] = *error;
  } else {
    failures_.erase(name);
  }
}

// An empty function removes the answer, so reads fall through to the computed hooks.
void SimulatedElement::setParameterizedAttribute(const std::string& name,
                                                 std::function<SimulatedAnswer(const AXValue&)> answer) {
  if (answer) {
    parameterized_[name] = std::move(answer);
  } else {
    parameterized_.erase(name);
  }
}

void SimulatedElement::setAction(const std::string& name, std::function<AXError()> perform) {
  if (perform) {
    actions_[name] = std::move(perform);
  } else {
    actions_.erase(name);
  }
}

// Checked before the action table, so a failure can be reported even for an action that was never
// set.
void SimulatedElement::failAction(const std::string& name, std::optional<AXError> error) {
  if (error && *error != AXError::success) {
    actionFailures_[name] = *error;
  } else {
    actionFailures_.erase(name);
  }
}

// A stored slot hides a computed value of the same name, so a subclass value can be overridden by
// setAttribute.
SimulatedAnswer SimulatedElement::answer(std::string_view name) const {
  if (const auto failure = failures_.find(name); failure != failures_.end()) return failure->second;
  if (const auto slot = attributes_.find(name); slot != attributes_.end()) return slot->second.answer;
  if (auto value = computed(name)) return std::move(*value);
  return AXError::attributeUnsupported;
}

// Shares the failure table with plain reads, so one failAttribute covers both forms.
SimulatedAnswer SimulatedElement::answer(std::string_view name, const AXValue& parameter) const {
  if (const auto failure = failures_.find(name); failure != failures_.end()) return failure->second;
  if (const auto answer = parameterized_.find(name); answer != parameterized_.end()) return answer->second(parameter);
  if (auto value = computed(name, parameter)) return std::move(*value);
  return AXError::attributeUnsupported;
}

// Types must match exactly: writing a number to a settable string slot gives illegalArgument, and
// only a name with no slot reaches computedWrite.
AXError SimulatedElement::write(std::string_view name, const AXValue& value) {
  if (const auto failure = failures_.find(name); failure != failures_.end()) return failure->second;
  if (const auto slot = attributes_.find(name); slot != attributes_.end()) {
    const AXValue* current = std::get_if<AXValue>(&slot->second.answer);
    if (!slot->second.settable || current == nullptr) return AXError::attributeUnsupported;
    if (current->kind() != value.kind()) return AXError::illegalArgument;
    slot->second.answer = value;
    return AXError::success;
  }
  if (const auto written = computedWrite(name, value)) return *written;
  return AXError::attributeUnsupported;
}

// The answer is a boolean AXValue, or the injected error.
SimulatedAnswer SimulatedElement::settable(std::string_view name) const {
  if (const auto failure = failures_.find(name); failure != failures_.end()) return failure->second;
  if (const auto slot = attributes_.find(name); slot != attributes_.end()) {
    return AXValue(slot->second.settable && std::holds_alternative<AXValue>(slot->second.answer));
  }
  if (const auto settable = computedSettable(name)) return AXValue(*settable);
  return AXError::attributeUnsupported;
}

AXError SimulatedElement::perform(std::string_view action) {
  if (const auto failure = actionFailures_.find(action); failure != actionFailures_.end()) return failure->second;
  const auto it = actions_.find(action);
  if (it == actions_.end()) return AXError::actionUnsupported;
  // The action may change this element's actions (a press that closes).
  const auto perform = it->second;
  const AXError result = perform();
  // Only successful actions are recorded in performed_.
  if (result == AXError::success) performed_.emplace_back(action);
  return result;
}

// The base element derives nothing; subclasses override these hooks.
std::optional<SimulatedAnswer> SimulatedElement::computed(std::string_view) const { return std::nullopt; }

std::optional<SimulatedAnswer> SimulatedElement::computed(std::string_view, const AXValue&) const {
  return std::nullopt;
}

std::optional<AXError> SimulatedElement::computedWrite(std::string_view, const AXValue&) { return std::nullopt; }

std::optional<bool> SimulatedElement::computedSettable(std::string_view) const { return std::nullopt; }

// Windows.

SimulatedWindow::SimulatedWindow(std::string title, bool closeButton)
    : SimulatedElement(ax::windowRole, ax::standardWindowSubrole) {
  setAttribute(ax::title, AXValue(std::move(title)));
  // Without a close button the window has no closeButton attribute at all, which reads as
  // attributeUnsupported.
  if (!closeButton) return;
  closeButton_ = SimulatedElement::make(ax::buttonRole, ax::closeButtonSubrole);
  setAttribute(ax::closeButton, closeButton_);
}

std::optional<SimulatedAnswer> SimulatedWindow::computed(std::string_view name) const {
  if (name == ax::position) return SimulatedAnswer(AXValue(position_));
  if (name == ax::size) return SimulatedAnswer(AXValue(size_));
  return std::nullopt;
}

// Accepted writes are logged and report success even when the window is fixed; then the stored
// geometry stays as it was.
std::optional<AXError> SimulatedWindow::computedWrite(std::string_view name, const AXValue& value) {
  if (name == ax::position) {
    const auto point = value.point();
    if (!point) return AXError::illegalArgument;
    writes_.push_back({std::string(name), value});
    if (movable_) position_ = *point;
    return AXError::success;
  }
  if (name == ax::size) {
    const auto size = value.size();
    if (!size) return AXError::illegalArgument;
    writes_.push_back({std::string(name), value});
    // Each dimension is raised to its minimum: with a minimum of 100×50, writing 80×200 stores
    // 100×200.
    if (resizable_) size_ = {std::max(size->width, minimumSize_.width), std::max(size->height, minimumSize_.height)};
    return AXError::success;
  }
  return std::nullopt;
}

// Settability follows the movable and resizable flags, not the write path.
std::optional<bool> SimulatedWindow::computedSettable(std::string_view name) const {
  if (name == ax::position) return movable_;
  if (name == ax::size) return resizable_;
  return std::nullopt;
}

// Applications.

SimulatedApplication::SimulatedApplication(pid_t pid)
    : SimulatedElement(ax::applicationRole, std::nullopt), pid_(pid) {}

// The application must already be owned by a shared_ptr, since shared_from_this is used.
std::shared_ptr<SimulatedWindow> SimulatedApplication::addWindow(std::string title, bool closeButton) {
  auto window = std::make_shared<SimulatedWindow>(std::move(title), closeButton);
  if (const auto& button = window->closeButton()) {
    const std::weak_ptr<SimulatedApplication> app = std::static_pointer_cast<SimulatedApplication>(shared_from_this());
    // The press action holds weak references, so the button keeps neither its window nor the
    // application alive; it reports success even if either is gone.
    button->setAction(ax::press, [app, weakWindow = std::weak_ptr<SimulatedWindow>(window)] {
      const auto owner = app.lock();
      const auto closing = weakWindow.lock();
      if (owner && closing) owner->closeWindow(*closing);
      return AXError::success;
    });
  }
  // Newest first, so frontmostOr falls back to the window added last.
  windows_.insert(windows_.begin(), window);
  return window;
}

// A window that no longer belongs to the application is ignored.
void SimulatedApplication::closeWindow(const SimulatedWindow& window) {
  const auto it = std::find_if(windows_.begin(), windows_.end(), [&](const auto& w) { return w.get() == &window; });
  if (it == windows_.end()) return;
  // Kept alive until the bookkeeping is done: the caller may be the window's
  // own close button.
  const auto closing = *it;
  windows_.erase(it);
  if (focusedWindow_ == closing) focusedWindow_.reset();
  if (mainWindow_ == closing) mainWindow_.reset();
  closing->remove();
  if (const auto& button = closing->closeButton()) button->remove();
}

// The chosen window if one is set, otherwise the first in the list; null when there are no
// windows.
std::shared_ptr<SimulatedWindow> SimulatedApplication::frontmostOr(
    const std::shared_ptr<SimulatedWindow>& chosen) const {
  if (chosen) return chosen;
  return windows_.empty() ? nullptr : windows_.front();
}

// The windows attribute is a copy of the list, newest first.
std::optional<SimulatedAnswer> SimulatedApplication::computed(std::string_view name) const {
  if (name == ax::focusedUIElement) return SimulatedAnswer(focused_);
  if (name == ax::windows) {
    return SimulatedAnswer(std::vector<std::shared_ptr<SimulatedElement>>(windows_.begin(), windows_.end()));
  }
  if (name == ax::focusedWindow) return SimulatedAnswer(std::shared_ptr<SimulatedElement>(frontmostOr(focusedWindow_)));
  if (name == ax::mainWindow) return SimulatedAnswer(std::shared_ptr<SimulatedElement>(frontmostOr(mainWindow_)));
  return std::nullopt;
}

}  // namespace platform
