#pragma once
// Keys pressed on the simulated keyboard, and the key events the front app
// received of them, for the fixtures of the Windows keys tests.

#include <cstdint>
#include <ostream>
#include <vector>

#include "Platform/Events/EventSystemControl.h"

namespace pommelbox::testing {

// One key event as the front app received it.
struct ReceivedKey {
  bool down;
  std::uint16_t keyCode;
  std::uint64_t flags;
  bool operator==(const ReceivedKey&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const ReceivedKey& k) {
  return os << (k.down ? "down " : "up ") << k.keyCode << " 0x" << std::hex << k.flags << std::dec;
}

// Each action lets the main run loop deliver what it caused.
class KeyPlaying {
 protected:
  virtual ~KeyPlaying() = default;
  virtual platform::EventSystem& keyboardSystem() = 0;
  virtual void settle() = 0;

  void down(std::uint16_t keyCode, std::uint64_t flags, bool repeat = false) {
    controlOf(keyboardSystem()).keyDown(keyCode, flags, u"", repeat);
    settle();
  }
  void up(std::uint16_t keyCode, std::uint64_t flags) {
    controlOf(keyboardSystem()).keyUp(keyCode, flags);
    settle();
  }
  void flags(std::uint16_t keyCode, std::uint64_t value) {
    controlOf(keyboardSystem()).flagsChanged(keyCode, value);
    settle();
  }
  // Press and release with the same modifiers held throughout.
  void press(std::uint16_t keyCode, std::uint64_t modifiers) {
    down(keyCode, modifiers);
    up(keyCode, modifiers);
  }
  // The key events the applications received since the last call.
  std::vector<ReceivedKey> received() {
    std::vector<ReceivedKey> keys;
    auto& control = controlOf(keyboardSystem());
    for (const platform::Event& e : control.delivered()) {
      if (e.type() != platform::EventType::keyDown && e.type() != platform::EventType::keyUp) continue;
      keys.push_back({e.type() == platform::EventType::keyDown,
                      static_cast<std::uint16_t>(e.integerField(platform::EventField::keyboardKeycode)), e.flags()});
    }
    control.clearDelivered();
    return keys;
  }
};

}  // namespace pommelbox::testing
