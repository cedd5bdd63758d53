/*
 * Keeps the configured shortcuts and the key codes of the key-downs it has claimed. handle matches
 * each fresh key-down against the shortcuts and records a claim on a match. It then uses that
 * record to claim the repeats and the key-up that follow.
 */
#include "PommelboxCore/Keys/ShortcutMatcher.h"

#include <algorithm>

namespace pommelbox {

ShortcutMatcher::ShortcutMatcher(const std::vector<ShortcutKey>& shortcuts) {
  for (const ShortcutKey& key : shortcuts) {
    // Keeps the first of any duplicates; equality is side-specific, so left and right variants
    // both stay.
    if (std::find(shortcuts_.begin(), shortcuts_.end(), key) == shortcuts_.end()) shortcuts_.push_back(key);
  }
  consumed_.reserve(shortcuts_.size());
}

bool ShortcutMatcher::isConsumed(std::uint16_t keyCode) const {
  return std::find(consumed_.begin(), consumed_.end(), keyCode) != consumed_.end();
}

bool ShortcutMatcher::eraseConsumed(std::uint16_t keyCode) {
  const auto it = std::find(consumed_.begin(), consumed_.end(), keyCode);
  if (it == consumed_.end()) return false;
  consumed_.erase(it);
  return true;
}

ShortcutDecision ShortcutMatcher::handle(const ShortcutInput& input) {
  if (input.kind == ShortcutInput::Kind::keyUp) {
    // A key-up is consumed only when its key code was claimed, and the claim ends with it.
    return ShortcutDecision{eraseConsumed(input.keyCode), std::nullopt};
  }
  if (input.isRepeat) {
    // Repeats follow their first key-down by key code alone and never fire.
    return ShortcutDecision{isConsumed(input.keyCode), std::nullopt};
  }
  // A stale claim (its key-up never came) does not survive a new press.
  eraseConsumed(input.keyCode);
  // Held modifiers come from the flags word, so a match needs the exact side-specific set.
  const ShortcutKey candidate{input.keyCode, heldFromFlags(input.flags)};
  if (std::find(shortcuts_.begin(), shortcuts_.end(), candidate) == shortcuts_.end()) {
    return ShortcutDecision::passThrough;
  }
  consumed_.push_back(input.keyCode);
  return ShortcutDecision{true, candidate};
}

}  // namespace pommelbox
