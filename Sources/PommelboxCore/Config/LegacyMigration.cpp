/*
 * Carries the earlier product's rule file and listed preference values over into this app's
 * locations. runAtLaunch first copies the rule file to the default rule-file path through
 * migrateConfig. Then, only when a legacy domain is given and its file exists, it passes that
 * domain's dictionary to migrateDefaults with the keys in defaultsKeys. Each step skips anything
 * already present at the destination.
 */
#include "PommelboxCore/Config/LegacyMigration.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/Log.h"
#include "PommelboxCore/Config/RuleStore.h"

namespace pommelbox::LegacyMigration {

namespace files = platform::files;

namespace {

const platform::Logger& logger() {
  static const platform::Logger log{"net.pommelfield.pommelbox", "Migration"};
  return log;
}

}  // namespace

std::string legacyConfigPath(const std::string& base) {
  return files::join(files::join(base, "PommelKey"), "config.json");
}

bool migrateConfig(const std::string& from, const std::string& to) {
  if (!files::exists(from)) return false;
  // An existing destination is never replaced, so this returns false once a copy has been made.
  if (files::exists(to)) return false;
  if (const std::string folder = files::parentPath(to); !folder.empty() && !files::createPrivateDirectories(folder)) {
    return false;
  }
  return files::copyFile(from, to).has_value();
}

void migrateDefaults(const platform::PlistValue::Dictionary& legacy, platform::DefaultsDomain& into,
                     const std::vector<std::string>& keys) {
  for (const std::string& key : keys) {
    if (into.object(key)) continue;
    const auto it = legacy.find(key);
    // A key the earlier product never set, or one written successfully, goes on to the next key;
    // only a failed set is logged.
    if (it == legacy.end() || into.set(key, it->second)) continue;
    // The earlier value stays where it was; the next launch tries again.
    logger().error("cannot carry over the earlier preference {}", {platform::pub(key)});
  }
}

void runAtLaunch(platform::DefaultsDomain& defaults, platform::DefaultsDomain* legacy,
                 const std::string& applicationSupport) {
  // Always the default location, also when the app reads another rule file.
  migrateConfig(legacyConfigPath(applicationSupport), RuleStore::defaultFilePath(applicationSupport));

  if (!legacy || !files::exists(legacy->filePath())) return;
  migrateDefaults(legacy->dictionaryRepresentation(), defaults,
                  std::vector<std::string>(defaultsKeys.begin(), defaultsKeys.end()));
}

}  // namespace pommelbox::LegacyMigration
