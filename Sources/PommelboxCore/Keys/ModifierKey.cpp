/*
 * Converts modifier keys to their raw names and back, finds the key for a virtual key code, and
 * builds name lists from sets. toRaw indexes kRawNames by enum value, so the names must stay in
 * ModifierKey's declaration order.
 */
#include "PommelboxCore/Keys/ModifierKey.h"

#include <algorithm>

namespace pommelbox {

namespace {
constexpr std::array<std::string_view, 8> kRawNames{
    "leftCommand", "rightCommand", "leftOption",  "rightOption",
    "leftShift",   "rightShift",   "leftControl", "rightControl",
};
}  // namespace

std::string_view toRaw(ModifierKey key) { return kRawNames[static_cast<std::size_t>(key)]; }

template <>
std::optional<ModifierKey> fromRaw<ModifierKey>(std::string_view raw) {
  return fromRawAmong(allModifierKeys, raw);
}

std::optional<ModifierKey> modifierKey(std::uint16_t code) {
  for (ModifierKey k : allModifierKeys) {
    if (keyCode(k) == code) return k;
  }
  return std::nullopt;
}

std::vector<std::string> rawNames(ModifierSet keys) {
  std::vector<std::string> names;
  names.reserve(keys.size());
  for (ModifierKey k : keys) names.emplace_back(toRaw(k));
  return names;
}

std::string sortedRawNames(ModifierSet keys) {
  std::vector<std::string> names = rawNames(keys);
  // Sorting by character codes makes the joined text independent of declaration order:
  // {rightCommand, leftShift} gives "leftShift,rightCommand".
  std::sort(names.begin(), names.end());
  std::string joined;
  for (const std::string& n : names) {
    if (!joined.empty()) joined += ',';
    joined += n;
  }
  return joined;
}

}  // namespace pommelbox
