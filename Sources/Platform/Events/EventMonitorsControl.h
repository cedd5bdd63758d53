#pragma once
// The control face of the simulated EventMonitors: how tests play the world
// around it. Included by tests and by the stand-in itself, never by
// product code.

#include "Platform/Events/EventMonitors.h"

namespace platform {

class EventMonitors::Control {
 public:
  // The control face of `monitors`.
  static Control& of(EventMonitors& monitors) { return *monitors.control_; }
  explicit Control(EventMonitors& monitors) : monitors_(monitors) {}

  // An event the window server sends to another application: only the
  // global monitors see it.
  void sendToOtherApplication(const AppEvent& event);
  // An event sent to this application: the local monitors see it in turn;
  // answers what reaches the application's windows (none when swallowed).
  std::optional<AppEvent> sendToThisApplication(const AppEvent& event);
  // A key-down sent to this application (the key window's), with the
  // modifier flags held and the text it types; answers what reaches its
  // windows.
  std::optional<AppEvent> sendKeyDown(std::uint16_t keyCode, std::uint64_t modifierFlags = 0, bool isARepeat = false,
                                      std::string characters = {}) {
    AppEvent event;
    event.type = EventType::keyDown;
    event.location = monitors_.location_;
    event.modifierFlags = modifierFlags;
    event.keyCode = keyCode;
    event.isARepeat = isARepeat;
    event.characters = std::move(characters);
    return sendToThisApplication(event);
  }

  void setMouseLocation(ScreenPoint location) { monitors_.location_ = location; }
  void setPressedMouseButtons(std::uint32_t buttons) { monitors_.buttons_ = buttons; }

  // While set, adding a monitor of that scope answers no token.
  void setGlobalMonitorsRefused(bool refused) { monitors_.globalRefused_ = refused; }
  void setLocalMonitorsRefused(bool refused) { monitors_.localRefused_ = refused; }

  // The installed monitors in installation order.
  struct Installed {
    EventMonitorScope scope;
    EventMask mask;
    bool operator==(const Installed&) const = default;
  };
  std::vector<Installed> installed() const;

 private:
  EventMonitors& monitors_;
};

// The control face of `monitors`, for tests.
inline EventMonitors::Control& controlOf(EventMonitors& monitors) { return EventMonitors::Control::of(monitors); }

}  // namespace platform
