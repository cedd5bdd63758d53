/*
 * Checks folder paths taken from the environment. The per-user folders add fixed suffixes to home,
 * which comes from HOME without trailing slashes, or from the user entry when HOME is unset or
 * empty. The temporary folder comes from TMPDIR or falls back to /tmp, and userDatabaseHome never
 * reads HOME.
 */
#include "Platform/Foundation/Paths.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

namespace paths = platform::paths;

using testing_support::ScopedEnvironment;

TEST(PathsTests, FoldersFollowHome) {
  // TempHome points HOME at a new temporary folder for the rest of the test.
  testing_support::TempHome home;
  const std::string& h = home.path();
  EXPECT_EQ(paths::home(), h);
  EXPECT_EQ(paths::applicationSupport(), h + "/Library/Application Support");
  EXPECT_EQ(paths::preferences(), h + "/Library/Preferences");
  EXPECT_EQ(paths::inputMethods(), h + "/Library/Input Methods");
  EXPECT_EQ(paths::downloads(), h + "/Downloads");
  EXPECT_EQ(paths::trash(), h + "/.local/share/Trash");

  // A trailing slash on HOME is dropped, so each suffix is joined with a single slash.
  ScopedEnvironment slash{"HOME", "/somewhere/else/"};
  EXPECT_EQ(paths::home(), "/somewhere/else");
  EXPECT_EQ(paths::preferences(), "/somewhere/else/Library/Preferences");
}

TEST(PathsTests, HomeFallsBackToTheUserEntryWithoutHome) {
  ScopedEnvironment unset{"HOME", nullptr};
  EXPECT_FALSE(paths::home().empty());
  // Without HOME, the answer must still be an absolute path.
  EXPECT_EQ(paths::home().front(), '/');
  ScopedEnvironment empty{"HOME", ""};
  EXPECT_EQ(paths::home().front(), '/');
}

// PlatformServicesTests go through every kind of TMPDIR; here, what the
// answer is made of.
TEST(PathsTests, TemporaryFolderComesFromTmpdir) {
  testing_support::TempDir dir;
  {
    ScopedEnvironment tmp{"TMPDIR", (dir.path() + "//").c_str()};
    // Both trailing slashes are dropped, leaving exactly dir.path().
    EXPECT_EQ(paths::temporary(), dir.path()) << "without its trailing slashes";
  }
  {
    ScopedEnvironment missing{"TMPDIR", (dir.path() + "/gone/").c_str()};
    const platform::Result<std::string> refused = paths::temporary();
    ASSERT_FALSE(refused);
    // A TMPDIR naming a missing folder is an error carrying ENOENT, not a fall back to /tmp, and
    // the message quotes TMPDIR as set, trailing slash included.
    EXPECT_EQ(refused.error().code, ENOENT);
    EXPECT_EQ(refused.error().message,
              "TMPDIR \"" + dir.path() + "/gone/\" is not a folder this user can write to (No such file or directory)")
        << "the value as the environment has it";
  }
  ScopedEnvironment none{"TMPDIR", nullptr};
  // An unset TMPDIR and an empty one both give /tmp.
  EXPECT_EQ(paths::temporary(), "/tmp");
  ScopedEnvironment empty{"TMPDIR", ""};
  EXPECT_EQ(paths::temporary(), "/tmp");
}

TEST(PathsTests, TheUserDatabaseHomeIgnoresHome) {
  // This test's user has an entry on any machine that runs it.
  ScopedEnvironment unset{"HOME", nullptr};
  const std::optional<std::string> recorded = paths::userDatabaseHome();
  ASSERT_TRUE(recorded);
  testing_support::TempHome home;
  EXPECT_EQ(paths::userDatabaseHome(), recorded) << "HOME is not asked";
  // HOME now names the temporary home, yet userDatabaseHome still gives the value recorded before.
  EXPECT_NE(paths::userDatabaseHome(), home.path());
}
