#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/Paths.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace files = platform::files;
using testing_support::TempDir;
using testing_support::TempHome;

namespace {

// Restores the process umask so one test's setting never leaks to another.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(previous_); }

 private:
  mode_t previous_;
};

void put(const std::string& path, const std::string& content, mode_t mode = 0644) {
  ASSERT_TRUE(files::writeAtomically(path, content, mode));
}

}  // namespace

TEST(FilesTests, WriteAtomicallySetsTheExactModeWhateverTheUmask) {
  struct Case {
    mode_t mode;
    mode_t umask;
  };
  for (const Case c : {Case{0600, 022}, Case{0644, 077}, Case{0640, 027}, Case{0755, 0}}) {
    TempDir dir;
    ScopedUmask mask{c.umask};
    std::string error;
    ASSERT_TRUE(files::writeAtomically(dir.file("f"), "content", c.mode, &error)) << error;
    EXPECT_EQ(files::permissions(dir.file("f")), c.mode) << std::oct << c.mode << " umask " << c.umask;
    EXPECT_EQ(files::readFile(dir.file("f")), "content");
  }
}

TEST(FilesTests, WriteAtomicallyReplacesContentAndLeavesNoTemporaryFile) {
  TempDir dir;
  const std::string path = dir.file("store.json");
  put(path, "old and longer", 0644);
  // A temporary file from an interrupted earlier write, with a wider mode.
  put(path + ".tmp", "stale", 0666);

  ASSERT_TRUE(files::writeAtomically(path, "new", 0600));
  EXPECT_EQ(files::readFile(path), "new");
  EXPECT_EQ(files::permissions(path), 0600u);
  EXPECT_FALSE(files::exists(path + ".tmp"));

  // A unique temporary name beside the target leaves nothing behind either.
  ASSERT_TRUE(files::writeAtomically(path, std::string("a\0b", 3), 0600, nullptr, ""));
  EXPECT_EQ(files::readFile(path), std::string("a\0b", 3));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"store.json"});
}

