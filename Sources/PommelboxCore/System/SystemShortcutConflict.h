#pragma once
// Whether a shortcut key collides with the system's own shortcuts for
// selecting the previous or next input source.

#include "Platform/Foundation/PropertyList.h"
#include "PommelboxCore/Keys/ShortcutKey.h"

namespace pommelbox::SystemShortcutConflict {

// The entries used for an id the user's symbolic hot keys lack:
// "60" Control+Space and "61" Control+Option+Space, both enabled.
const platform::PlistValue::Dictionary& stockDefaults();

// Reads "AppleSymbolicHotKeys" of the domain "com.apple.symbolichotkeys";
// an unreadable domain or value counts as an empty dictionary.
bool conflictsWithSystem(const ShortcutKey& key);

// The same check against a given symbolic hot-key dictionary. Modifiers are
// compared by family, not by side.
bool conflicts(const ShortcutKey& key, const platform::PlistValue::Dictionary& hotKeys);

}  // namespace pommelbox::SystemShortcutConflict
