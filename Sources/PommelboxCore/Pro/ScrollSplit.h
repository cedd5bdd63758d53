#pragma once
// The decisions of the scroll direction tap, as pure functions: which kind
// of device a scroll event came from, whether the user's wanted direction
// for it differs from the system's setting, and the flipped deltas.

#include <cstdint>
#include <optional>

#include "PommelboxCore/Pro/ScrollDirection.h"

namespace pommelbox {

enum class ScrollDevice : std::uint8_t { trackpad, mouse };

// The six deltas a flip changes: line, pixel and fixed-point deltas of the
// vertical (1) and horizontal (2) axes.
struct ScrollValues {
  std::int64_t delta1 = 0;
  std::int64_t delta2 = 0;
  std::int64_t point1 = 0;
  std::int64_t point2 = 0;
  double fixed1 = 0;
  double fixed2 = 0;

  // All six negated, a float zero as positive zero. None when an integer
  // delta is the most negative 64-bit value, which has no negation; no real
  // device sends one, and the event then stays as it is.
  std::optional<ScrollValues> inverted() const;

  // The floats by numeric equality, so a NaN is never equal.
  bool operator==(const ScrollValues&) const = default;
};

namespace ScrollSplit {

// A plain wheel reports neither a gesture phase nor a momentum phase;
// anything else, coasting included, comes from a gesture device.
constexpr ScrollDevice device(std::int64_t scrollPhase, std::int64_t momentumPhase) {
  return scrollPhase == 0 && momentumPhase == 0 ? ScrollDevice::mouse : ScrollDevice::trackpad;
}

constexpr bool shouldInvert(ScrollDirection desired, bool systemNatural) {
  switch (desired) {
    case ScrollDirection::system: return false;
    case ScrollDirection::natural: return !systemNatural;
    case ScrollDirection::traditional: return systemNatural;
  }
  return false;
}

}  // namespace ScrollSplit

}  // namespace pommelbox
