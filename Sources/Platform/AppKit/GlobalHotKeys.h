#pragma once
// The event manager's global hot keys: key combinations that reach this
// application whichever application is in front.
//
// Registering a hot key names a key code, a modifier mask made of the four
// masks of `hot_key_modifiers` (every other bit is ignored; the mask names
// kinds of modifier, not sides), a hot-key id (a four-character signature and
// a number) and the event target that receives its presses, and answers a
// status and a hot-key reference. A combination is held by one registration at
// a time in the whole session: one already held, by this process or (as the
// control face plays it) by another application, is refused with
// `hotKeyExists` and no reference.
//
// A press of a held combination reaches the application as a hot-key-pressed
// event (class 'keyb', kind 5) whose direct-object parameter ('----') is the
// hot-key id ('hkid') of the registration that held the combination when it
// was pressed. The event is delivered on the main queue of the run loop the
// hot keys were made with, so the registration may be gone by then; what an
// id means is the handlers' business.
//
// Delivery runs through the chain of event handlers installed on the
// application target, the handler installed last first, down to the one
// installed first. Each handler installed for the event's type is called with
// the event and answers a status: while it answers `notHandled` the event
// goes on to the next handler; any other answer ends the delivery. A handler
// stays installed while the token its installation answered lives (or until
// removeEventHandler); one removed during a delivery is not called for the
// rest of it, one installed during a delivery first sees the next event.
//
// Everything here is used on the loop's thread.
//
// The control face plays the keyboard and the other applications: it presses
// combinations, marks combinations as held elsewhere, makes installing a
// handler or reading an event's hot-key id fail, and shows what is registered,
// what is installed and how the handlers answered the last delivery.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Subscription.h"

namespace platform {

// Four characters packed into a 32-bit number, the first in the highest
// byte, as signatures, event classes and parameter names are.
using FourCharCode = std::uint32_t;

// The code of a four-character text; none for any other length.
constexpr std::optional<FourCharCode> fourCharCode(std::string_view text) {
  if (text.size() != 4) return std::nullopt;
  FourCharCode code = 0;
  for (char c : text) code = (code << 8) | static_cast<unsigned char>(c);
  return code;
}

// The event manager's answers: 0 for success, a negative code otherwise.
using EventStatus = std::int32_t;

namespace event_status {
inline constexpr EventStatus noError = 0;
inline constexpr EventStatus parameterError = -50;
inline constexpr EventStatus parameterNotFound = -9870;
inline constexpr EventStatus notHandled = -9874;
inline constexpr EventStatus hotKeyExists = -9878;
inline constexpr EventStatus hotKeyInvalid = -9879;
}  // namespace event_status

namespace hot_key_modifiers {
inline constexpr std::uint32_t command = 0x0100;
inline constexpr std::uint32_t shift = 0x0200;
inline constexpr std::uint32_t option = 0x0800;
inline constexpr std::uint32_t control = 0x1000;
inline constexpr std::uint32_t all = command | shift | option | control;
}  // namespace hot_key_modifiers

struct EventTypeSpec {
  FourCharCode eventClass = 0;
  std::uint32_t eventKind = 0;
  bool operator==(const EventTypeSpec&) const = default;
};

// Views, not literals: the audio hardware's fourCharCode takes a four-letter
// literal as an array and wins overload resolution wherever both headers are
// included.
inline constexpr EventTypeSpec hotKeyPressedEvent{*fourCharCode(std::string_view("keyb")), 5};
inline constexpr FourCharCode directObjectParameter = *fourCharCode(std::string_view("----"));
inline constexpr FourCharCode hotKeyIDType = *fourCharCode(std::string_view("hkid"));

struct HotKeyID {
  FourCharCode signature = 0;
  std::uint32_t id = 0;
  bool operator==(const HotKeyID&) const = default;
};

// Opaque references; the default one refers to nothing.
struct EventTargetRef {
  std::uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const EventTargetRef&) const = default;
};
struct HotKeyRef {
  std::uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const HotKeyRef&) const = default;
};
struct EventHandlerRef {
  std::uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const EventHandlerRef&) const = default;
};

// An event of the event manager as its handlers receive it (not the
// events of the event taps, platform::Event).
class HotKeyEvent {
 public:
  // `readStatus` other than noError makes every read of the hot-key id fail
  // with it.
  HotKeyEvent(EventTypeSpec type, HotKeyID hotKeyID, EventStatus readStatus = event_status::noError)
      : type_(type), hotKeyID_(hotKeyID), readStatus_(readStatus) {}

  EventTypeSpec type() const { return type_; }
  // Reads the parameter `name` as `type` into `out`. The only parameter is
  // the direct object as a hot-key id; any other name or type answers
  // parameterNotFound. `out` is left alone on failure.
  EventStatus getParameter(FourCharCode name, FourCharCode type, HotKeyID& out) const;

 private:
  EventTypeSpec type_;
  HotKeyID hotKeyID_;
  EventStatus readStatus_;
};

// Answers a status; `notHandled` passes the event on to the next handler.
using EventHandler = std::function<EventStatus(const HotKeyEvent& event)>;

class GlobalHotKeys {
 public:
  class Control;  // the face tests play the world with: GlobalHotKeysControl.h

  struct Registration {
    EventStatus status = event_status::noError;
    HotKeyRef ref;  // set when status is noError
  };
  struct [[nodiscard]] Installation {
    EventStatus status = event_status::noError;
    EventHandlerRef ref;   // set when status is noError
    Subscription handler;  // removes the handler when dropped; empty on failure
  };

  explicit GlobalHotKeys(WeakRunLoop mainLoop);
  ~GlobalHotKeys();
  GlobalHotKeys(const GlobalHotKeys&) = delete;
  GlobalHotKeys& operator=(const GlobalHotKeys&) = delete;

  // The only target there is; any other answers parameterError.
  static EventTargetRef applicationEventTarget() { return EventTargetRef{1}; }

  Registration registerHotKey(std::uint16_t keyCode, std::uint32_t modifiers, HotKeyID id, EventTargetRef target);
  // hotKeyInvalid for an unknown or already unregistered reference.
  EventStatus unregisterHotKey(HotKeyRef ref);

  // An empty `handler` answers parameterError. The token may outlive the
  // hot keys.
  Installation installEventHandler(EventTargetRef target, EventHandler handler, std::vector<EventTypeSpec> types);
  // parameterError for an unknown or already removed reference.
  EventStatus removeEventHandler(EventHandlerRef ref);

 private:
  struct Combination {
    std::uint16_t keyCode = 0;
    std::uint32_t modifiers = 0;  // masked with hot_key_modifiers::all
    bool operator==(const Combination&) const = default;
  };
  struct HotKey {
    HotKeyRef ref;
    Combination combination;
    HotKeyID id;
  };
  struct Handler {
    EventHandlerRef ref;
    EventHandler handler;
    std::vector<EventTypeSpec> types;
  };
  struct State;

  static void deliver(State& state, HotKeyID id);

  WeakRunLoop loop_;
  // Shared so that a delivery posted to the loop can tell, without reaching a
  // destroyed object, whether the hot keys still exist.
  std::shared_ptr<State> state_;
  std::unique_ptr<Control> control_;
};

}  // namespace platform
