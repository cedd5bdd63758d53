/*
 * Runs the recent-files provider over real temporary folders whose files are given chosen
 * modification times. The tests check the order of the list, which names are filtered out, the
 * limit, how unreadable folders are reported, and how the default folder list is built from a home
 * path and an optional screenshot location.
 */
#include "PommelboxCore/Drawer/RecentFilesProvider.h"

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "Support/TempDir.h"

namespace pommelbox {
namespace {

namespace fs = std::filesystem;

// Writes one byte, then sets both the access and modification times to whole seconds with lutimes.
// These times decide the provider's sort order.
void makeItem(const std::string& path, double modified) {
  std::ofstream(path) << "x";
  const timeval times[2] = {{static_cast<time_t>(modified), 0}, {static_cast<time_t>(modified), 0}};
  ::lutimes(path.c_str(), times);
}

std::vector<std::string> names(const RecentResult& r) {
  std::vector<std::string> out;
  for (const RecentFile& f : r.files) out.push_back(f.name());
  return out;
}

TEST(RecentFilesProviderTests, SkipsHiddenAndInProgressDownloadsNewestFirst) {
  testing_support::TempDir dir;
  const std::string downloads = dir.path() + "/Downloads", desktop = dir.path() + "/Desktop";
  fs::create_directories(downloads);
  fs::create_directories(desktop);
  // In-progress downloads are skipped whatever the case of their suffix, and so is a folder ending
  // in .download. Plain "download" and "notes.downloads" are kept.
  makeItem(downloads + "/movie.mp4.crdownload", 500);
  makeItem(downloads + "/Report.PDF.CRDOWNLOAD", 500);
  fs::create_directories(downloads + "/page.download");
  // Hidden files are skipped even when, like this one, they are the newest.
  makeItem(downloads + "/.secret", 900);
  makeItem(downloads + "/download", 300);
  makeItem(downloads + "/notes.downloads", 400);
  makeItem(desktop + "/shot.png", 600);
  const RecentFilesProvider provider{{downloads, desktop}, 20};
  const RecentResult result = provider.recent();
  // Newest first across both folders: 600, then 400, then 300.
  EXPECT_EQ(names(result), (std::vector<std::string>{"shot.png", "notes.downloads", "download"}));
  EXPECT_EQ(result.files[0].url, desktop + "/shot.png");
  EXPECT_EQ(result.files[0].modified, 600);
  EXPECT_TRUE(result.unreadable.empty());

  // A folder written with a trailing "/" (as a screenshot location may be).
  EXPECT_EQ((RecentFilesProvider{{desktop + "/"}, 20}.recent().files[0].url), desktop + "/shot.png");
}

TEST(RecentFilesProviderTests, EqualDatesKeepFolderOrderAndLimitCuts) {
  testing_support::TempDir dir;
  const std::string a = dir.path() + "/a", b = dir.path() + "/b";
  fs::create_directories(a);
  fs::create_directories(b);
  // Three items share date 100, and ties must list folder a's items before b's. The 22 newer files
  // in b are dated 1000 to 1021.
  makeItem(a + "/x1", 100);
  makeItem(a + "/x2", 100);
  makeItem(b + "/y", 100);
  for (int i = 0; i < 22; ++i) makeItem(b + "/new" + std::to_string(i), 1000 + i);
  RecentFilesProvider provider{{a, b}, 20};
  auto result = provider.recent();
  // A limit of 20 keeps the newest 20, so new21 (1021) comes first.
  ASSERT_EQ(result.files.size(), 20u);
  EXPECT_EQ(result.files.front().name(), "new21");
  provider.limit = 25;
  result = provider.recent();
  // At 25, the 22 new files come first, then a's two ties at indexes 22 and 23, then y from b
  // last.
  ASSERT_EQ(result.files.size(), 25u);
  EXPECT_EQ(result.files[22].url.substr(0, a.size()), a);
  EXPECT_EQ(result.files[24].name(), "y");
  provider.limit = 0;
  EXPECT_TRUE(provider.recent().files.empty());
}

TEST(RecentFilesProviderTests, MissingFoldersAreSilentUnreadableOnesReported) {
  testing_support::TempDir dir;
  const std::string file = dir.path() + "/plain-file";
  makeItem(file, 1);
  // A missing folder adds nothing and reports nothing. An existing path that is a plain file is
  // listed as unreadable.
  RecentFilesProvider provider{{dir.path() + "/missing", file}, 20};
  const RecentResult result = provider.recent();
  EXPECT_TRUE(result.files.empty());
  EXPECT_EQ(result.unreadable, std::vector<std::string>{file});
}

TEST(RecentFilesProviderTests, DefaultFolders) {
  const std::string home = "/Users/u";
  const std::vector<std::string> two = {"/Users/u/Downloads", "/Users/u/Desktop"};
  // No location, an empty one, or any spelling that resolves to the Desktop (a tilde, a trailing
  // slash, a .. step) adds no third folder.
  EXPECT_EQ(RecentFilesProvider::defaultFolders(home, std::nullopt), two);
  EXPECT_EQ(RecentFilesProvider::defaultFolders(home, ""), two);
  EXPECT_EQ(RecentFilesProvider::defaultFolders(home, "~/Desktop"), two);
  EXPECT_EQ(RecentFilesProvider::defaultFolders(home, "/Users/u/Desktop/"), two);
  EXPECT_EQ(RecentFilesProvider::defaultFolders(home, "/Users/u/Pictures/../Desktop"), two);
  auto three = two;
  three.push_back("/Users/u/Pictures/Screenshots");
  // Other locations are added with the tilde expanded, and "~" alone becomes the home path. The
  // comparison is case-sensitive, so a lowercase desktop is added.
  EXPECT_EQ(RecentFilesProvider::defaultFolders(home, "~/Pictures/Screenshots"), three);
  three.back() = "/Users/u";
  EXPECT_EQ(RecentFilesProvider::defaultFolders(home, "~"), three);
  three.back() = "/Users/u/desktop";
  EXPECT_EQ(RecentFilesProvider::defaultFolders(home, "/Users/u/desktop"), three);
}

}  // namespace
}  // namespace pommelbox
