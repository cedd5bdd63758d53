#pragma once
// The key events a person produces for one key combination: the modifiers
// pressed in a fixed order, the key pressed and released, the modifiers
// released in reverse order, with consistent flags on every event.

#include <cstdint>
#include <vector>

#include "PommelboxCore/Keys/ShortcutKey.h"

namespace pommelbox {

struct SyntheticKeyEvent {
  std::uint16_t keyCode = 0;
  bool isDown = false;
  std::uint64_t flags = 0;  // the complete flags word the event carries
  bool isModifier = false;

  bool operator==(const SyntheticKeyEvent&) const = default;
};

namespace GuestKeySequence {

// 2 × modifiers + 2 events; modifiers pressed in raw-name order.
std::vector<SyntheticKeyEvent> events(const ShortcutKey& key);

}  // namespace GuestKeySequence

}  // namespace pommelbox