TEST(FilesTests, WriteAtomicallyFailsWithAnErrorAndLeavesTheTargetAlone) {
  TempDir dir;
  std::string error;
  EXPECT_FALSE(files::writeAtomically(dir.file("missing/f"), "x", 0600, &error));
  EXPECT_NE(error.find("missing/f"), std::string::npos) << error;

  // A folder in the way of the rename: the old item stays, the error says so.
  ASSERT_TRUE(files::createDirectories(dir.file("taken")));
  put(dir.file("taken/inside"), "kept");
  error.clear();
  EXPECT_FALSE(files::writeAtomically(dir.file("taken"), "x", 0600, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(files::readFile(dir.file("taken/inside")), "kept");
}

TEST(FilesTests, ReadFileReadsBinaryAndRefusesWhatIsNotAFile) {
  TempDir dir;
  std::string big(300000, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31);
  put(dir.file("big"), big);
  EXPECT_EQ(files::readFile(dir.file("big")), big);
  put(dir.file("empty"), "");
  EXPECT_EQ(files::readFile(dir.file("empty")), "");
  EXPECT_EQ(files::readFile(dir.file("absent")), std::nullopt);
  EXPECT_EQ(files::readFile(dir.path()), std::nullopt);
}

TEST(FilesTests, CreateDirectoriesMakesIntermediatesAndRefusesAFileInTheWay) {
  TempDir dir;
  std::string error;
  ASSERT_TRUE(files::createDirectories(dir.file("a/b/c/"), 0700, &error)) << error;
  EXPECT_TRUE(files::isDirectory(dir.file("a/b/c")));
  EXPECT_EQ(files::permissions(dir.file("a/b")), 0700u);
  EXPECT_TRUE(files::createDirectories(dir.file("a/b/c")));  // already there

  put(dir.file("file"), "x");
  EXPECT_FALSE(files::createDirectories(dir.file("file/sub"), 0755, &error));
  EXPECT_FALSE(files::createDirectories("", 0755, &error));
}

TEST(FilesTests, ExistenceAndKindFollowSymlinks) {
  TempDir dir;
  put(dir.file("f"), "12345");
  ASSERT_EQ(::symlink(dir.file("f").c_str(), dir.file("link").c_str()), 0);
  ASSERT_EQ(::symlink(dir.file("nowhere").c_str(), dir.file("dangling").c_str()), 0);
  EXPECT_TRUE(files::exists(dir.file("link")));
  EXPECT_TRUE(files::isRegularFile(dir.file("link")));
  EXPECT_FALSE(files::isDirectory(dir.file("link")));
  EXPECT_FALSE(files::exists(dir.file("dangling")));
  EXPECT_TRUE(files::isDirectory(dir.path()));
  EXPECT_FALSE(files::isRegularFile(dir.path()));
  EXPECT_EQ(files::fileSize(dir.file("f")), 5u);
  EXPECT_TRUE(files::modificationTime(dir.file("f")).has_value());
  EXPECT_EQ(files::fileSize(dir.file("nowhere")), std::nullopt);
  EXPECT_EQ(files::permissions(dir.file("nowhere")), std::nullopt);

  // Missing means certainly nothing there, which a link loop is not.
  ASSERT_EQ(::symlink(dir.file("loop").c_str(), dir.file("loop").c_str()), 0);
  const std::pair<std::string, bool> missing[] = {
      {"nowhere", true}, {"dangling", true}, {"f/inside", true}, {"f", false}, {"link", false}, {"loop", false},
  };
  for (const auto& [name, isMissing] : missing) {
    EXPECT_EQ(files::isMissing(dir.file(name)), isMissing) << name;
  }
  EXPECT_FALSE(files::exists(dir.file("loop")));
}

TEST(FilesTests, CopyKeepsContentAndModeAndNeverOverwrites) {
  TempDir dir;
  put(dir.file("from"), "payload", 0640);
  put(dir.file("taken"), "keep me");

  std::string error;
  ASSERT_TRUE(files::copyFile(dir.file("from"), dir.file("to"), &error)) << error;
  EXPECT_EQ(files::readFile(dir.file("to")), "payload");
  EXPECT_EQ(files::permissions(dir.file("to")), 0640u);
  EXPECT_EQ(files::readFile(dir.file("from")), "payload");

  EXPECT_FALSE(files::copyFile(dir.file("from"), dir.file("taken"), &error));
  EXPECT_EQ(files::readFile(dir.file("taken")), "keep me");
  EXPECT_FALSE(files::copyFile(dir.file("absent"), dir.file("other"), &error));
  EXPECT_FALSE(files::exists(dir.file("other")));
  EXPECT_FALSE(files::copyFile(dir.path(), dir.file("folder-copy"), &error));
  EXPECT_FALSE(files::exists(dir.file("folder-copy")));
}

TEST(FilesTests, MoveRefusesAnExistingDestinationWhileReplaceTakesItsPlace) {
  TempDir dir;
  put(dir.file("a"), "A");
  put(dir.file("b"), "B");
  std::string error;
  EXPECT_FALSE(files::moveItem(dir.file("a"), dir.file("b"), &error));
  EXPECT_EQ(files::readFile(dir.file("a")), "A");
  EXPECT_EQ(files::readFile(dir.file("b")), "B");

  ASSERT_TRUE(files::moveItem(dir.file("a"), dir.file("c"), &error)) << error;
  EXPECT_FALSE(files::exists(dir.file("a")));
  EXPECT_EQ(files::readFile(dir.file("c")), "A");

  ASSERT_TRUE(files::replaceItem(dir.file("c"), dir.file("b"), &error)) << error;
  EXPECT_FALSE(files::exists(dir.file("c")));
  EXPECT_EQ(files::readFile(dir.file("b")), "A");

  ASSERT_TRUE(files::createDirectories(dir.file("tree/sub")));
  put(dir.file("tree/sub/f"), "deep");
  ASSERT_TRUE(files::moveItem(dir.file("tree"), dir.file("moved"), &error)) << error;
  EXPECT_EQ(files::readFile(dir.file("moved/sub/f")), "deep");
  EXPECT_FALSE(files::moveItem(dir.file("absent"), dir.file("x"), &error));
  EXPECT_FALSE(files::replaceItem(dir.file("absent"), dir.file("b"), &error));
}

TEST(FilesTests, MoveAcrossFileSystemsCopiesThenRemoves) {
  TempDir dir;
  struct stat here {}, shm {};
  if (::stat(dir.path().c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev ||
      ::access("/dev/shm", W_OK) != 0) {
    GTEST_SKIP() << "no second writable file system";
  }
  char pattern[] = "/dev/shm/pommelbox-test-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string other = pattern;
  put(other + "/file", "across", 0600);
  ASSERT_TRUE(files::createDirectories(other + "/tree/sub"));
  put(other + "/tree/sub/f", "deep");

  std::string error;
  EXPECT_TRUE(files::moveItem(other + "/file", dir.file("file"), &error)) << error;
  EXPECT_EQ(files::readFile(dir.file("file")), "across");
  EXPECT_EQ(files::permissions(dir.file("file")), 0600u);
  EXPECT_FALSE(files::exists(other + "/file"));
  EXPECT_TRUE(files::moveItem(other + "/tree", dir.file("tree"), &error)) << error;
  EXPECT_EQ(files::readFile(dir.file("tree/sub/f")), "deep");
  EXPECT_FALSE(files::exists(other + "/tree"));
  files::removeItem(other);
}

TEST(FilesTests, RemoveTakesFilesAndTreesAndReportsAMissingItem) {
  TempDir dir;
  put(dir.file("f"), "x");
  ASSERT_TRUE(files::createDirectories(dir.file("t/u/v")));
  put(dir.file("t/u/v/w"), "x");
  ASSERT_EQ(::symlink(dir.file("t").c_str(), dir.file("link").c_str()), 0);

  EXPECT_TRUE(files::removeItem(dir.file("f")));
  EXPECT_FALSE(files::exists(dir.file("f")));
  // Removing a link removes the link, never what it points to.
  EXPECT_TRUE(files::removeItem(dir.file("link")));
  EXPECT_TRUE(files::exists(dir.file("t/u/v/w")));
  EXPECT_TRUE(files::removeItem(dir.file("t")));
  EXPECT_FALSE(files::exists(dir.file("t")));
  std::string error;
  EXPECT_FALSE(files::removeItem(dir.file("t"), &error));
  EXPECT_FALSE(error.empty());
}

TEST(FilesTests, MoveToTrashUsesTheTrashLayoutWithInfoFiles) {
  TempHome home;
  TempDir dir;
  ASSERT_TRUE(files::createDirectories(dir.file("my folder")));
  put(dir.file("my folder/notes.txt"), "first");

  std::string error;
  const auto trashed = files::moveToTrash(dir.file("my folder/notes.txt"), &error);
  ASSERT_TRUE(trashed) << error;
  const std::string trash = home.path() + "/.local/share/Trash";
  EXPECT_EQ(*trashed, trash + "/files/notes.txt");
  EXPECT_EQ(files::readFile(*trashed), "first");
  EXPECT_FALSE(files::exists(dir.file("my folder/notes.txt")));
  EXPECT_EQ(files::permissions(trash + "/files"), 0700u);

  const auto info = files::readFile(trash + "/info/notes.txt.trashinfo");
  ASSERT_TRUE(info);
  const std::string expectedPath = "Path=" + dir.path() + "/my%20folder/notes.txt\n";
  EXPECT_EQ(info->rfind("[Trash Info]\n", 0), 0u) << *info;
  EXPECT_NE(info->find(expectedPath), std::string::npos) << *info;
  const std::size_t date = info->find("DeletionDate=");
  ASSERT_NE(date, std::string::npos);
  // YYYY-MM-DDThh:mm:ss
  EXPECT_EQ(info->substr(date + 13).size(), 20u) << *info;
  EXPECT_EQ(info->at(date + 13 + 10), 'T');

  // The same name again gets a numbered name; the extension stays last.
  put(dir.file("my folder/notes.txt"), "second");
  const auto again = files::moveToTrash(dir.file("my folder/notes.txt"));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, trash + "/files/notes 2.txt");
  EXPECT_EQ(files::readFile(*again), "second");
  EXPECT_TRUE(files::exists(trash + "/info/notes 2.txt.trashinfo"));

  // Folders go whole; a trailing slash names the folder itself.
  const auto folder = files::moveToTrash(dir.file("my folder/"));
  ASSERT_TRUE(folder);
  EXPECT_EQ(*folder, trash + "/files/my folder");
  EXPECT_FALSE(files::exists(dir.file("my folder")));

  // The item named is the one that moves, even through a link and "..".
  ASSERT_TRUE(files::createDirectories(dir.file("real/inner")));
  ASSERT_TRUE(files::createDirectories(dir.file("decoy")));
  put(dir.file("real/target"), "through the link");
  put(dir.file("target"), "lexical twin");
  ASSERT_EQ(::symlink(dir.file("real/inner").c_str(), dir.file("link").c_str()), 0);
  const auto linked = files::moveToTrash(dir.file("link/../target"));
  ASSERT_TRUE(linked);
  EXPECT_EQ(files::readFile(*linked), "through the link");
  EXPECT_EQ(files::readFile(dir.file("target")), "lexical twin");

  EXPECT_FALSE(files::moveToTrash(dir.file("absent"), &error));
  EXPECT_FALSE(files::moveToTrash("/", &error));
}

TEST(FilesTests, PathHelpers) {
  struct Case {
    const char* path;
    const char* last;
    const char* parent;
    const char* extension;
    const char* withoutExtension;
  };
  const Case cases[] = {
      {"/a/b/c.txt", "c.txt", "/a/b", "txt", "/a/b/c"},
      {"/a/b/", "b", "/a", "", "/a/b"},
      {"/a", "a", "/", "", "/a"},
      {"/", "/", "/", "", "/"},
      {"name", "name", "", "", "name"},
      {"", "", "", "", ""},
      {"dir.d/file", "file", "dir.d", "", "dir.d/file"},
      {"archive.tar.gz", "archive.tar.gz", "", "gz", "archive.tar"},
      {"/home/u/.bashrc", ".bashrc", "/home/u", "", "/home/u/.bashrc"},
      {"trailing.", "trailing.", "", "", "trailing."},
      {"//x//y", "y", "//x", "", "//x//y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(files::lastComponent(c.path), c.last);
    EXPECT_EQ(files::parentPath(c.path), c.parent);
    EXPECT_EQ(files::extension(c.path), c.extension);
    EXPECT_EQ(files::removingExtension(c.path), c.withoutExtension);
  }
  EXPECT_EQ(files::join("/a", "b"), "/a/b");
  EXPECT_EQ(files::join("/a/", "b"), "/a/b");
  EXPECT_EQ(files::join("/a", "/b"), "/a/b");
  EXPECT_EQ(files::join("", "b"), "b");
  EXPECT_EQ(files::join("/", "b/c"), "/b/c");
  EXPECT_EQ(files::join("/a", ""), "/a");
}
