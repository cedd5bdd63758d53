/*
 * Writes and parses the text form of a shortcut key, compares keys the way the system registers
 * hot keys, and applies the policy for allowed combinations. storageString produces what
 * fromStorageString reads back. The key code sits before the first "|" and the modifier names
 * after it, and parsing rebuilds the set whatever order the names come in.
 */
#include "PommelboxCore/Keys/ShortcutKey.h"

#include <algorithm>

namespace pommelbox {

std::string ShortcutKey::storageString() const { return std::to_string(keyCode) + "|" + sortedRawNames(modifiers); }

std::optional<std::uint16_t> parseKeyCode(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    // Checking after each digit keeps value from overflowing: "65536" fails at its last digit,
    // while leading zeros such as "007" give 7.
    if (value > 65535) return std::nullopt;
  }
  // So "-0" gives 0 and "-5" fails.
  if (negative && value != 0) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

std::optional<ShortcutKey> ShortcutKey::fromStorageString(std::string_view text) {
  const std::size_t bar = text.find('|');
  if (bar == std::string_view::npos) return std::nullopt;
  const auto code = parseKeyCode(text.substr(0, bar));
  if (!code) return std::nullopt;

  ShortcutKey key{*code, {}};
  std::string_view rest = text.substr(bar + 1);
  // An empty name list, as in "96|", is a key with no modifiers.
  if (rest.empty()) return key;
  while (true) {
    const std::size_t comma = rest.find(',');
    const auto name = fromRaw<ModifierKey>(rest.substr(0, comma));
    if (!name) return std::nullopt;
    // A repeated name sets the same bit again and is not an error.
    key.modifiers.insert(*name);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return key;
}

bool sameHotKey(const ShortcutKey& a, const ShortcutKey& b) {
  if (a.keyCode != b.keyCode) return false;
  // Only the family matters: Right Control matches Left Control, and holding both Control keys
  // matches holding one.
  for (const ModifierFamily f : allModifierFamilies) {
    if (a.modifiers.containsFamily(f) != b.modifiers.containsFamily(f)) return false;
  }
  return true;
}

namespace ShortcutPolicy {

bool isFunctionKey(std::uint16_t keyCode) {
  return std::find(std::begin(functionKeyCodes), std::end(functionKeyCodes), keyCode) != std::end(functionKeyCodes);
}

bool isNonTextKey(std::uint16_t keyCode) {
  return std::find(std::begin(nonTextKeyCodes), std::end(nonTextKeyCodes), keyCode) != std::end(nonTextKeyCodes);
}

bool isModifierKeyCode(std::uint16_t keyCode) { return modifierKey(keyCode).has_value(); }

bool isAllowed(const ShortcutKey& key) {
  // A modifier key pressed on its own is never a shortcut, whatever else is held.
  if (isModifierKeyCode(key.keyCode)) return false;
  if (key.modifiers.empty()) return isFunctionKey(key.keyCode);
  if (key.modifiers.containsFamily(ModifierFamily::command) || key.modifiers.containsFamily(ModifierFamily::control)) {
    return true;
  }
  return isFunctionKey(key.keyCode) || isNonTextKey(key.keyCode);
}

}  // namespace ShortcutPolicy

}  // namespace pommelbox
