#pragma once
// The control face of the simulated EventSystem: how tests play the world
// around it. Included by tests and by the stand-in itself, never by
// product code.

#include "Platform/Events/EventSystem.h"
#include "Platform/Foundation/Subscription.h"

namespace platform {

// The face tests and the headless app use to play the world.
class EventSystem::Control {
 public:
  // The control face of `system`.
  static Control& of(EventSystem& system) { return *system.control_; }
  explicit Control(std::shared_ptr<EventSystemCore> core) : core_(std::move(core)) {}

  // Hardware. An event without a timestamp is stamped with the clock.
  void postHardware(Event event);
  void keyDown(std::uint16_t keyCode, std::uint64_t flags, std::u16string text = {}, bool autorepeat = false);
  void keyUp(std::uint16_t keyCode, std::uint64_t flags);
  void flagsChanged(std::uint16_t keyCode, std::uint64_t flags);
  void mouseDown(std::int64_t button = 0, std::uint64_t flags = 0);
  // Posts the event when the system's clock reaches `at` (a timer on the
  // system's run loop, in the common modes).
  void scheduleHardware(double at, Event event);

  // Disables a tap as the system would and tells it with `reason`; with
  // `allowReenable` false the tap cannot be enabled again.
  void disableTap(EventTapPort& tap, EventType reason = EventType::tapDisabledByTimeout, bool allowReenable = true);
  void setCallbackTimeout(double seconds);

  // Permissions and secure input.
  void setListenEventAccess(bool granted);
  // What the user answers when a request shows the prompt.
  void setGrantsOnRequest(bool grants);
  int listenAccessRequests() const;
  void setSecureEventInput(bool on);
  // The last event of `type` happened `seconds` ago, as if the user had
  // made it then; none: never.
  void setEventAge(EventType type, std::optional<double> seconds);

  // Refusals: tap creation, run-loop sources, and one keyboard-event
  // creation after `successes` more successful ones (none: cancels it).
  void setTapCreationRefused(bool refused);
  void setRunLoopSourceRefused(bool refused);
  void failEventCreation(std::optional<int> successes);

  // What the applications finally received, oldest first.
  const std::vector<Event>& delivered() const;
  void clearDelivered();
  // Calls `observer` with each event as it reaches the applications (once
  // it is in delivered()), in the order they arrive, until the token goes.
  // An event an observer posts that no tap holds up is delivered at once
  // and observed once every observer has seen the current one.
  Subscription observeDelivered(std::function<void(const Event&)> observer);
  // Events posted by software (not hardware), with the location.
  struct Posted {
    TapLocation location;
    Event event;
  };
  const std::vector<Posted>& posted() const;

  // The valid taps in chain order.
  std::vector<std::shared_ptr<EventTapPort>> taps() const;

 private:
  std::shared_ptr<EventSystemCore> core_;
};

// The control face of `system`, for tests.
inline EventSystem::Control& controlOf(EventSystem& system) { return EventSystem::Control::of(system); }

}  // namespace platform
