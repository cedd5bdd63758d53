/*
 * Builds the event sequence a person would type for a shortcut. The modifiers go down in the fixed
 * raw-name order, then the key goes down and up, then the modifiers come up in reverse. Each event
 * carries the flags in force after it. For example, Command+Shift gives leftCommand (Cmd),
 * leftShift (Cmd|Shift), the key down and up (Cmd|Shift), leftShift up (Cmd) and leftCommand up
 * (0): six events.
 */
#include "PommelboxCore/Keys/GuestKeySequence.h"

#include <algorithm>

namespace pommelbox::GuestKeySequence {

namespace {

// Raw names in ascending character-code order: leftCommand, leftControl,
// leftOption, leftShift, rightCommand, rightControl, rightOption, rightShift.
constexpr ModifierKey rawNameOrder[8] = {
    ModifierKey::leftCommand,  ModifierKey::leftControl,  ModifierKey::leftOption,  ModifierKey::leftShift,
    ModifierKey::rightCommand, ModifierKey::rightControl, ModifierKey::rightOption, ModifierKey::rightShift,
};

}  // namespace

std::vector<SyntheticKeyEvent> events(const ShortcutKey& key) {
  std::vector<ModifierKey> order;
  // Only modifiers listed in rawNameOrder are pressed, whatever order the set itself iterates in.
  for (ModifierKey m : rawNameOrder) {
    if (key.modifiers.contains(m)) order.push_back(m);
  }
  std::vector<SyntheticKeyEvent> out;
  out.reserve(2 * order.size() + 2);
  std::uint64_t flags = 0;
  for (ModifierKey m : order) {
    flags |= flagsFor({m});
    out.push_back({keyCode(m), true, flags, true});
  }
  out.push_back({key.keyCode, true, flags, false});
  out.push_back({key.keyCode, false, flags, false});
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    // The flags are stripped before the release is pushed, so each release carries the flags left
    // after it.
    flags = strippedFlags(flags, {*it});
    out.push_back({keyCode(*it), false, flags, true});
  }
  return out;
}

}  // namespace pommelbox::GuestKeySequence
