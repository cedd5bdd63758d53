#pragma once
// Event monitors of the application framework, and the pointer's state.
// They sit with the events, below both the views and the windows that show
// them: a key pressed in a window, or in a view host playing the key
// window, reaches the local monitors first.
//
// A global monitor sees copies of the events the window server sends to
// other applications; it cannot change them. A local monitor sees the events
// sent to this application before its windows do, and answers the event to
// pass on (the same one, a changed one) or none to swallow it; local monitors
// run in the order they were installed, each receiving what the previous one
// passed on. Adding a monitor answers an opaque token, or none when the
// system refuses; removing takes the token (an unknown or already removed
// token is ignored). Monitors may be added and removed from inside a monitor:
// a monitor removed during a delivery is not called for the rest of it, one
// added during a delivery first sees the next event.
//
// The pointer's location is in global screen coordinates; the pressed
// buttons are a bit set, bit 0 the left button, bit 1 the right one.
//
// The control face plays the window server: it sends a mouse or key event
// to another application or to this one (calling the monitors synchronously, on
// the caller's thread, which is the main thread), sets the pointer's location
// and buttons, and can refuse new monitors. Sending an event moves the
// pointer to the event's location, and a button's down or up event presses
// or releases that button, before any monitor runs, as on the real system.
// Everything here is used on the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Events/Event.h"
#include "Platform/Foundation/ScreenGeometry.h"

namespace platform {

// An event as the framework hands it to monitors and windows.
struct AppEvent {
  EventType type = EventType::null;
  ScreenPoint location;  // global screen coordinates
  std::uint64_t modifierFlags = 0;
  double timestamp = 0;
  // Key events: the virtual key code as the hardware sent it, and whether
  // the key-down is one the system repeats while the key stays held.
  std::uint16_t keyCode = 0;
  bool isARepeat = false;
  // Key events: the text the key types with the modifiers held (empty for
  // keys that type none).
  std::string characters;
  bool operator==(const AppEvent&) const = default;
};

struct EventMonitorToken {
  std::uint64_t value = 0;
  bool operator==(const EventMonitorToken&) const = default;
};

enum class EventMonitorScope : std::uint8_t { global, local };

namespace mouse_buttons {
inline constexpr std::uint32_t left = 1u << 0;
inline constexpr std::uint32_t right = 1u << 1;
}  // namespace mouse_buttons

class EventMonitors {
 public:
  class Control;  // the face tests play the world with: EventMonitorsControl.h
  using GlobalHandler = std::function<void(const AppEvent&)>;
  using LocalHandler = std::function<std::optional<AppEvent>(const AppEvent&)>;

  EventMonitors();
  ~EventMonitors();
  EventMonitors(const EventMonitors&) = delete;
  EventMonitors& operator=(const EventMonitors&) = delete;

  // `mask` is a set of `maskBit(type)`.
  std::optional<EventMonitorToken> addGlobalMonitor(EventMask mask, GlobalHandler handler);
  std::optional<EventMonitorToken> addLocalMonitor(EventMask mask, LocalHandler handler);
  void removeMonitor(EventMonitorToken token);

  ScreenPoint mouseLocation() const { return location_; }
  std::uint32_t pressedMouseButtons() const { return buttons_; }

 private:
  struct Monitor {
    EventMonitorToken token;
    EventMonitorScope scope;
    EventMask mask;
    GlobalHandler global;
    LocalHandler local;
  };
  std::optional<EventMonitorToken> add(EventMonitorScope scope, EventMask mask, GlobalHandler global,
                                       LocalHandler local);
  bool isInstalled(EventMonitorToken token) const;
  // The pointer state an event implies.
  void track(const AppEvent& event);
  // The monitors of a scope as they are when a delivery starts.
  std::vector<std::shared_ptr<const Monitor>> snapshot(EventMonitorScope scope) const;

  std::vector<std::shared_ptr<const Monitor>> monitors_;  // installation order
  std::uint64_t nextToken_ = 1;
  ScreenPoint location_;
  std::uint32_t buttons_ = 0;
  bool globalRefused_ = false;
  bool localRefused_ = false;
  std::unique_ptr<Control> control_;
};

}  // namespace platform
