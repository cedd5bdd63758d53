#pragma once

#include <cstdint>

namespace pommelbox {

// Session changes after which the engine drops its key state, each with a
// reset reason of its own (resetReason in EngineEvent.h).
enum class SystemEvent : std::uint8_t {
  willSleep,
  didWake,
  screenLocked,
  screenUnlocked,
  sessionResigned,
  sessionBecameActive,
};

}  // namespace pommelbox
