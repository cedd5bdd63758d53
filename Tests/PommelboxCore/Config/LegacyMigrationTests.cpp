/*
 * Tests LegacyMigration, which at launch copies the earlier product's rule file into this app's
 * Application Support folder. It also carries a listed set of preferences from the earlier
 * defaults domain into the app's own. The fixture gives each test a temporary home, both config
 * paths and a defaults domain that starts with no keys. migrate() runs runAtLaunch the way the app
 * does, reading the earlier domain from the home's Preferences folder.
 */
#include <gtest/gtest.h>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/Paths.h"
#include "PommelboxCore/Config/LegacyMigration.h"
#include "PommelboxCore/Config/RuleStore.h"
#include "Support/TempDir.h"

using namespace pommelbox;
using platform::DefaultsDomain;
using platform::PlistValue;
namespace files = platform::files;

namespace {

class LegacyMigrationTest : public testing::Test {
 protected:
  testing_support::TempDir home;
  std::string support = home.path() + "/Library/Application Support";
  std::string legacyFile = support + "/PommelKey/config.json";
  std::string ourFile = support + "/Pommelbox/config.json";
  std::shared_ptr<DefaultsDomain> defaults = DefaultsDomain::ephemeral("app");

  // As the app runs it, over the earlier product's domain in this home.
  void migrate() {
    // The foreign domain is built on each call, so it sees whatever writeLegacyDefaults wrote just
    // before.
    const auto legacy = DefaultsDomain::foreign(LegacyMigration::legacyBundleID, home.path() + "/Library/Preferences");
    LegacyMigration::runAtLaunch(*defaults, legacy.get(), support);
  }
  void writeLegacyRules(const std::string& text) {
    ASSERT_TRUE(files::createDirectories(files::parentPath(legacyFile)));
    ASSERT_TRUE(files::writeAtomically(legacyFile, text));
  }
  void writeLegacyDefaults(const PlistValue::Dictionary& values) {
    const std::string prefs = home.path() + "/Library/Preferences";
    ASSERT_TRUE(files::createDirectories(prefs));
    // Writes the earlier domain's values as JSON into the Preferences folder, where the foreign
    // domain reads them.
    ASSERT_TRUE(files::writeAtomically(prefs + "/net.pommelfield.pommelkey.json", PlistValue(values).toJSON()));
  }
};

}  // namespace

TEST_F(LegacyMigrationTest, CopiesTheEarlierRuleFileOnce) {
  EXPECT_EQ(LegacyMigration::legacyConfigPath(support), legacyFile);
  writeLegacyRules("legacy rules");
  migrate();
  EXPECT_EQ(files::readFile(ourFile), "legacy rules");
  // Copying leaves the earlier file in place.
  EXPECT_EQ(files::readFile(legacyFile), "legacy rules");

  writeLegacyRules("changed later");
  // An existing file of ours is never overwritten: the direct call reports no copy, and a later
  // launch keeps the first copy.
  EXPECT_FALSE(LegacyMigration::migrateConfig(legacyFile, ourFile));
  migrate();
  EXPECT_EQ(files::readFile(ourFile), "legacy rules");
}

TEST_F(LegacyMigrationTest, WithoutAnEarlierFileNothingIsCreated) {
  migrate();
  EXPECT_FALSE(files::exists(support + "/Pommelbox"));
  // Nothing is created: no folder and no preferences.
  EXPECT_TRUE(defaults->keys().empty());
}

TEST_F(LegacyMigrationTest, RuleFileIsImportedWithoutAnEarlierPreferencesDomain) {
  writeLegacyRules("legacy rules");
  migrate();
  EXPECT_EQ(files::readFile(ourFile), "legacy rules");
  EXPECT_TRUE(defaults->keys().empty());
}

TEST_F(LegacyMigrationTest, CopyConditions) {
  writeLegacyRules("legacy rules");
  const std::string blocker = home.path() + "/blocker";
  ASSERT_TRUE(files::writeAtomically(blocker, "a file where a folder should be"));
  const std::string existing = home.path() + "/existing.json";
  ASSERT_TRUE(files::writeAtomically(existing, "ours"));

  struct Case {
    const char* name;
    std::string from;
    std::string to;
    bool copied;
  };
  // The cases are: no source; a destination that already exists; a parent that cannot be made
  // because a file blocks it; and success, which creates the missing folders.
  const Case cases[] = {
      {"no earlier file", home.path() + "/missing.json", home.path() + "/a/config.json", false},
      {"ours exists", legacyFile, existing, false},
      {"folder cannot be made", legacyFile, blocker + "/config.json", false},
      {"copied with its folders", legacyFile, home.path() + "/b/c/config.json", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LegacyMigration::migrateConfig(c.from, c.to), c.copied);
    // A file is readable at the destination only where it was copied or already existed.
    EXPECT_EQ(files::readFile(c.to).has_value(), c.copied || c.to == existing);
  }
  // A failed copy leaves no folder behind.
  EXPECT_FALSE(files::exists(home.path() + "/a"));
  EXPECT_EQ(files::readFile(existing), "ours");
  EXPECT_EQ(files::readFile(legacyFile), "legacy rules");
}

TEST_F(LegacyMigrationTest, CopiesOnlyTheListedPreferencesTheAppLacks) {
  // somethingElse is not on the list. The app already has onboardingCompleted, so its own false
  // wins over the earlier true.
  writeLegacyDefaults({{"engineEnabled", false},
                       {"onboardingCompleted", true},
                       {"showCurrentSourceLabel", std::int64_t{1}},
                       {"somethingElse", "x"}});
  ASSERT_TRUE(defaults->set("onboardingCompleted", false));
  migrate();
  EXPECT_EQ(defaults->object("engineEnabled"), PlistValue(false));
  EXPECT_EQ(defaults->object("onboardingCompleted"), PlistValue(false));
  // An integer stays an integer rather than becoming a boolean.
  EXPECT_EQ(defaults->object("showCurrentSourceLabel"), PlistValue(std::int64_t{1}));  // kind kept
  EXPECT_EQ(defaults->object("somethingElse"), std::nullopt);

  // The app's own value wins at the next launch.
  writeLegacyDefaults({{"engineEnabled", true}});
  migrate();
  EXPECT_EQ(defaults->object("engineEnabled"), PlistValue(false));
}

TEST_F(LegacyMigrationTest, RegisteredDefaultsCountAsValues) {
  defaults->registerDefaults({{"engineEnabled", true}});
  // A registered default counts as a value the app has, so nothing is copied and keys() stays
  // empty.
  LegacyMigration::migrateDefaults({{"engineEnabled", false}}, *defaults, {"engineEnabled"});
  EXPECT_EQ(defaults->keys(), std::vector<std::string>{});
}
