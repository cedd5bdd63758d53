/*
 * Checks that uuidForPath gives the same 36-character uppercase-hex text for one folder on each
 * call, and nothing for a path that does not exist.
 */
#include "Platform/Volumes/VolumeIdentity.h"

#include <gtest/gtest.h>

#include "Support/TempDir.h"

namespace platform::volumes {
namespace {

TEST(VolumeIdentityTests, SameVolumeSameTextAbsentPathNothing) {
  testing_support::TempDir dir;
  const auto a = uuidForPath(dir.path());
  ASSERT_TRUE(a);
  EXPECT_EQ(a->size(), 36u);
  EXPECT_EQ(a->find_first_not_of("0123456789ABCDEF-"), std::string::npos);
  // Dashes at 8, 13, 18 and 23 split the 36 characters into groups of 8, 4, 4, 4 and 12.
  for (std::size_t dash : {8u, 13u, 18u, 23u}) EXPECT_EQ((*a)[dash], '-');
  EXPECT_EQ(uuidForPath(dir.path()), a);
  EXPECT_FALSE(uuidForPath(dir.path() + "/missing"));
}

}  // namespace
}  // namespace platform::volumes
