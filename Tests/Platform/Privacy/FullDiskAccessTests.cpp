/*
 * Checks which reads FullDiskAccess guards: the system database and files under the protected
 * folders of the home it was given. With access granted these open, and a missing file fails with
 * ENOENT; after revoke they fail with EPERM and a message naming the path, while other files,
 * including the same folders under HOME, still open. Each openForReading call is recorded as an
 * attempt.
 */
#include "Platform/Privacy/FullDiskAccess.h"
#include "Platform/Privacy/FullDiskAccessControl.h"

#include <cerrno>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "Support/ResultChecks.h"
#include "Support/TempDir.h"

namespace platform {
namespace {

// The user's protected files are those of the home the service was given;
// whatever HOME says, the same folders elsewhere are plain files.
TEST(FullDiskAccessTests, GuardsOnlyProtectedFiles) {
  testing_support::TempDir home;
  testing_support::TempHome processHome;
  std::filesystem::create_directories(processHome.path() + "/Library/Safari");
  const std::string elsewhere = processHome.path() + "/Library/Safari/Bookmarks.plist";
  std::ofstream(elsewhere) << "x";
  std::filesystem::create_directories(home.path() + "/Library/Safari");
  std::filesystem::create_directories(home.path() + "/Library/SafariTools");
  const std::string bookmarks = home.path() + "/Library/Safari/Bookmarks.plist";
  const std::string lookalike = home.path() + "/Library/SafariTools/notes";
  const std::string plain = home.path() + "/plain.txt";
  for (const std::string& p : {bookmarks, lookalike, plain}) std::ofstream(p) << "x";

  FullDiskAccess access(home.path());
  EXPECT_EQ(testing_support::failureCode(access.openForReading(FullDiskAccess::systemDatabasePath)), 0);
  EXPECT_EQ(testing_support::failureCode(access.openForReading(bookmarks)), 0);
  EXPECT_EQ(testing_support::failureCode(access.openForReading(home.path() + "/missing")), ENOENT);

  controlOf(access).revoke();
  EXPECT_EQ(testing_support::failureCode(access.openForReading(FullDiskAccess::systemDatabasePath)), EPERM);
  EXPECT_NE(testing_support::failureMessage(access.openForReading(bookmarks)).find(bookmarks), std::string::npos);
  EXPECT_EQ(testing_support::failureCode(access.openForReading(bookmarks)), EPERM);
  // The sibling folder's name only begins with the protected folder's name, so the match is by
  // whole path component, not by string prefix.
  EXPECT_EQ(testing_support::failureCode(access.openForReading(lookalike)), 0);
  EXPECT_EQ(testing_support::failureCode(access.openForReading(plain)), 0);
  EXPECT_EQ(testing_support::failureCode(access.openForReading(elsewhere)), 0);

  controlOf(access).setSystemDatabasePresent(false);
  EXPECT_EQ(testing_support::failureCode(access.openForReading(FullDiskAccess::systemDatabasePath)), ENOENT);
  // Ten openForReading calls were made above, those that opened and those that failed alike, and
  // each counts as one attempt.
  EXPECT_EQ(controlOf(access).attempts().size(), 10u);
}

}  // namespace
}  // namespace platform
