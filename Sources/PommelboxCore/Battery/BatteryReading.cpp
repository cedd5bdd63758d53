/*
 * Maps battery device kinds to their raw strings and guesses a kind from a device name by matching
 * substrings in its lowercased form.
 */
#include "PommelboxCore/Battery/BatteryReading.h"

#include "Platform/Foundation/Unicode.h"

namespace pommelbox {

namespace {

// Indexed by the kind's underlying value, so its order must match the enum.
constexpr std::array<std::string_view, 5> kKindRaw{"mac", "keyboard", "mouse", "trackpad", "other"};

bool containsAny(std::string_view text, std::initializer_list<std::string_view> words) {
  return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return text.find(w) != text.npos; });
}

}  // namespace

std::string_view toRaw(BatteryDeviceKind kind) { return kKindRaw[static_cast<std::size_t>(kind)]; }

template <>
std::optional<BatteryDeviceKind> fromRaw<BatteryDeviceKind>(std::string_view raw) {
  return fromRawAmong(allBatteryDeviceKinds, raw);
}

BatteryDeviceKind guessBatteryDeviceKind(std::string_view name) {
  const std::string lower = platform::unicode::lowercased(name);
  // The checks run in order, so a name containing both "trackpad" and "keyboard" is a trackpad.
  // Words match as substrings, so "lift" or "keys" also match inside longer words.
  if (containsAny(lower, {"trackpad"})) return BatteryDeviceKind::trackpad;
  if (containsAny(lower, {"mouse", "master", "anywhere", "trackball", "ergo m", "lift"}))
    return BatteryDeviceKind::mouse;
  if (containsAny(lower, {"keyboard", "keys", "k380", "k780", "k810", "k850", "keychron", "hhkb"}))
    return BatteryDeviceKind::keyboard;
  return BatteryDeviceKind::other;
}

}  // namespace pommelbox
