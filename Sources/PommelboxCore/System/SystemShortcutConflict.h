#pragma once
// Whether a shortcut key collides with the system's own shortcuts for
// selecting the previous or next input source.

#include <functional>
#include <memory>

#include "Platform/Foundation/PropertyList.h"
#include "PommelboxCore/Keys/ShortcutKey.h"

namespace platform {
class DefaultsDomain;
}

namespace pommelbox::SystemShortcutConflict {

// The entries used for an id the user's symbolic hot keys lack:
// "60" Control+Space and "61" Control+Option+Space, both enabled.
const platform::PlistValue::Dictionary& stockDefaults();

// The domain the system keeps its symbolic hot keys in.
inline constexpr const char* domainName = "com.apple.symbolichotkeys";

// Reads "AppleSymbolicHotKeys" of `symbolicHotKeys`, the domain above; an
// unreadable domain (or none) or value counts as an empty dictionary.
bool conflictsWithSystemIn(const ShortcutKey& key, const platform::DefaultsDomain* symbolicHotKeys);
// The test above over `symbolicHotKeys`, which it keeps: what the app's
// features ask, over the domain their platform services give
// (PlatformServices::foreignDefaults(domainName)), so that a test's or a
// preview's machine answers with its own.
std::function<bool(const ShortcutKey&)> conflictTestIn(std::shared_ptr<platform::DefaultsDomain> symbolicHotKeys);
// The same over the domain's file in this process's own preferences folder
// (paths::preferences()). No feature of the app asks it: each takes the
// test above over its services' domain.
bool conflictsWithSystem(const ShortcutKey& key);

// The same check against a given symbolic hot-key dictionary. Modifiers are
// compared by family, not by side.
bool conflicts(const ShortcutKey& key, const platform::PlistValue::Dictionary& hotKeys);

}  // namespace pommelbox::SystemShortcutConflict
