/*
 * Tests that LiveFullDiskAccess answers by probing the system privacy database first, and tries
 * the bookmarks file under the given home only when that database is absent. Each case sets up a
 * temporary home and the platform object's control, then checks both the answer and the paths
 * tried, in order.
 */
#include "PommelboxUI/Search/LiveFullDiskAccess.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "Platform/Privacy/FullDiskAccess.h"
#include "Platform/Privacy/FullDiskAccessControl.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

TEST(LiveFullDiskAccessTests, ProbesTheDatabaseThenTheBookmarks) {
  struct Case {
    const char* name;
    bool databasePresent;
    bool bookmarksPresent;
    bool permission;
    bool granted;
    std::size_t probes;  // how many paths were tried
  };
  const Case cases[] = {
      {"database opens: the bookmarks are not tried", true, true, true, true, 1},
      {"database refused: denied, though the bookmarks exist", true, true, false, false, 1},
      {"no database: the bookmarks decide (granted)", false, true, true, true, 2},
      {"no database: the bookmarks decide (refused)", false, true, false, false, 2},
      {"neither exists", false, false, true, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir home;
    if (c.bookmarksPresent) {
      std::filesystem::create_directories(home.path() + "/Library/Safari");
      // One byte is enough: only the file's existence matters.
      std::ofstream(home.path() + "/Library/Safari/Bookmarks.plist") << "x";
    }
    auto system = std::make_shared<platform::FullDiskAccess>(home.path());
    controlOf(*system).setSystemDatabasePresent(c.databasePresent);
    // A revoked permission refuses every probe, so with neither file present the answer is false
    // either way.
    if (!c.permission) controlOf(*system).revoke();

    LiveFullDiskAccess access(system, home.path());
    EXPECT_EQ(access.isGranted(), c.granted);
    const std::vector<std::string> tried = controlOf(*system).attempts();
    // ASSERT returns from the whole test, skipping later cases, and guards the indexing below.
    ASSERT_EQ(tried.size(), c.probes);
    EXPECT_EQ(tried[0], "/Library/Application Support/com.apple.TCC/TCC.db");
    if (c.probes > 1) {
      EXPECT_EQ(tried[1], home.path() + "/Library/Safari/Bookmarks.plist");
    }
  }
}

TEST(LiveFullDiskAccessTests, AsksAnewOnEveryRead) {
  auto system = std::make_shared<platform::FullDiskAccess>("/home/someone");
  LiveFullDiskAccess access(system, "/home/someone");
  // The permission changes after construction, so each answer must come from a fresh probe.
  controlOf(*system).revoke();
  EXPECT_FALSE(access.isGranted());
  controlOf(*system).grant();
  EXPECT_TRUE(access.isGranted());
}

}  // namespace
}  // namespace pommelbox
