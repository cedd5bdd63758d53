#pragma once
// Turns raw key and mouse events into key events that name the modifier key
// that went down or up, with the set of modifier keys held afterwards.

#include <optional>

#include "PommelboxCore/Keys/KeyEvent.h"
#include "PommelboxCore/Keys/ModifierKey.h"

namespace pommelbox {

class EventNormalizer {
 public:
  EventNormalizer() = default;

  // Updates the held keys from the event; none when the event says nothing
  // the engine uses (a key code that is no modifier, or the release of a key
  // never seen down).
  std::optional<KeyEvent> normalize(const RawEvent& raw);
  void reset() { held_ = {}; }

  ModifierSet held() const { return held_; }

  // The keys of `keys` that a flags word does not show released: a key is up
  // once its family bit is gone, or once its own bit is gone from a family
  // that reports sides.
  static ModifierSet notReleased(ModifierSet keys, std::uint64_t flags);

 private:
  bool isPressed(ModifierKey key, std::uint64_t flags) const;
  void resync(std::uint64_t flags);
  static bool familyReportsDeviceBits(ModifierFamily family, std::uint64_t flags);

  ModifierSet held_;
};

}  // namespace pommelbox
