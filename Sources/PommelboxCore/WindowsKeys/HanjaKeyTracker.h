#pragma once
// The Hanja key: the user picks one modifier key, and a lone tap of it (the
// key pressed while no other modifier is down, nothing else pressed while it
// is down, released within half a second) stands for the Hanja key. The
// Windows keys tap feeds every flags change to the tracker and disarms it on
// every key press, mouse press and disablement.

#include <cstdint>
#include <optional>

#include "PommelboxCore/Keys/ModifierKey.h"

namespace pommelbox {

struct HanjaKeyTracker {
  static constexpr double tapMax = 0.5;

  // The Hanja key went down alone and its release is awaited.
  bool armed = false;
  // When it went down, on the caller's clock (the tap passes the uptime).
  double downAt = 0;

  // Fed with every flags change that is not the program's own; true when
  // this one completes a tap of the Hanja key.
  bool flagsChanged(std::uint16_t keyCode, std::uint64_t flags, std::optional<ModifierKey> hanjaKey, double now);
  void cancel() { armed = false; }

  bool operator==(const HanjaKeyTracker&) const = default;
};

}  // namespace pommelbox
