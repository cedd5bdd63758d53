#pragma once
// The session's global hot keys: key combinations that reach their
// registrant whichever application is in front.
//
// A registration names a key code, the modifier flags (the event-flags word)
// and an identity of a four-character signature plus a number, and carries
// the handler to run when the combination is pressed. The system tells
// modifiers apart by kind only (Command, Option, Shift, Control), not by
// side, and ignores every other bit of the flags: Left Control with D and
// Right Control with D are one combination. A combination can be held by one
// registration at a time in the whole session; registering one that is
// already held (by this process or, as the control face plays it, by
// another application) is refused.
//
// Pressing a registered combination posts its handler to the main queue of
// the run loop the hot keys were made with; a handler whose registration is
// gone by the time its turn comes does not run. Registering and
// unregistering happen on that loop's thread.
//
// The control face plays the keyboard and the other applications: it presses
// combinations and marks combinations as held elsewhere.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "Platform/Foundation/RunLoop.h"

namespace platform {

// Four characters packed big-endian into a 32-bit number, as signatures are.
using FourCharCode = std::uint32_t;

// The code of a four-character text; none for any other length.
constexpr std::optional<FourCharCode> fourCharCode(std::string_view text) {
  if (text.size() != 4) return std::nullopt;
  FourCharCode code = 0;
  for (char c : text) code = (code << 8) | static_cast<unsigned char>(c);
  return code;
}

struct HotKeyID {
  FourCharCode signature = 0;
  std::uint32_t id = 0;
  bool operator==(const HotKeyID&) const = default;
};

struct HotKeyToken {
  std::uint64_t value = 0;
  bool operator==(const HotKeyToken&) const = default;
};

class GlobalHotKeys {
 public:
  class Control;

  // The device-independent Command, Option, Shift and Control bits of the
  // event flags: the only bits a combination is made of.
  static constexpr std::uint64_t modifierMask = 0x00100000 | 0x00080000 | 0x00020000 | 0x00040000;

  explicit GlobalHotKeys(RunLoop& mainLoop);
  ~GlobalHotKeys();
  GlobalHotKeys(const GlobalHotKeys&) = delete;
  GlobalHotKeys& operator=(const GlobalHotKeys&) = delete;

  // The session's hot keys over RunLoop::main(), for the app.
  static std::shared_ptr<GlobalHotKeys> shared();

  // None when the combination is already held.
  std::optional<HotKeyToken> registerHotKey(std::uint16_t keyCode, std::uint64_t modifierFlags, HotKeyID id,
                                            std::function<void()> handler);
  // An unknown or already removed token is ignored.
  void unregisterHotKey(HotKeyToken token);

  Control& control() { return *control_; }

 private:
  struct Registration {
    HotKeyToken token;
    std::uint16_t keyCode;
    std::uint64_t modifiers;  // masked with modifierMask
    HotKeyID id;
    std::shared_ptr<const std::function<void()>> handler;
  };
  struct Combination {
    std::uint16_t keyCode;
    std::uint64_t modifiers;  // masked with modifierMask
    bool operator==(const Combination&) const = default;
  };
  bool isHeld(Combination combination) const;

  RunLoop& loop_;
  // Shared so that a posted press can tell, without reaching a destroyed
  // object, whether its registration still stands.
  std::shared_ptr<std::vector<Registration>> registrations_ = std::make_shared<std::vector<Registration>>();
  std::vector<Combination> heldElsewhere_;
  std::uint64_t nextToken_ = 1;
  std::unique_ptr<Control> control_;
};

class GlobalHotKeys::Control {
 public:
  explicit Control(GlobalHotKeys& hotKeys) : hotKeys_(hotKeys) {}

  // The user presses the combination: answers whether a registration holds
  // it (its handler is then posted to the main queue).
  bool press(std::uint16_t keyCode, std::uint64_t modifierFlags);
  // Another application takes the combination, or gives it back.
  void setHeldElsewhere(std::uint16_t keyCode, std::uint64_t modifierFlags, bool held);

  // This process's registrations in registration order (modifiers masked).
  struct Registered {
    std::uint16_t keyCode;
    std::uint64_t modifiers;
    HotKeyID id;
    bool operator==(const Registered&) const = default;
  };
  std::vector<Registered> registered() const;

 private:
  GlobalHotKeys& hotKeys_;
};

}  // namespace platform
