#pragma once
// The control face of the simulated GlobalHotKeys: how tests play the world
// around it. Included by tests and by the stand-in itself, never by
// product code.

#include "Platform/AppKit/GlobalHotKeys.h"

namespace platform {

class GlobalHotKeys::Control {
 public:
  // The control face of `hotKeys`.
  static Control& of(GlobalHotKeys& hotKeys) { return *hotKeys.control_; }
  explicit Control(GlobalHotKeys& hotKeys) : hotKeys_(hotKeys) {}

  // The user presses the combination: answers whether this process holds it
  // (its event is then posted to the main queue).
  bool press(std::uint16_t keyCode, std::uint32_t modifiers);
  // Another application takes the combination, or gives it back.
  void setHeldElsewhere(std::uint16_t keyCode, std::uint32_t modifiers, bool held);
  // While set, installing an event handler fails with this status.
  void setInstallFailure(std::optional<EventStatus> status);
  // While set, reading the hot-key id of an event delivered fails with this
  // status.
  void setReadFailure(std::optional<EventStatus> status);

  // This process's hot keys in registration order (modifiers masked).
  struct Registered {
    std::uint16_t keyCode = 0;
    std::uint32_t modifiers = 0;
    HotKeyID id;
    bool operator==(const Registered&) const = default;
  };
  std::vector<Registered> registered() const;
  // The installed event handlers in the order they see an event.
  std::vector<EventHandlerRef> handlers() const;

  struct Answer {
    EventHandlerRef handler;
    EventStatus status = event_status::noError;
    bool operator==(const Answer&) const = default;
  };
  struct Delivery {
    HotKeyID id;
    std::vector<Answer> answers;  // in calling order
    bool operator==(const Delivery&) const = default;
  };
  // The most recent delivery, none before the first.
  std::optional<Delivery> lastDelivery() const;

 private:
  GlobalHotKeys& hotKeys_;
};

// The control face of `hotKeys`, for tests.
inline GlobalHotKeys::Control& controlOf(GlobalHotKeys& hotKeys) { return GlobalHotKeys::Control::of(hotKeys); }

}  // namespace platform
