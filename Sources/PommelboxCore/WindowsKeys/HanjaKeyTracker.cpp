/*
 * Recognises a lone tap of the chosen modifier from flags changes alone.
 */
#include "PommelboxCore/WindowsKeys/HanjaKeyTracker.h"

namespace pommelbox {

bool HanjaKeyTracker::flagsChanged(std::uint16_t code, std::uint64_t flags, std::optional<ModifierKey> hanjaKey,
                                   double now) {
  if (!hanjaKey || code != keyCode(*hanjaKey)) {
    armed = false;
    return false;
  }
  if ((flags & deviceMask(*hanjaKey)) != 0) {
    std::uint64_t others = 0;
    for (ModifierKey k : allModifierKeys) {
      if (k != *hanjaKey) others |= deviceMask(k);
    }
    // Arms only when no other modifier's device bit is set.
    armed = (flags & others) == 0;
    downAt = now;
    return false;
  }
  if (!armed) return false;
  armed = false;
  // On release, a key that went down at 10.0 and came up at 10.4 gives 0.4 ≤ tapMax, which counts
  // as a tap.
  return now - downAt <= tapMax;
}

}  // namespace pommelbox
