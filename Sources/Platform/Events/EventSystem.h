#pragma once
// The session's event system: every key and mouse event of the session runs
// through one ordered chain of event taps before the applications receive it.
//
// Taps. A tap is made at a location (hid, session or annotated session), at
// the head or the tail of the taps of that location, listen-only or active,
// with an event mask. It does nothing until its port is added to a run loop
// and enabled: its callback then runs on that loop, in the modes it was added
// in, like any other run-loop source.
//
// The order in which taps see an event:
//   1. by location: hid taps, then session taps, then annotated-session taps;
//   2. within a location, the head-inserted taps, the most recently inserted
//      first, then the tail-appended taps in the order they were made;
//   3. an event enters the chain at the location it was posted at (hardware
//      events and events posted at `hid` pass every tap; events posted at
//      `session` skip the hid taps; events posted at `annotatedSession` skip
//      the hid and session taps) and finally reaches the applications.
// A tap sees an event only while it is valid and enabled and the event's type
// is in its mask. A listen-only tap receives a copy when the event passes its
// place and never holds the event up; its callback runs when its run loop
// gets to it, so among several listen-only taps on one loop the callbacks
// need not follow the chain order. An active tap holds the event until its
// callback has run (on its run loop), and the callback may change the event or
// drop it; events queue up behind it in order, those its mask leaves out as
// well, so that no event overtakes another on its way to the later taps and
// the applications. While secure event input is on, taps see no key-down or
// key-up events (flags changes and mouse events still pass); the applications
// still receive them.
//
// The system disables a tap whose callback keeps an event longer than the
// callback time-out (measured on the system's clock) and tells the tap
// through its callback with the pseudo-type `tapDisabledByTimeout`; the tap
// may enable itself again from there. The control face disables taps the
// same way on demand.
//
// Threads: the system, its taps and its control face are used on the thread
// of the run loop the system was made with.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/Events/Event.h"
#include "Platform/Foundation/RunLoop.h"

namespace platform {

enum class TapLocation : std::uint8_t { hid, session, annotatedSession };
enum class TapPlacement : std::uint8_t { headInsert, tailAppend };
enum class TapOptions : std::uint8_t { active, listenOnly };
enum class TapResult : std::uint8_t { pass, drop };

// Called with the event's type (or a pseudo-type, with an empty event) and the
// event, which an active tap may change. A listen-only tap's answer and
// changes are ignored.
using TapCallback = std::function<TapResult(EventType type, Event& event)>;

// The state an event source's events start from.
enum class EventSourceStateID : std::uint8_t { privateState, combinedSession, hidSystem };

// Where synthetic events come from: new keyboard events made from a source
// carry its modifier state and its user data (field 42).
struct EventSourceHandle {
  EventSourceStateID state = EventSourceStateID::privateState;
  std::int64_t userData = 0;
};

class EventSystem;
struct EventSystemCore;

// The port of one tap.
class EventTapPort : public std::enable_shared_from_this<EventTapPort> {
 public:
  EventTapPort(const EventTapPort&) = delete;
  EventTapPort& operator=(const EventTapPort&) = delete;
  ~EventTapPort();

  bool isValid() const { return valid_; }
  // Takes the tap out of the chain for good; events it holds pass on unchanged.
  void invalidate();
  // Enabling again can be refused by the system (see the control face).
  void enable(bool on);
  bool isEnabled() const { return valid_ && enabled_; }

  // Makes the run-loop source that runs the tap's callback and adds it to
  // `loop` in `mode`; null when the system cannot make one (an invalid
  // source when the loop is gone).
  std::shared_ptr<RunLoopSource> addToRunLoop(WeakRunLoop loop, const RunLoopMode& mode);

  TapLocation location() const { return location_; }
  TapOptions options() const { return options_; }
  EventMask mask() const { return mask_; }

 private:
  friend class EventSystem;
  friend struct EventSystemCore;
  struct PrivateTag {};

 public:
  EventTapPort(PrivateTag, std::weak_ptr<EventSystemCore> core, TapLocation location, TapOptions options,
               EventMask mask, TapCallback callback);

 private:
  struct Pending {
    Event event;
    EventType type;
    TapLocation entry;  // where the event entered the chain
    bool held;          // an active tap's event that waits for its answer
    bool seen = true;   // false: held only to keep its place behind earlier ones
  };
  void service();

  std::weak_ptr<EventSystemCore> core_;
  TapLocation location_;
  TapOptions options_;
  EventMask mask_;
  TapCallback callback_;
  bool valid_ = true;
  bool enabled_ = false;
  bool reenableRefused_ = false;
  std::deque<Pending> inbox_;
  std::size_t holding_ = 0;  // held events not yet passed on, the one in the callback included
  std::weak_ptr<RunLoopSource> source_;
};

class EventSystem {
 public:
  class Control;  // the face tests play the world with: EventSystemControl.h

  // How the session starts.
  struct Options {
    // Every tap is refused while Input Monitoring still reads as granted,
    // as after the permission was taken back until the program restarts.
    bool tapsRefused = false;
    // Active taps alone are refused: listen-only taps can be had, a tap
    // that changes or drops events cannot.
    bool activeTapsRefused = false;
  };

  // A session whose taps and timers live on `loop` and whose clock is the
  // loop's clock. The system may outlive the loop (a tap's owner keeps it);
  // it then takes nothing more onto the loop.
  explicit EventSystem(WeakRunLoop loop);
  EventSystem(WeakRunLoop loop, Options options);
  ~EventSystem();
  EventSystem(const EventSystem&) = delete;
  EventSystem& operator=(const EventSystem&) = delete;

  // Seconds of system uptime (the clock of the system's run loop).
  double uptime() const;
  WeakRunLoop runLoop() const;

  // A new tap, disabled and not yet on any run loop; null when the system
  // refuses it: a listen-only tap needs Input Monitoring, and so does an
  // active one (and see Options).
  std::shared_ptr<EventTapPort> createTap(TapLocation location, TapPlacement placement, TapOptions options,
                                          EventMask mask, TapCallback callback);

  // Synthetic events. A new keyboard event carries the source's modifier
  // flags and user data; none when the system cannot make one.
  EventSourceHandle createSource(EventSourceStateID state) const { return {state, 0}; }
  std::optional<Event> createKeyboardEvent(const EventSourceHandle* source, std::uint16_t keyCode, bool down);
  void post(TapLocation location, const Event& event);

  // The modifier flags of a state: hid is what the hardware holds, the
  // combined session also what posted events changed.
  std::uint64_t flagsState(EventSourceStateID state) const;

  // Input Monitoring: whether listening to events is allowed; the request
  // lets the user answer a prompt.
  bool preflightListenEventAccess() const;
  bool requestListenEventAccess();

  // Secure event input (a password field has focus somewhere).
  bool isSecureEventInputEnabled() const;

  // Seconds since the last event of `type` in `state`, on the system's
  // clock. Hardware events count in every state (an application's own
  // posting does not make the user active); a type never seen answers
  // `neverSeen`.
  static constexpr double neverSeen = 1.0e9;
  double secondsSinceLastEvent(EventSourceStateID state, EventType type) const;

 private:
  std::shared_ptr<EventSystemCore> core_;
  std::unique_ptr<Control> control_;
};

}  // namespace platform
