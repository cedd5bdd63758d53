// Whole folders: copying a tree, and replacing one folder with another.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/Foundation/Files.h"
#include "Support/ResultChecks.h"
#include "Support/TempDir.h"

namespace files = platform::files;
namespace fs = std::filesystem;
using testing_support::failureCode;
using testing_support::failureMessage;
using testing_support::succeeded;
using testing_support::TempDir;

namespace {

// lstat reports a link's own mode without following it; 07777 keeps the permission bits plus
// setuid, setgid and sticky, and an absent path gives 0.
unsigned modeOf(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return 0;
  return static_cast<unsigned>(st.st_mode & 07777);
}

// The file is written first and chmod then sets the exact mode, which the umask could otherwise
// reduce when the file is created.
void put(const std::string& path, const std::string& content, mode_t mode) {
  std::ofstream(path) << content;
  ::chmod(path.c_str(), mode);
}

// A failed read returns "<missing>", so the expectation reports a plain mismatch instead of
// touching an empty result.
std::string contentOf(const std::string& path) {
  const auto bytes = files::readFile(path);
  return bytes.value_or("<missing>");
}

// A bundle-shaped tree: a program, a read-only resource folder and a link.
void makeBundle(const std::string& root) {
  fs::create_directories(root + "/Contents/MacOS");
  fs::create_directories(root + "/Contents/Resources");
  put(root + "/Contents/Info.plist", "{}", 0644);
  put(root + "/Contents/MacOS/Program", "#!/bin/sh\n", 0755);
  // The Resources folder is made read-only only after its file is written, since 0555 forbids
  // adding entries to it.
  put(root + "/Contents/Resources/strings", "text", 0600);
  ::chmod((root + "/Contents/Resources").c_str(), 0555);
  // The link target is relative and resolves from Contents to MacOS/Program.
  fs::create_symlink("MacOS/Program", root + "/Contents/Current");
}

class FilesFolders : public ::testing::Test {
 protected:
  // Runs before the member temp is destroyed, so the modes are opened up in time for its cleanup;
  // links are skipped because chmod follows them and would change whatever they point to.
  ~FilesFolders() override {
    // Read-only folders of a test would keep the temporary folder alive.
    for (const auto& item : fs::recursive_directory_iterator(temp.path())) {
      if (item.is_directory() && !item.is_symlink()) ::chmod(item.path().c_str(), 0700);
    }
  }
  TempDir temp;
};

TEST_F(FilesFolders, CopyingATreeKeepsModesAndCopiesLinksAsLinks) {
  const std::string from = temp.file("IME.app");
  const std::string to = temp.file("copy/IME.app");
  makeBundle(from);
  // Only the parent of the copy is made; the copy itself must not exist beforehand.
  fs::create_directories(temp.file("copy"));
  ASSERT_TRUE(succeeded(files::copyTree(from, to)));
  EXPECT_EQ(modeOf(to + "/Contents/MacOS/Program"), 0755u);
  EXPECT_EQ(modeOf(to + "/Contents/Resources/strings"), 0600u);
  // Resources keeps 0555 even though files were copied into it, so its mode must have been set
  // after its entries were made.
  EXPECT_EQ(modeOf(to + "/Contents/Resources"), 0555u);
  EXPECT_EQ(contentOf(to + "/Contents/Info.plist"), "{}");
  ASSERT_TRUE(fs::is_symlink(to + "/Contents/Current"));
  // The link is copied with its relative target as written, not resolved.
  EXPECT_EQ(fs::read_symlink(to + "/Contents/Current"), "MacOS/Program");
}

TEST_F(FilesFolders, ALinkIsNeverFollowedOutOfTheTree) {
  const std::string secret = temp.file("secret");
  put(secret, "private", 0600);
  const std::string from = temp.file("tree");
  fs::create_directories(from);
  // An absolute link to a file outside the tree.
  fs::create_symlink(secret, from + "/looks-like-a-file");
  ASSERT_TRUE(files::copyTree(from, temp.file("copy")));
  // The copy holds a link, not the private content.
  EXPECT_TRUE(fs::is_symlink(temp.file("copy/looks-like-a-file")));

  // Nor is a tree that is itself a link copied as the folder it leads to.
  fs::create_symlink(from, temp.file("link-to-tree"));
  // A source that is itself a link fails with ENOTDIR and creates nothing.
  EXPECT_EQ(failureCode(files::copyTree(temp.file("link-to-tree"), temp.file("copy2"))), ENOTDIR);
  EXPECT_FALSE(fs::exists(temp.file("copy2")));
}

TEST_F(FilesFolders, AFailedCopyLeavesNothingBehind) {
  const std::string from = temp.file("tree");
  fs::create_directories(from + "/a");
  put(from + "/a/file", "x", 0644);
  // A FIFO cannot be copied as a file, so the copy fails; the message must name it and no partial
  // copy may remain.
  ASSERT_EQ(::mkfifo((from + "/z-fifo").c_str(), 0600), 0);
  const std::string failure = failureMessage(files::copyTree(from, temp.file("copy")));
  EXPECT_NE(failure.find("z-fifo"), std::string::npos) << failure;
  EXPECT_FALSE(fs::exists(temp.file("copy")));

  // An existing destination is never merged into.
  fs::create_directories(temp.file("taken"));
  // Copying onto an existing folder gives EEXIST; a missing source gives ENOENT.
  EXPECT_EQ(failureCode(files::copyTree(temp.file("taken"), temp.file("taken"))), EEXIST);
  EXPECT_EQ(failureCode(files::copyTree(temp.file("missing"), temp.file("elsewhere"))), ENOENT);
}

TEST_F(FilesFolders, ReplacingAFolderSwapsInTheNewOneAndRemovesTheOld) {
  const std::string target = temp.file("Installed.app");
  makeBundle(target);
  put(target + "/Contents/old-only", "old", 0644);
  const std::string staging = temp.file(".staging");
  fs::create_directories(staging + "/Contents");
  put(staging + "/Contents/Info.plist", "{\"new\": true}", 0644);

  // The staging folder's content takes the target's place, and files found only in the old target
  // are gone.
  ASSERT_TRUE(succeeded(files::replaceDirectory(staging, target)));
  EXPECT_EQ(contentOf(target + "/Contents/Info.plist"), "{\"new\": true}");
  EXPECT_FALSE(fs::exists(target + "/Contents/old-only"));
  EXPECT_FALSE(fs::exists(staging));
  // Only Installed.app is left in the temporary folder: no staging folder and no set-aside old
  // copy.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 1);

  // With nothing in place it is a move; a missing source changes nothing.
  fs::create_directories(staging);
  // Fresh.app did not exist, so the staging folder is simply moved there.
  ASSERT_TRUE(succeeded(files::replaceDirectory(staging, temp.file("Fresh.app"))));
  EXPECT_TRUE(fs::is_directory(temp.file("Fresh.app")));
  EXPECT_EQ(failureCode(files::replaceDirectory(temp.file("gone"), target)), ENOENT);
  // The failed call left the target as it was.
  EXPECT_EQ(contentOf(target + "/Contents/Info.plist"), "{\"new\": true}");
}

}  // namespace
