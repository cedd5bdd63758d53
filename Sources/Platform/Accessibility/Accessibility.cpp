/*
 * A simulated Accessibility service: trust, element references, the window server's list, and a
 * control face for tests, all sharing one AccessibilityCore. Every AXUIElement message first
 * passes reach(), which checks that the core and the element still exist, that the element is not
 * removed, that the process is trusted, and how long the element takes to answer. The element's
 * answer then goes through received(), which turns simulated elements into references for the same
 * process id. The control face writes the same core: trust, applications, key translators and the
 * window list. It also routes key-downs to the focused text field of the frontmost application.
 */
#include "Platform/Accessibility/Accessibility.h"

#include <algorithm>

#include "Platform/Accessibility/AccessibilityControl.h"
#include "Platform/Accessibility/AccessibilityCore.h"
#include "Platform/AppKit/Workspace.h"
#include "Platform/Events/Event.h"
#include "Platform/Events/EventSystemControl.h"
#include "Platform/InputSources/InputSourceRegistry.h"

namespace platform {

// control_ is built from core_, which works only because core_ is declared first and so is
// initialised first; both then share one core.
Accessibility::Accessibility()
    : core_(std::make_shared<AccessibilityCore>()), control_(std::make_unique<Control>(core_)) {}
Accessibility::~Accessibility() = default;

bool Accessibility::isProcessTrusted() const { return core_->trusted; }

// A prompt is counted only when one is asked for and the process is not yet trusted, so a trusted
// process never adds to promptsShown. With grantsOnPrompt false, each such call counts one more
// prompt and answers false.
bool Accessibility::isProcessTrustedWithOptions(bool prompt) {
  if (prompt && !core_->trusted) {
    ++core_->prompts;
    if (core_->grantsOnPrompt) core_->trusted = true;
  }
  return core_->trusted;
}

AXUIElement Accessibility::applicationElement(pid_t pid) const {
  const auto it = core_->applications.find(pid);
  // The reference is made even when no application runs under the pid. Its element is then null,
  // so reach() answers invalidElement, and the kept pid still tells it apart from references for
  // other processes.
  return core_->reference(it == core_->applications.end() ? nullptr : it->second, pid);
}

// Element references.

std::variant<std::shared_ptr<SimulatedElement>, AXError> AXUIElement::reach() const {
  // Checks run in a fixed order: a gone or removed element is invalidElement even when trust is
  // revoked, and trust is checked before any time is charged. With a response time of 10 and no
  // time-out set, the limit is 6, so 6 seconds are added to secondsWaited and the call fails with
  // cannotComplete. With a response time of 2 and a time-out of 3, 2 seconds are added and the
  // element is returned.
  const auto core = core_.lock();
  auto element = element_.lock();
  if (!core || !element || element->isRemoved()) return AXError::invalidElement;
  if (!core->trusted) return AXError::apiDisabled;
  if (const auto responds = element->responseTime()) {
    const double limit = timeout_ > 0 ? timeout_ : Accessibility::defaultMessagingTimeout;
    core->secondsWaited += std::min(*responds, limit);
    if (*responds > limit) return AXError::cannotComplete;
  }
  return element;
}

namespace {

// A null element answers noValue, while null entries in a list are dropped, so an array may be
// shorter than the simulated list. Every reference made here carries the pid of the reference that
// asked.
AXResult received(const SimulatedAnswer& answer, AccessibilityCore& core, pid_t pid) {
  struct Convert {
    AccessibilityCore& core;
    pid_t pid;
    AXResult operator()(AXError error) const { return error; }
    AXResult operator()(const AXValue& value) const { return value; }
    AXResult operator()(const std::shared_ptr<SimulatedElement>& element) const {
      if (!element) return AXError::noValue;
      return AXValue(core.reference(element, pid));
    }
    AXResult operator()(const std::vector<std::shared_ptr<SimulatedElement>>& elements) const {
      AXValue::Array array;
      array.reserve(elements.size());
      for (const auto& element : elements) {
        if (element) array.emplace_back(core.reference(element, pid));
      }
      return AXValue(std::move(array));
    }
  };
  return std::visit(Convert{core, pid}, answer);
}

}  // namespace

AXResult AXUIElement::attribute(std::string_view name) const {
  auto reached = reach();
  if (const AXError* error = std::get_if<AXError>(&reached)) return *error;
  // The element stays alive through the shared pointer that reach() returned for the length of the
  // call.
  return received(std::get<0>(reached)->answer(name), *core_.lock(), *pid_);
}

AXResult AXUIElement::parameterizedAttribute(std::string_view name, const AXValue& parameter) const {
  auto reached = reach();
  if (const AXError* error = std::get_if<AXError>(&reached)) return *error;
  return received(std::get<0>(reached)->answer(name, parameter), *core_.lock(), *pid_);
}

AXError AXUIElement::setAttribute(std::string_view name, const AXValue& value) const {
  auto reached = reach();
  if (const AXError* error = std::get_if<AXError>(&reached)) return *error;
  // A write answers only an error, so it needs no conversion through received().
  return std::get<0>(reached)->write(name, value);
}

AXResult AXUIElement::isAttributeSettable(std::string_view name) const {
  auto reached = reach();
  if (const AXError* error = std::get_if<AXError>(&reached)) return *error;
  return received(std::get<0>(reached)->settable(name), *core_.lock(), *pid_);
}

AXError AXUIElement::performAction(std::string_view action) const {
  auto reached = reach();
  if (const AXError* error = std::get_if<AXError>(&reached)) return *error;
  return std::get<0>(reached)->perform(action);
}

std::optional<pid_t> AXUIElement::processID() const { return pid_; }

// Only the two window_list option bits are looked at; for example, options 17 applies both
// filters. An entry without kCGWindowIsOnscreen, or without kCGWindowLayer, is kept. Entries are
// copied as they are, with no check of their other keys.
std::optional<PlistValue::Array> Accessibility::copyWindowListInfo(std::uint32_t options) const {
  if (!core_->windowList) return std::nullopt;
  PlistValue::Array list;
  for (const PlistValue& entry : *core_->windowList) {
    if ((options & window_list::optionOnScreenOnly) != 0) {
      const PlistValue* onScreen = entry.member(window_list::isOnscreen);
      if (onScreen != nullptr && onScreen->boolValue() == false) continue;
    }
    if ((options & window_list::optionExcludeDesktopElements) != 0) {
      const PlistValue* layer = entry.member(window_list::layer);
      if (layer != nullptr && layer->integerValue() == window_list::desktopLayer) continue;
    }
    list.push_back(entry);
  }
  return list;
}

bool AXUIElement::operator==(const AXUIElement& other) const {
  // By identity, also once the element is gone; references to nothing are
  // told apart by the process they were made for.
  const bool sameElement = !element_.owner_before(other.element_) && !other.element_.owner_before(element_);
  return sameElement && pid_ == other.pid_;
}

// Control face.

void Accessibility::Control::setWindowList(std::optional<PlistValue::Array> windows) {
  core_->windowList = std::move(windows);
}

// The entry always reads as on screen. The pid is widened to a 64-bit integer, as the window
// server's integers are.
PlistValue Accessibility::Control::windowEntry(const WindowEntry& entry) {
  namespace wl = window_list;
  return PlistValue::Dictionary{
      {wl::ownerPID, PlistValue(std::int64_t{entry.pid})},
      {wl::layer, PlistValue(entry.layer)},
      {wl::alpha, PlistValue(entry.alpha)},
      {wl::isOnscreen, PlistValue(true)},
      {wl::bounds, PlistValue::Dictionary{{wl::boundsX, entry.x},
                                          {wl::boundsY, entry.y},
                                          {wl::boundsWidth, entry.width},
                                          {wl::boundsHeight, entry.height}}},
  };
}

void Accessibility::Control::grant() { core_->trusted = true; }
void Accessibility::Control::revoke() { core_->trusted = false; }
void Accessibility::Control::setGrantsOnPrompt(bool grants) { core_->grantsOnPrompt = grants; }
int Accessibility::Control::promptsShown() const { return core_->prompts; }

std::shared_ptr<SimulatedApplication> Accessibility::Control::addApplication(pid_t pid) {
  // Removing first marks the old application and its elements as removed. References taken before
  // the replacement then answer invalidElement and compare unequal to the new application's
  // references.
  removeApplication(pid);
  auto app = std::make_shared<SimulatedApplication>(pid);
  core_->applications[pid] = app;
  return app;
}

void Accessibility::Control::removeApplication(pid_t pid) {
  const auto it = core_->applications.find(pid);
  if (it == core_->applications.end()) return;
  // References hold the element only weakly, so they see the removal through this flag even while
  // a test still holds the element itself.
  it->second->remove();
  if (const auto& focused = it->second->focusedElement()) focused->remove();
  for (const auto& window : it->second->windows()) window->remove();
  core_->applications.erase(it);
}

std::shared_ptr<SimulatedApplication> Accessibility::Control::application(pid_t pid) const {
  const auto it = core_->applications.find(pid);
  return it == core_->applications.end() ? nullptr : it->second;
}

void Accessibility::Control::setKeyTranslator(const std::string& sourceID, KeyTranslator translator) {
  // An empty translator erases the entry, which lets a "com.apple.keylayout." source fall back to
  // the US layout.
  if (translator) {
    core_->translators[sourceID] = std::move(translator);
  } else {
    core_->translators.erase(sourceID);
  }
}

// An installed translator wins over the US layout. For example, "com.apple.keylayout.French" with
// nothing installed types with usLayout, and any other id with nothing installed gets null. The
// pointer points into the core's map and lasts until that entry is replaced or erased.
const KeyTranslator* Accessibility::Control::keyTranslator(const std::optional<std::string>& sourceID) const {
  if (!sourceID) return nullptr;
  if (const auto it = core_->translators.find(*sourceID); it != core_->translators.end()) return &it->second;
  if (sourceID->starts_with("com.apple.keylayout.")) return &core_->usLayout;
  return nullptr;
}

void Accessibility::Control::deliverKeyEvent(pid_t pid, const Event& event,
                                             const std::optional<std::string>& sourceID) {
  // The fixed id is wrapped as a reading so that both overloads share one path. Capturing by
  // reference holds because the field receives the key within this call.
  deliverKeyEvent(pid, event, [&sourceID] { return sourceID; });
}

void Accessibility::Control::deliverKeyEvent(pid_t pid, const Event& event, const CurrentSourceReading& currentSource) {
  const auto app = application(pid);
  if (!app) return;
  // Only a focused SimulatedTextField receives keys; any other focused element, or none, leaves
  // the event unused.
  const auto field = std::dynamic_pointer_cast<SimulatedTextField>(app->focusedElement());
  if (!field) return;
  // The field asks only for a key a translator types.
  field->receive(event,
                 [this, &currentSource] { return keyTranslator(currentSource ? currentSource() : std::nullopt); });
}

Subscription Accessibility::Control::deliverKeysToFrontmostApplication(EventSystem& events, Workspace& workspace,
                                                                       InputSourceRegistry& sources) {
  // The frontmost application is looked up again for each event, so a change of frontmost
  // application redirects the keys that follow. Events that are not key-downs never reach a field
  // this way.
  return controlOf(events).observeDelivered([this, &workspace, &sources](const Event& event) {
    if (event.type() != EventType::keyDown) return;
    const auto front = workspace.frontmostApplication();
    if (!front) return;
    // In a registry shared between processes, reading the current source
    // reads the session's file: done only for a key that will be typed.
    deliverKeyEvent(front->processIdentifier, event, [&sources]() -> std::optional<std::string> {
      // Answers none when there is no current source, when the source has no id property, or when
      // that property is not text.
      const auto current = sources.currentKeyboardSource();
      if (!current) return std::nullopt;
      const auto id = sources.property(*current, InputSourceRegistry::propertyID);
      if (!id || !id->text()) return std::nullopt;
      return *id->text();
    });
  });
}

// Added to by reach() for every reference of this core, and never reset here.
double Accessibility::Control::secondsWaited() const { return core_->secondsWaited; }

}  // namespace platform
