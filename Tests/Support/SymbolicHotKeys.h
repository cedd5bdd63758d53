#pragma once
// The system's shortcuts for selecting the previous ("60") and the next
// ("61") input source as a test gives them to a symbolic hot-key domain
// (SystemShortcutConflict.h): each the key given, on, or off where none is.
//
//   domain->set("AppleSymbolicHotKeys", testing_support::inputSourceHotKeys(controlOptionG, std::nullopt));
//
// Only the UI's and the core's tests include it: it speaks in the core's keys.

#include <cstdint>
#include <optional>

#include "Platform/Foundation/PropertyList.h"
#include "PommelboxCore/Keys/ModifierKey.h"
#include "PommelboxCore/Keys/ShortcutKey.h"

namespace testing_support {

inline platform::PlistValue inputSourceHotKey(const std::optional<pommelbox::ShortcutKey>& key) {
  using platform::PlistValue;
  if (!key) return PlistValue::Dictionary{{"enabled", PlistValue(std::int64_t{0})}};
  // The system keeps modifier families, never sides.
  std::uint64_t flags = 0;
  for (const pommelbox::ModifierFamily family : pommelbox::allModifierFamilies)
    if (key->modifiers.containsFamily(family)) flags |= pommelbox::flagMask(family);
  return PlistValue::Dictionary{
      {"enabled", PlistValue(std::int64_t{1})},
      {"value", PlistValue::Dictionary{{"parameters", PlistValue::Array{PlistValue(std::int64_t{32}),
                                                                        PlistValue(std::int64_t{key->keyCode}),
                                                                        PlistValue(static_cast<std::int64_t>(flags))}},
                                       {"type", PlistValue("standard")}}}};
}

inline platform::PlistValue inputSourceHotKeys(const std::optional<pommelbox::ShortcutKey>& previous,
                                               const std::optional<pommelbox::ShortcutKey>& next) {
  return platform::PlistValue::Dictionary{{"60", inputSourceHotKey(previous)}, {"61", inputSourceHotKey(next)}};
}

}  // namespace testing_support
