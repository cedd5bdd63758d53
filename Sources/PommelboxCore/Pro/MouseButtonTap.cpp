/*
 * Runs the side-button tap. start installs an active tap on other-mouse down and up events once
 * the process is trusted for accessibility. receive, called by the tap for each event, drops the
 * presses and releases of buttons 3 and 4. For each press it queues send on the main queue, which
 * makes a fresh event source and posts the key combination at the session level. The queued work
 * holds the event system only weakly, so a press handled after the system is gone posts nothing.
 */
#include "PommelboxCore/Pro/MouseButtonTap.h"

#include "Platform/Accessibility/Accessibility.h"
#include "Platform/Events/EventSystem.h"
#include "Platform/Events/KeyCodes.h"
#include "Platform/Foundation/DispatchQueue.h"

namespace pommelbox {

using platform::EventType;

namespace {}  // namespace

// system is copied into the weak system_ before it is moved into tap_; this works because system_
// is declared before tap_, and members are set in that order.
MouseButtonTap::MouseButtonTap(std::shared_ptr<platform::EventSystem> system,
                               std::shared_ptr<platform::Accessibility> accessibility,
                               platform::WeakDispatchQueue mainQueue)
    : system_(system), accessibility_(std::move(accessibility)), mainQueue_(mainQueue), tap_(std::move(system)) {}

MouseButtonTap::~MouseButtonTap() { stop(); }

bool MouseButtonTap::start() {
  // An installed tap already counts as running, so a second start installs nothing.
  if (tap_.isInstalled()) return true;
  if (!accessibility_->isProcessTrusted()) return false;
  // Only the outcome installed counts as success; any other outcome leaves the tap not running.
  return tap_.install(platform::TapOptions::active,
                      platform::maskBit(EventType::otherMouseDown) | platform::maskBit(EventType::otherMouseUp),
                      [this](EventType type, platform::Event& event) { return receive(type, event); }) ==
         TapInstallation::Outcome::installed;
}

void MouseButtonTap::stop() { tap_.remove(); }

platform::TapResult MouseButtonTap::receive(EventType type, platform::Event& event) {
  if (type == EventType::tapDisabledByTimeout || type == EventType::tapDisabledByUserInput) {
    // One that stays disabled stays running; the next notice tries again.
    static_cast<void>(tap_.enableAgain());
    return platform::TapResult::pass;
  }
  // Any other event type passes on untouched.
  if (type != EventType::otherMouseDown && type != EventType::otherMouseUp) return platform::TapResult::pass;
  const std::optional<MouseButtonAction> action =
      MouseButtonMap::action(event.integerField(platform::EventField::mouseButtonNumber));
  // Buttons other than 3 and 4 reach applications unchanged.
  if (!action) return platform::TapResult::pass;
  // Only the press posts keys, but the release is still dropped below, so applications see neither
  // half of the button click.
  if (type == EventType::otherMouseDown) {
    // The work captures the weak system and the action, not this, so it never reaches back into
    // the tap object.
    mainQueue_.async([system = system_, action = *action] {
      if (auto live = system.lock()) send(*live, action);
    });
  }
  return platform::TapResult::drop;
}

void MouseButtonTap::send(platform::EventSystem& system, MouseButtonAction action) {
  const platform::EventSourceHandle source = system.createSource(platform::EventSourceStateID::hidSystem);
  for (const bool down : {true, false}) {
    std::optional<platform::Event> event = system.createKeyboardEvent(&source, keyCode(action), down);
    if (!event) continue;
    event->setFlags(platform::keys::commandFlag);
    system.post(platform::TapLocation::session, *event);
  }
}

}  // namespace pommelbox
