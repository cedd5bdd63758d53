#pragma once
// One side-specific key combination, its text form and the rule that decides
// which combinations may serve as shortcuts.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "PommelboxCore/Keys/ModifierKey.h"

namespace pommelbox {

struct ShortcutKey {
  std::uint16_t keyCode = 0;
  ModifierSet modifiers;

  // "<key code>|<sorted raw names joined by ','>", e.g. "49|leftControl", "96|".
  std::string storageString() const;
  // Parses the text form; none when malformed. Does not apply ShortcutPolicy
  // and accepts the names in any order.
  static std::optional<ShortcutKey> fromStorageString(std::string_view text);

  bool operator==(const ShortcutKey&) const = default;
};

// Whether two combinations are one global hot key. The system registers hot
// keys by key code and modifier family, not by side, so Right Control + Right
// Option + Left Arrow and Left Control + Left Option + Left Arrow take the
// same registration: whatever keeps two features' hot keys apart must compare
// them this way, never with ==.
bool sameHotKey(const ShortcutKey& a, const ShortcutKey& b);
// Whether `key` is the same hot key as one of `keys`.
template <class Keys>
bool containsHotKey(const Keys& keys, const ShortcutKey& key) {
  for (const ShortcutKey& k : keys) {
    if (sameHotKey(k, key)) return true;
  }
  return false;
}

// A key code in decimal as the text forms write it: an optional single sign,
// then one or more ASCII digits; within 0…65535, and a minus sign only in
// front of zero.
std::optional<std::uint16_t> parseKeyCode(std::string_view text);

namespace ShortcutPolicy {

// F1…F20.
bool isFunctionKey(std::uint16_t keyCode);
// Return, Tab, Space, Delete, Escape, Forward Delete, Help, Home, Page Up,
// End, Page Down and the four arrows.
bool isNonTextKey(std::uint16_t keyCode);
// The eight modifier key codes (not Caps Lock, not Function).
bool isModifierKeyCode(std::uint16_t keyCode);

inline constexpr std::uint16_t functionKeyCodes[20] = {122, 120, 99,  118, 96,  97,  98, 100, 101, 109,
                                                       103, 111, 105, 107, 113, 106, 64, 79,  80,  90};
inline constexpr std::uint16_t nonTextKeyCodes[15] = {36,  48,  49,  51,  53,  117, 114, 115,
                                                      116, 119, 121, 123, 124, 125, 126};

// Whether the combination may serve as a shortcut: never a modifier key
// itself; bare keys only when they are function keys; anything with Command
// or Control; with only Option/Shift, function and non-text keys.
bool isAllowed(const ShortcutKey& key);

}  // namespace ShortcutPolicy

}  // namespace pommelbox

template <>
struct std::hash<pommelbox::ShortcutKey> {
  std::size_t operator()(const pommelbox::ShortcutKey& k) const noexcept {
    std::size_t h = std::hash<std::uint16_t>{}(k.keyCode);
    return h ^ (std::hash<pommelbox::ModifierSet>{}(k.modifiers) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
  }
};
