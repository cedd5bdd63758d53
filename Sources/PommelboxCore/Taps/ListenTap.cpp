/*
 * Installs a listen-only tap and turns each modifier change, key press and mouse press into a
 * RawEvent handed to onEvent. Each RawEvent is stamped with the system uptime and with whether it
 * carries this process's marker. receive() never alters an event and always passes it on. When the
 * system disables the tap, it is enabled again and onDisabled hears whether that worked.
 */
#include "PommelboxCore/Taps/ListenTap.h"

#include "Platform/Events/EventSystem.h"
#include "PommelboxCore/Taps/SyntheticEvents.h"

namespace pommelbox {

using platform::EventType;

ListenTap::ListenTap(std::shared_ptr<platform::EventSystem> system, std::function<void(const RawEvent&)> callback)
    : tap_(std::move(system)) {
  onEvent = std::move(callback);
}

ListenTap::~ListenTap() { stop(); }

void ListenTap::start() {
  // The port's callback reaches the tap through a plain pointer: stop(),
  // which the destructor calls, takes the tap out before the object dies.
  const auto outcome = tap_.install(platform::TapOptions::listenOnly, eventMask,
                                    [this](EventType type, platform::Event& event) { return receive(type, event); });
  if (outcome != TapInstallation::Outcome::installed) throw Failure(Failure::Case::creationFailed);
}

void ListenTap::stop() { tap_.remove(); }

platform::TapResult ListenTap::receive(EventType type, platform::Event& event) {
  // The timestamp is read when the callback runs, not taken from the event.
  const double timestamp = tap_.system().uptime();
  const bool synthetic = event.integerField(platform::EventField::eventSourceUserData) == SyntheticEvents::marker();
  const auto deliver = [&](RawEventType kind, std::uint16_t keyCode) {
    if (onEvent) onEvent(RawEvent{kind, keyCode, event.flags(), timestamp, synthetic});
  };
  switch (type) {
    case EventType::tapDisabledByTimeout:
    case EventType::tapDisabledByUserInput: {
      const bool enabled = tap_.enableAgain();
      if (onDisabled) onDisabled(enabled);
      break;
    }
    case EventType::leftMouseDown:
    case EventType::rightMouseDown:
    case EventType::otherMouseDown: deliver(RawEventType::mouseDown, 0); break;
    case EventType::keyDown: deliver(RawEventType::keyDown, 0); break;
    case EventType::keyUp: deliver(RawEventType::keyUp, 0); break;
    // Only modifier changes carry their key code; key and mouse presses are delivered with 0.
    case EventType::flagsChanged:
      deliver(RawEventType::flagsChanged,
              static_cast<std::uint16_t>(event.integerField(platform::EventField::keyboardKeycode)));
      break;
    default: break;
  }
  return platform::TapResult::pass;
}

}  // namespace pommelbox
