#pragma once

#include <cstdint>

namespace pommelbox {

// Session changes after which the engine drops its key state. The order is
// relied on: it maps one to one onto the engine's reset reasons.
enum class SystemEvent : std::uint8_t {
  willSleep,
  didWake,
  screenLocked,
  screenUnlocked,
  sessionResigned,
  sessionBecameActive,
};

}  // namespace pommelbox
