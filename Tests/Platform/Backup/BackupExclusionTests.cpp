/*
 * Checks that a file's backup-exclusion mark can be set, read and cleared, and that a missing file
 * is refused.
 */
#include "Platform/Backup/BackupExclusion.h"

#include <fstream>

#include <gtest/gtest.h>

#include "Support/TempDir.h"

namespace platform::backup {
namespace {

TEST(BackupExclusionTests, SetsAndClearsTheMark) {
  testing_support::TempDir dir;
  const std::string path = dir.file("f");
  std::ofstream(path) << "x";
  // A false return on an existing file means its file system cannot store the mark, so the test
  // skips.
  if (!setExcludedFromBackup(path, true)) GTEST_SKIP() << "this file system keeps no user attributes";
  EXPECT_EQ(isExcludedFromBackup(path), true);
  EXPECT_TRUE(setExcludedFromBackup(path, false));
  EXPECT_EQ(isExcludedFromBackup(path), false);
  EXPECT_TRUE(setExcludedFromBackup(path, false));  // clearing twice is fine
  EXPECT_FALSE(setExcludedFromBackup(dir.file("missing"), true));
}

}  // namespace
}  // namespace platform::backup
