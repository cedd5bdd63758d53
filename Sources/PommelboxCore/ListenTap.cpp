/*
 * Runs a listen-only session event tap on the event system's run loop and forwards selected events
 * to onEvent as RawEvents. start creates the port, adds it to the run loop and enables it; stop
 * undoes this and may be called repeatedly. receive timestamps each event with system uptime and
 * marks events carrying SyntheticEvents' marker as synthetic. It re-enables the tap when the
 * system disables it and lets every event pass.
 */
#include "PommelboxCore/ListenTap.h"

#include "Platform/Events/EventSystem.h"
#include "PommelboxCore/SyntheticEvents.h"

namespace pommelbox {

using platform::EventType;

ListenTap::ListenTap(std::shared_ptr<platform::EventSystem> system, std::function<void(const RawEvent&)> callback)
    : system_(std::move(system)) {
  onEvent = std::move(callback);
}

ListenTap::ListenTap() : ListenTap(platform::EventSystem::shared()) {}

ListenTap::~ListenTap() { stop(); }

void ListenTap::start() {
  // Calling start while a port exists does nothing.
  if (port_) return;
  // The port's callback reaches the tap through a plain pointer: stop(),
  // which the destructor calls, takes the tap out before the object dies.
  auto port = system_->createTap(platform::TapLocation::session, platform::TapPlacement::headInsert,
                                 platform::TapOptions::listenOnly, eventMask,
                                 [this](EventType type, platform::Event& event) { return receive(type, event); });
  if (!port) throw Failure(Failure::Case::creationFailed);
  auto source = port->addToRunLoop(system_->runLoop(), platform::RunLoop::commonModes);
  // When the run-loop source cannot be made, the port is invalidated before throwing, so no
  // half-installed tap is left.
  if (!source) {
    port->invalidate();
    throw Failure(Failure::Case::creationFailed);
  }
  port->enable(true);
  port_ = std::move(port);
  source_ = std::move(source);
}

void ListenTap::stop() {
  if (source_) {
    system_->runLoop().removeSource(source_, platform::RunLoop::commonModes);
    source_->invalidate();
  }
  if (port_) {
    port_->enable(false);
    port_->invalidate();
  }
  // Resetting after the guarded teardown leaves both empty, so a later start builds a fresh tap.
  source_.reset();
  port_.reset();
}

platform::TapResult ListenTap::receive(EventType type, platform::Event& event) {
  const double timestamp = system_->uptime();
  const bool synthetic = event.integerField(platform::EventField::eventSourceUserData) == SyntheticEvents::marker();
  const auto deliver = [&](RawEventType kind, std::uint16_t keyCode) {
    if (onEvent) onEvent(RawEvent{kind, keyCode, event.flags(), timestamp, synthetic});
  };
  switch (type) {
    case EventType::tapDisabledByTimeout:
    case EventType::tapDisabledByUserInput: {
      bool enabled = false;
      if (port_) {
        port_->enable(true);
        enabled = port_->isEnabled();
      }
      // onDisabled learns whether re-enabling took effect; without a port it is told false.
      if (onDisabled) onDisabled(enabled);
      break;
    }
    case EventType::leftMouseDown:
    case EventType::rightMouseDown:
    case EventType::otherMouseDown:
      deliver(RawEventType::mouseDown, 0);
      break;
    case EventType::keyDown:
      deliver(RawEventType::keyDown, 0);
      break;
    case EventType::keyUp:
      deliver(RawEventType::keyUp, 0);
      break;
    case EventType::flagsChanged:
      // Only flagsChanged carries a key code, read from the event; key and mouse presses are
      // delivered with 0.
      deliver(RawEventType::flagsChanged,
              static_cast<std::uint16_t>(event.integerField(platform::EventField::keyboardKeycode)));
      break;
    default:
      break;
  }
  return platform::TapResult::pass;
}

}  // namespace pommelbox
