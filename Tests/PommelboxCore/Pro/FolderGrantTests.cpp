/*
 * Tests FolderGrant::covers, which says whether a granted root contains a folder. Both paths are
 * normalised lexically (repeated and trailing slashes, "." and ".."), and the root must then match
 * whole leading components, case-sensitively. Empty or relative input is never covered.
 */
#include <gtest/gtest.h>

#include "PommelboxCore/Pro/FolderGrant.h"

using namespace pommelbox;

TEST(FolderGrant, Covers) {
  struct Case {
    const char* root;
    const char* dir;
    bool covers;
  };
  // "/Users/me/Doc" does not cover "/Users/me/Documents" because the match must end on a component
  // boundary. ".." is applied before comparing, so "/Users/me/../you" leaves the root, while "/.."
  // and "/../Users/me" stay at the top.
  const Case cases[] = {
      {"/", "/", true},
      {"/", "/Users/me/Documents", true},
      {"/Users/me", "/Users/me", true},
      {"/Users/me", "/Users/me/Documents/a", true},
      {"/Users/me/", "/Users/me/Documents", true},
      {"/Users/me//", "/Users/me", true},
      {"/Users/me/Doc", "/Users/me/Documents", false},
      {"/Users/me", "/Users", false},
      {"/Users/Me", "/Users/me/x", false},
      {"/Users/me", "/Users/me/../you", false},
      {"/Users/me/./x/..", "/Users/me/a", true},
      {"/Users/me", "/Users/./me/a", true},
      {"/..", "/etc", true},
      {"/Users/me", "/../Users/me", true},
      {"", "/Users", false},
      {"/Users", "", false},
      {"/Users", "Users", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FolderGrant::covers(c.root, c.dir), c.covers) << c.root << " " << c.dir;
}
