/*
 * Tracks held modifier keys across raw events. After every event, the held set is trimmed to the
 * keys that the event's flags still show down. Modifier presses and releases become modifierDown
 * and modifierUp events. Key and mouse events carry the trimmed set.
 */
#include "PommelboxCore/Keys/EventNormalizer.h"

namespace pommelbox {

namespace {

// This assumes each family's keys are numbered left = 2f and right = 2f + 1. For example, family 1
// is keys 2 and 3.
constexpr std::uint64_t familyDeviceBits(ModifierFamily f) {
  const auto left = static_cast<ModifierKey>(2 * static_cast<unsigned>(f));
  const auto right = static_cast<ModifierKey>(2 * static_cast<unsigned>(f) + 1);
  return deviceMask(left) | deviceMask(right);
}

}  // namespace

std::optional<KeyEvent> EventNormalizer::normalize(const RawEvent& raw) {
  switch (raw.type) {
    case RawEventType::flagsChanged: {
      const std::optional<ModifierKey> key = modifierKey(raw.keyCode);
      if (!key) {
        // A flags-changed event for a non-modifier key emits nothing, but its flags still trim the
        // held set.
        resync(raw.flags);
        return std::nullopt;
      }
      if (isPressed(*key, raw.flags)) {
        // The key is inserted before the resync, so flags that contradict the press still drop it.
        held_.insert(*key);
        resync(raw.flags);
        return KeyEvent{KeyEventKind::modifierDown(*key), held_, raw.timestamp};
      }
      // A release of a key never seen down emits nothing.
      if (!held_.contains(*key)) {
        resync(raw.flags);
        return std::nullopt;
      }
      held_.erase(*key);
      resync(raw.flags);
      return KeyEvent{KeyEventKind::modifierUp(*key), held_, raw.timestamp};
    }
    case RawEventType::keyDown: resync(raw.flags); return KeyEvent{KeyEventKind::keyDown(), held_, raw.timestamp};
    case RawEventType::keyUp: resync(raw.flags); return KeyEvent{KeyEventKind::keyUp(), held_, raw.timestamp};
    case RawEventType::mouseDown: resync(raw.flags); return KeyEvent{KeyEventKind::mouseDown(), held_, raw.timestamp};
  }
  // Reached only for a value outside the enum.
  return std::nullopt;
}

bool EventNormalizer::isPressed(ModifierKey key, std::uint64_t flags) const {
  if ((flags & flagMask(family(key))) == 0) return false;
  if ((flags & deviceMask(key)) != 0) return true;
  // The family reports sides, but not this key's side, so it was the other side of the family that
  // changed.
  if (familyReportsDeviceBits(family(key), flags)) return false;
  // The keyboard reports the family but no side, so each flags-changed
  // event of the key can only be read as a toggle.
  return !held_.contains(key);
}

bool EventNormalizer::familyReportsDeviceBits(ModifierFamily f, std::uint64_t flags) {
  return (flags & familyDeviceBits(f)) != 0;
}

ModifierSet EventNormalizer::notReleased(ModifierSet keys, std::uint64_t flags) {
  ModifierSet held;
  for (ModifierKey key : keys) {
    const ModifierFamily f = family(key);
    if ((flags & flagMask(f)) == 0) continue;
    // In a family that reports sides, a key whose own bit is gone counts as released even while
    // the family bit remains.
    if (familyReportsDeviceBits(f, flags) && (flags & deviceMask(key)) == 0) continue;
    held.insert(key);
  }
  return held;
}

void EventNormalizer::resync(std::uint64_t flags) { held_ = notReleased(held_, flags); }

}  // namespace pommelbox
