/*
 * Checks SecurityScopedBookmarks with its control face: a created bookmark resolves to its
 * absolute folder with a stale flag the control face can raise, creation and resolution can be
 * refused per path, and startAccessing and stopAccessing are paired as counts per path.
 */
#include "Platform/Privacy/SecurityScopedBookmarks.h"
#include "Platform/Privacy/SecurityScopedBookmarksControl.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

using Resolved = SecurityScopedBookmarks::Resolved;
using Data = SecurityScopedBookmarks::Data;

Data bytes(const std::string& text) { return Data(text.begin(), text.end()); }

TEST(SecurityScopedBookmarks, ABookmarkResolvesToItsFolderUntilTheSystemSaysOtherwise) {
  SecurityScopedBookmarks bookmarks;
  auto& system = controlOf(bookmarks);
  const auto docs = bookmarks.create("/Users/a/Documents");
  ASSERT_TRUE(docs);
  EXPECT_EQ(bookmarks.resolve(*docs), (Resolved{"/Users/a/Documents", false}));

  system.makeStale("/Users/a/Documents");
  EXPECT_EQ(bookmarks.resolve(*docs), (Resolved{"/Users/a/Documents", true}));
  const auto fresh = bookmarks.create("/Users/a/Documents");
  ASSERT_TRUE(fresh);
  EXPECT_EQ(bookmarks.resolve(*fresh), (Resolved{"/Users/a/Documents", false})) << "made anew after it went stale";

  // Refusing resolution is per path and can be lifted, after which the same data resolves again.
  system.setUnresolvable("/Users/a/Documents", true);
  EXPECT_EQ(bookmarks.resolve(*fresh), std::nullopt);
  system.setUnresolvable("/Users/a/Documents", false);
  EXPECT_TRUE(bookmarks.resolve(*fresh));

  system.setCreationRefused("/Users/a", true);
  EXPECT_EQ(bookmarks.create("/Users/a"), std::nullopt);
  // A relative path gets no bookmark even with no refusal set for it.
  EXPECT_EQ(bookmarks.create("relative/path"), std::nullopt);
}

TEST(SecurityScopedBookmarks, DataThatIsNoBookmarkResolvesToNothing) {
  const SecurityScopedBookmarks bookmarks;
  // Each text breaks the expected form in one way: empty, a bare path, a header with no path, a
  // non-number on the second line, a relative path, and the wrong first line.
  for (const std::string& text : {std::string(), std::string("/Users/a"), std::string("pommelbox-bookmark\n0\n"),
                                  std::string("pommelbox-bookmark\nx\n/Users/a"),
                                  std::string("pommelbox-bookmark\n0\nrelative"), std::string("other\n0\n/Users/a")}) {
    EXPECT_EQ(bookmarks.resolve(bytes(text)), std::nullopt) << text;
  }
}

TEST(SecurityScopedBookmarks, AccessPairsStartsWithStopsAndMayBeRefused) {
  SecurityScopedBookmarks bookmarks;
  auto& system = controlOf(bookmarks);
  // Starts are counted per path: two starts and one stop leave /a accessed once, and a stop beyond
  // the count is ignored.
  EXPECT_TRUE(bookmarks.startAccessing("/a"));
  EXPECT_TRUE(bookmarks.startAccessing("/a"));
  bookmarks.stopAccessing("/a");
  EXPECT_EQ(system.accessing(), std::vector<std::string>{"/a"});
  bookmarks.stopAccessing("/a");
  bookmarks.stopAccessing("/a");  // one stop too many changes nothing
  EXPECT_TRUE(system.accessing().empty());
  system.setAccessRefused("/b", true);
  EXPECT_FALSE(bookmarks.startAccessing("/b"));
  // accessed lists each granted start, so the refused start of /b is absent.
  EXPECT_EQ(system.accessed(), (std::vector<std::string>{"/a", "/a"}));
}

}  // namespace
}  // namespace platform
