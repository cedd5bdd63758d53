#pragma once
// One-time import of the earlier product's rule file and three of its
// preference values. Runs at every launch and never overwrites anything of
// ours nor touches anything of the earlier product's.

#include <array>
#include <string>
#include <vector>

#include "Platform/Foundation/PropertyList.h"

namespace platform {
class DefaultsDomain;
}

namespace pommelbox::LegacyMigration {

inline constexpr const char* legacyBundleID = "net.pommelfield.pommelkey";
inline constexpr std::array<const char*, 3> defaultsKeys{"showCurrentSourceLabel", "engineEnabled",
                                                         "onboardingCompleted"};

// Copies the earlier rule file of `applicationSupport` to the default
// rule-file location there when there is none yet, then the listed
// preference values the app has no value for from `legacy`, the earlier
// product's domain (a read-only view of its file; none, or no file: nothing
// to carry over).
void runAtLaunch(platform::DefaultsDomain& defaults, platform::DefaultsDomain* legacy,
                 const std::string& applicationSupport);

// "<base>/PommelKey/config.json".
std::string legacyConfigPath(const std::string& base);

// True only when a copy was made: the source exists, the destination does
// not, and its folder could be made and the file copied.
bool migrateConfig(const std::string& from, const std::string& to);

// For each key, in order: a value the store has (registered defaults count)
// is kept; else the earlier product's value, of whatever kind, is written.
void migrateDefaults(const platform::PlistValue::Dictionary& legacy, platform::DefaultsDomain& into,
                     const std::vector<std::string>& keys);

}  // namespace pommelbox::LegacyMigration
