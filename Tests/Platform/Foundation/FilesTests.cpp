/*
 * Tests of the platform::files layer on single files and paths: atomic writes with an exact mode,
 * plain and size-bounded reads, folder creation under any umask, unique scratch folders, existence
 * checks, copy, move, replace, remove, trashing and the pure path helpers. Each test works in its
 * own TempDir. ScopedUmask puts the process umask back when a case ends, so a case that changes it
 * cannot affect later tests. put writes fixtures through writeAtomically itself, so a broken write
 * already shows at setup. Several tests plant FIFOs, sockets, folders or links where a regular
 * file is expected and time the call, so a blocking open shows as a hang instead of stalling the
 * run.
 */
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/Paths.h"
#include "Support/FileAttacks.h"
#include "Support/ResultChecks.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <vector>

namespace files_tests {

namespace files = platform::files;
using testing_support::failureCode;
using testing_support::succeeded;
using testing_support::TempDir;

namespace {

// Restores the process umask so one test's setting never leaks to another.
class ScopedUmask {
 public:
  // ::umask sets the new mask and returns the old one, which is kept so the destructor can put it
  // back.
  explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(previous_); }

 private:
  mode_t previous_;
};

// ASSERT_TRUE in a void helper only returns from the helper, so a failed setup is recorded while
// the calling test goes on.
void put(const std::string& path, const std::string& content, mode_t mode = 0644) {
  ASSERT_TRUE(files::writeAtomically(path, content, mode));
}

// Sorted so comparisons do not depend on the order in which the directory is listed.
std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Something other than a regular file at a path, as a hostile user or a
// confused program leaves it.
enum class Plant { fifo, folder, socket };

void plant(Plant kind, const std::string& path) {
  switch (kind) {
    case Plant::fifo: ASSERT_TRUE(testing_support::makeFifo(path)); break;
    case Plant::folder: ASSERT_TRUE(files::createDirectories(path)); break;
    case Plant::socket: {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      // The check leaves at least one byte of the zeroed sun_path as terminator, since copy writes
      // no null.
      ASSERT_LT(path.size(), sizeof address.sun_path);
      path.copy(address.sun_path, path.size());
      // bind creates the socket file at path; closing the descriptor leaves that file in place.
      ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
      ::close(fd);
      break;
    }
  }
}

}  // namespace

TEST(FilesTests, WriteAtomicallySetsTheExactModeWhateverTheUmask) {
  struct Case {
    mode_t mode;
    mode_t umask;
  };
  // Under umask 077 a plain create with 0644 would leave 0600, so that case shows the mode is set
  // explicitly; the other cases check that the mode survives masks that would not change it.
  for (const Case c : {Case{0600, 022}, Case{0644, 077}, Case{0640, 027}, Case{0755, 0}}) {
    // A fresh TempDir per case, so no file from the previous case is rewritten.
    TempDir dir;
    ScopedUmask mask{c.umask};
    ASSERT_TRUE(succeeded(files::writeAtomically(dir.file("f"), "content", c.mode)));
    // std::oct makes the failure message show the modes in octal.
    EXPECT_EQ(files::permissions(dir.file("f")), c.mode) << std::oct << c.mode << " umask " << c.umask;
    EXPECT_EQ(files::readFile(dir.file("f")), "content");
  }
}

TEST(FilesTests, WriteAtomicallyReplacesContentAndLeavesNoTemporaryFile) {
  // Flushed or not, a write replaces the whole content and cleans up after
  // itself.
  for (const files::Flush flush : {files::Flush::toDisk, files::Flush::none}) {
    TempDir dir;
    const std::string path = dir.file("store.json");
    // A write that did not truncate would leave "new and longer", so the longer old content
    // catches an in-place overwrite.
    put(path, "old and longer", 0644);
    // A temporary file from an interrupted earlier write, with a wider mode.
    put(path + ".tmp", "stale", 0666);

    // The stale .tmp has the wider mode 0666; the result must still carry 0600 and the stale file
    // must be gone.
    ASSERT_TRUE(files::writeAtomically(path, "new", 0600, flush));
    EXPECT_EQ(files::readFile(path), "new");
    EXPECT_EQ(files::permissions(path), 0600u);
    EXPECT_FALSE(files::exists(path + ".tmp"));

    // The length constructor keeps the embedded null, giving three bytes where a C string would
    // stop after "a".
    ASSERT_TRUE(files::writeAtomically(path, std::string("a\0b", 3), 0600, flush));
    EXPECT_EQ(files::readFile(path), std::string("a\0b", 3));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      names.push_back(entry.path().filename().string());
    }
    // Only the target remains: neither the stale .tmp nor any temporary file of the two writes.
    EXPECT_EQ(names, std::vector<std::string>{"store.json"});
  }
}

TEST(FilesTests, WriteAtomicallyFailsWithAnErrorAndLeavesTheTargetAlone) {
  TempDir dir;
  // The parent folder does not exist, so the write fails; its message must name the path and its
  // code must be ENOENT.
  const platform::Result<> noFolder = files::writeAtomically(dir.file("missing/f"), "x", 0600);
  ASSERT_FALSE(noFolder);
  EXPECT_NE(noFolder.error().message.find("missing/f"), std::string::npos) << noFolder.error().message;
  EXPECT_EQ(noFolder.error().code, ENOENT);

  // A folder in the way of the rename: the old item stays, the error says so.
  ASSERT_TRUE(files::createDirectories(dir.file("taken")));
  put(dir.file("taken/inside"), "kept");
  // Writing to a path that is a folder must fail with EISDIR instead of replacing the folder, and
  // the folder's contents stay.
  const platform::Result<> folderInTheWay = files::writeAtomically(dir.file("taken"), "x", 0600);
  ASSERT_FALSE(folderInTheWay);
  EXPECT_EQ(folderInTheWay.error().code, EISDIR);
  EXPECT_EQ(files::readFile(dir.file("taken/inside")), "kept");
}

TEST(FilesTests, ReadFileReadsBinaryAndRefusesWhatIsNotAFile) {
  TempDir dir;
  std::string big(300000, '\0');
  // The char cast wraps i * 31, so the content runs through every byte value, nulls included.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31);
  put(dir.file("big"), big);
  EXPECT_EQ(files::readFile(dir.file("big")), big);
  put(dir.file("empty"), "");
  EXPECT_EQ(files::readFile(dir.file("empty")), "");
  EXPECT_FALSE(files::readFile(dir.file("absent")));
  // A folder is not read as a file, so reading dir.path() fails.
  EXPECT_FALSE(files::readFile(dir.path()));
}

// A bounded read takes a file up to the limit and refuses a larger one
// having read no more than one byte past it; a file whose size says too
// little (as files under /proc do: 0) is cut off as it is read.
TEST(FilesTests, ABoundedReadRefusesWhatIsLargerThanItsLimit) {
  TempDir dir;
  put(dir.file("ten"), "0123456789");
  put(dir.file("empty"), "");
  struct Case {
    std::string path;
    std::uint64_t limit;
    std::optional<std::string> content;  // none: refused as too large
  };
  // Limits 10 and 11 take the ten-byte file whole, 9 and 0 refuse it, 0 takes an empty file, and
  // /proc/self/status reports size 0 yet holds more than ten bytes, so it must be refused while it
  // is read.
  const Case cases[] = {
      {dir.file("ten"), 10, "0123456789"}, {dir.file("ten"), 11, "0123456789"}, {dir.file("ten"), 9, std::nullopt},
      {dir.file("ten"), 0, std::nullopt},  {dir.file("empty"), 0, ""},          {"/proc/self/status", 10, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " up to " + std::to_string(c.limit));
    const platform::Result<std::string> read = files::readFile(c.path, c.limit);
    if (c.content) {
      EXPECT_EQ(read, *c.content);
    } else {
      EXPECT_EQ(failureCode(read), EFBIG);
    }
  }
  // With a limit of 1 << 20 (1048576 bytes) the same /proc file is read whole, showing that the
  // refusal above came from the limit.
  EXPECT_GT(files::readFile("/proc/self/status", 1 << 20).value_or("").size(), 10u);
  EXPECT_EQ(failureCode(files::readFile(dir.file("absent"), 10)), ENOENT);
  EXPECT_EQ(failureCode(files::readFile(dir.path(), 10)), EISDIR);
}

TEST(FilesTests, CreateDirectoriesMakesIntermediatesAndRefusesAFileInTheWay) {
  TempDir dir;
  put(dir.file("file"), "x");
  // Both creators share one signature, so a single loop runs every check against each of them.
  for (const auto create : {files::createDirectories, files::createPrivateDirectories}) {
    // A trailing slash is accepted.
    ASSERT_TRUE(succeeded(create(dir.file("a/b/c/"))));
    EXPECT_TRUE(files::isDirectory(dir.file("a/b/c")));
    EXPECT_TRUE(create(dir.file("a/b/c")));  // already there
    // A regular file in the path gives ENOTDIR; the empty path on the next line gives EINVAL.
    EXPECT_EQ(failureCode(create(dir.file("file/sub"))), ENOTDIR);
    EXPECT_EQ(failureCode(create("")), EINVAL);
    // Removed so the next creator starts from nothing and really creates every level.
    std::filesystem::remove_all(dir.file("a"));
  }
}

// Private folders used to take the umask off their mode, and ordinary ones
// to be made private wherever a private file came first.
TEST(FilesTests, PrivateFoldersAre0700WhateverTheUmaskAndOrdinaryOnesFollowIt) {
  TempDir dir;
  const struct {
    mode_t umask;
    std::optional<mode_t> ordinary;  // none: such folders could not hold folders
  } cases[] = {{022, 0755}, {002, 0755}, {027, 0750}, {077, 0700}, {0, 0755}, {0277, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.umask);
    const ScopedUmask mask(c.umask);
    ASSERT_TRUE(succeeded(files::createPrivateDirectories(dir.file("private/a/b"))));
    for (const char* folder : {"private", "private/a", "private/a/b"}) {
      // Every level made by createPrivateDirectories is 0700, not only the last one.
      EXPECT_EQ(files::permissions(dir.file(folder)), 0700u) << folder;
    }
    if (c.ordinary) {
      ASSERT_TRUE(succeeded(files::createDirectories(dir.file("ordinary/a/b"))));
      for (const char* folder : {"ordinary", "ordinary/a", "ordinary/a/b"}) {
        EXPECT_EQ(files::permissions(dir.file(folder)), *c.ordinary) << folder;
      }
    }
    // Both trees are removed so each umask case creates every level anew.
    std::filesystem::remove_all(dir.file("private"));
    std::filesystem::remove_all(dir.file("ordinary"));
  }

  // A folder already there keeps its mode; only what is missing is made.
  ASSERT_TRUE(succeeded(files::createDirectories(dir.file("shared"))));
  // 0750 differs from what umask 022 would give a new folder, so a mode left untouched is visible.
  ASSERT_EQ(::chmod(dir.file("shared").c_str(), 0750), 0);
  const ScopedUmask mask(022);
  ASSERT_TRUE(succeeded(files::createPrivateDirectories(dir.file("shared/mine"))));
  EXPECT_EQ(files::permissions(dir.file("shared")), 0750u);
  EXPECT_EQ(files::permissions(dir.file("shared/mine")), 0700u);
}

// The render tool's folder in a temporary folder others share: a new one at
// each call, never one already there, 0700 whatever the umask, and made
// only in a folder that exists.
TEST(FilesTests, AUniqueFolderIsNewPrivateAndMadeOnlyInAFolderThatExists) {
  TempDir dir;
  std::vector<std::string> made;
  // Applied to 0700, umask 0277 would leave 0500; the folders must still come out as 0700.
  for (const mode_t umask : {mode_t{0}, mode_t{022}, mode_t{0277}}) {
    SCOPED_TRACE(umask);
    const ScopedUmask mask(umask);
    // Eight folders per umask, 24 in all, share the same prefix, so a name handed out twice would
    // show.
    for (int i = 0; i < 8; ++i) {
      const platform::Result<std::string> folder = files::createUniqueDirectory(dir.path(), "scratch-");
      ASSERT_TRUE(succeeded(folder));
      EXPECT_EQ(files::parentPath(*folder), dir.path());
      const std::string name = files::lastComponent(*folder);
      // The name is as long as "scratch-XXXXXX", 14 characters: the prefix plus six more.
      EXPECT_EQ(name.size(), std::string("scratch-XXXXXX").size()) << name;
      // rfind from position 0 only matches at the start, so this checks that the name begins with
      // the prefix.
      EXPECT_EQ(name.rfind("scratch-", 0), 0u) << name;
      EXPECT_EQ(files::permissions(*folder), 0700u) << name;
      EXPECT_TRUE(std::filesystem::is_empty(*folder)) << name;
      made.push_back(name);
    }
  }
  std::sort(made.begin(), made.end());
  // After sorting, equal names would sit side by side; adjacent_find finding none means all 24 are
  // distinct.
  EXPECT_EQ(std::adjacent_find(made.begin(), made.end()), made.end()) << "a folder handed out twice";
  // The folder holds exactly the folders handed out and nothing else.
  EXPECT_EQ(namesIn(dir.path()), made);

  put(dir.file("file"), "x");
  const struct {
    std::string parent;
    int code;
  } refused[] = {{dir.file("missing"), ENOENT}, {dir.file("missing/below"), ENOENT}, {dir.file("file"), ENOTDIR}};
  for (const auto& c : refused) {
    const platform::Result<std::string> folder = files::createUniqueDirectory(c.parent, "scratch-");
    EXPECT_EQ(failureCode(folder), c.code) << c.parent;
    // The message must start with this text followed by the parent path.
    EXPECT_EQ(testing_support::failureMessage(folder).rfind("cannot create a folder in " + c.parent + ": ", 0), 0u)
        << testing_support::failureMessage(folder);
  }
  // Only "file" was added, so no refused call created its missing parent.
  EXPECT_EQ(namesIn(dir.path()).size(), made.size() + 1) << "no parent made";
}

TEST(FilesTests, ExistenceAndKindFollowSymlinks) {
  TempDir dir;
  put(dir.file("f"), "12345");
  ASSERT_EQ(::symlink(dir.file("f").c_str(), dir.file("link").c_str()), 0);
  ASSERT_EQ(::symlink(dir.file("nowhere").c_str(), dir.file("dangling").c_str()), 0);
  EXPECT_TRUE(files::exists(dir.file("link")));
  EXPECT_TRUE(files::isRegularFile(dir.file("link")));
  EXPECT_FALSE(files::isDirectory(dir.file("link")));
  // exists follows links, so a link to nothing counts as absent.
  EXPECT_FALSE(files::exists(dir.file("dangling")));
  EXPECT_TRUE(files::isDirectory(dir.path()));
  EXPECT_FALSE(files::isRegularFile(dir.path()));
  EXPECT_EQ(files::fileSize(dir.file("f")), 5u);
  EXPECT_TRUE(files::modificationTime(dir.file("f")).has_value());
  EXPECT_EQ(files::fileSize(dir.file("nowhere")), std::nullopt);
  EXPECT_EQ(files::permissions(dir.file("nowhere")), std::nullopt);

  // Missing means certainly nothing there, which a link loop is not.
  ASSERT_EQ(::symlink(dir.file("loop").c_str(), dir.file("loop").c_str()), 0);
  // "f/inside" counts as missing because "f" is a regular file; the loop is neither present nor
  // missing.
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

  // copyFile keeps the source's mode 0640 and leaves the source in place.
  ASSERT_TRUE(succeeded(files::copyFile(dir.file("from"), dir.file("to"))));
  EXPECT_EQ(files::readFile(dir.file("to")), "payload");
  EXPECT_EQ(files::permissions(dir.file("to")), 0640u);
  EXPECT_EQ(files::readFile(dir.file("from")), "payload");

  // An existing destination is refused with EEXIST and keeps its content.
  EXPECT_EQ(failureCode(files::copyFile(dir.file("from"), dir.file("taken"))), EEXIST);
  EXPECT_EQ(files::readFile(dir.file("taken")), "keep me");
  EXPECT_EQ(failureCode(files::copyFile(dir.file("absent"), dir.file("other"))), ENOENT);
  EXPECT_FALSE(files::exists(dir.file("other")));
  // A folder is not copied as a file, and nothing is left at the destination.
  EXPECT_FALSE(files::copyFile(dir.path(), dir.file("folder-copy")));
  EXPECT_FALSE(files::exists(dir.file("folder-copy")));
}

TEST(FilesTests, MoveRefusesAnExistingDestinationWhileReplaceTakesItsPlace) {
  TempDir dir;
  put(dir.file("a"), "A");
  put(dir.file("b"), "B");
  // moveItem refuses an existing destination and changes neither file.
  EXPECT_EQ(failureCode(files::moveItem(dir.file("a"), dir.file("b"))), EEXIST);
  EXPECT_EQ(files::readFile(dir.file("a")), "A");
  EXPECT_EQ(files::readFile(dir.file("b")), "B");

  ASSERT_TRUE(succeeded(files::moveItem(dir.file("a"), dir.file("c"))));
  EXPECT_FALSE(files::exists(dir.file("a")));
  EXPECT_EQ(files::readFile(dir.file("c")), "A");

  // replaceItem takes b's place: b now holds "A", and c is gone.
  ASSERT_TRUE(succeeded(files::replaceItem(dir.file("c"), dir.file("b"))));
  EXPECT_FALSE(files::exists(dir.file("c")));
  EXPECT_EQ(files::readFile(dir.file("b")), "A");

  ASSERT_TRUE(files::createDirectories(dir.file("tree/sub")));
  put(dir.file("tree/sub/f"), "deep");
  // moveItem moves a whole tree as well as a single file.
  ASSERT_TRUE(succeeded(files::moveItem(dir.file("tree"), dir.file("moved"))));
  EXPECT_EQ(files::readFile(dir.file("moved/sub/f")), "deep");
  EXPECT_FALSE(files::moveItem(dir.file("absent"), dir.file("x")));
  EXPECT_FALSE(files::replaceItem(dir.file("absent"), dir.file("b")));
}

TEST(FilesTests, MoveAcrossFileSystemsCopiesThenRemoves) {
  TempDir dir;
  struct stat here {
  }, shm{};
  // The move only crosses file systems when /dev/shm exists, is writable and sits on a different
  // device from the temporary folder; otherwise the test is skipped.
  if (::stat(dir.path().c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev ||
      ::access("/dev/shm", W_OK) != 0) {
    GTEST_SKIP() << "no second writable file system";
  }
  // mkdtemp replaces the six Xs in this writable array in place, so pattern then holds the created
  // folder's path.
  char pattern[] = "/dev/shm/pommelbox-test-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string other = pattern;
  put(other + "/file", "across", 0600);
  ASSERT_TRUE(files::createDirectories(other + "/tree/sub"));
  put(other + "/tree/sub/f", "deep");

  EXPECT_TRUE(succeeded(files::moveItem(other + "/file", dir.file("file"))));
  EXPECT_EQ(files::readFile(dir.file("file")), "across");
  // The cross-device move keeps the 0600 mode and removes the source.
  EXPECT_EQ(files::permissions(dir.file("file")), 0600u);
  EXPECT_FALSE(files::exists(other + "/file"));
  EXPECT_TRUE(succeeded(files::moveItem(other + "/tree", dir.file("tree"))));
  EXPECT_EQ(files::readFile(dir.file("tree/sub/f")), "deep");
  EXPECT_FALSE(files::exists(other + "/tree"));
  // The folder on /dev/shm lies outside dir, so it is removed here.
  EXPECT_TRUE(succeeded(files::removeItem(other)));
}

TEST(FilesTests, RemoveTakesFilesAndTreesAndReportsAMissingItem) {
  TempDir dir;
  put(dir.file("f"), "x");
  ASSERT_TRUE(files::createDirectories(dir.file("t/u/v")));
  put(dir.file("t/u/v/w"), "x");
  // A link to the tree t.
  ASSERT_EQ(::symlink(dir.file("t").c_str(), dir.file("link").c_str()), 0);

  EXPECT_TRUE(files::removeItem(dir.file("f")));
  EXPECT_FALSE(files::exists(dir.file("f")));
  // Removing a link removes the link, never what it points to.
  EXPECT_TRUE(files::removeItem(dir.file("link")));
  EXPECT_TRUE(files::exists(dir.file("t/u/v/w")));
  EXPECT_TRUE(files::removeItem(dir.file("t")));
  EXPECT_FALSE(files::exists(dir.file("t")));
  // A second removal fails; its error must count as missing and must name the path.
  const platform::Result<> again = files::removeItem(dir.file("t"));
  ASSERT_FALSE(again);
  EXPECT_TRUE(files::isMissing(again.error()));
  EXPECT_NE(again.error().message.find(dir.file("t")), std::string::npos) << again.error().message;
}

TEST(FilesTests, MoveToTrashUsesTheTrashLayoutWithInfoFiles) {
  TempDir home;
  TempDir dir;
  ASSERT_TRUE(files::createDirectories(dir.file("my folder")));
  put(dir.file("my folder/notes.txt"), "first");

  // The trash root lies under a temporary home and does not exist yet; moveToTrash must create it,
  // with files at 0700.
  const std::string trash = home.path() + "/.local/share/Trash";
  const auto trashed = files::moveToTrash(dir.file("my folder/notes.txt"), trash);
  ASSERT_TRUE(succeeded(trashed));
  // The item keeps its name under files/, and its record goes to info/ with .trashinfo appended.
  EXPECT_EQ(*trashed, trash + "/files/notes.txt");
  EXPECT_EQ(files::readFile(*trashed), "first");
  EXPECT_FALSE(files::exists(dir.file("my folder/notes.txt")));
  EXPECT_EQ(files::permissions(trash + "/files"), 0700u);

  const auto info = files::readFile(trash + "/info/notes.txt.trashinfo");
  ASSERT_TRUE(info);
  // The space in "my folder" is written as %20 in the Path line.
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
  const auto again = files::moveToTrash(dir.file("my folder/notes.txt"), trash);
  ASSERT_TRUE(again);
  // The number goes before the extension, giving "notes 2.txt", and the info file follows that
  // name.
  EXPECT_EQ(*again, trash + "/files/notes 2.txt");
  EXPECT_EQ(files::readFile(*again), "second");
  EXPECT_TRUE(files::exists(trash + "/info/notes 2.txt.trashinfo"));

  // Folders go whole; a trailing slash names the folder itself.
  const auto folder = files::moveToTrash(dir.file("my folder/"), trash);
  ASSERT_TRUE(folder);
  // The trailing slash does not appear in the trashed name.
  EXPECT_EQ(*folder, trash + "/files/my folder");
  EXPECT_FALSE(files::exists(dir.file("my folder")));

  // The item named is the one that moves, even through a link and "..".
  ASSERT_TRUE(files::createDirectories(dir.file("real/inner")));
  ASSERT_TRUE(files::createDirectories(dir.file("decoy")));
  put(dir.file("real/target"), "through the link");
  put(dir.file("target"), "lexical twin");
  ASSERT_EQ(::symlink(dir.file("real/inner").c_str(), dir.file("link").c_str()), 0);
  // Following the link first, link/../target is real/inner/../target, that is real/target;
  // cancelling ".." as text would reach dir/target instead.
  const auto linked = files::moveToTrash(dir.file("link/../target"), trash);
  ASSERT_TRUE(linked);
  EXPECT_EQ(files::readFile(*linked), "through the link");
  EXPECT_EQ(files::readFile(dir.file("target")), "lexical twin");

  // A missing item gives ENOENT, and the root folder is refused with EINVAL.
  EXPECT_EQ(failureCode(files::moveToTrash(dir.file("absent"), trash)), ENOENT);
  EXPECT_EQ(failureCode(files::moveToTrash("/", trash)), EINVAL);
  // Without a trash folder nothing moves.
  put(dir.file("kept"), "kept");
  // An empty trash path is refused with EINVAL, and the file stays where it was.
  EXPECT_EQ(failureCode(files::moveToTrash(dir.file("kept"), "")), EINVAL);
  EXPECT_EQ(files::readFile(dir.file("kept")), "kept");
}

TEST(FilesTests, PathHelpers) {
  struct Case {
    const char* path;
    const char* last;
    const char* parent;
    const char* extension;
    const char* withoutExtension;
  };
  // "/" is its own last component and parent; a leading or trailing dot gives no extension; only
  // the last extension of archive.tar.gz counts; a dot in a folder name (dir.d) is not an
  // extension; doubled slashes stay in the parent of "//x//y".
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
  // join puts exactly one slash between parts, drops an empty part, and treats a leading slash on
  // the second part as relative to the first.
  EXPECT_EQ(files::join("/a", "b"), "/a/b");
  EXPECT_EQ(files::join("/a/", "b"), "/a/b");
  EXPECT_EQ(files::join("/a", "/b"), "/a/b");
  EXPECT_EQ(files::join("", "b"), "b");
  EXPECT_EQ(files::join("/", "b/c"), "/b/c");
  EXPECT_EQ(files::join("/a", ""), "/a");
}

TEST(FilesTests, WhatIsNotARegularFileIsRefusedAtOnce) {
  for (const Plant kind : {Plant::fifo, Plant::folder, Plant::socket}) {
    SCOPED_TRACE(static_cast<int>(kind));
    TempDir dir;
    const std::string path = dir.file("s");  // socket paths must stay short
    plant(kind, path);
    platform::Result<std::string> read;
    platform::Result<> written;
    // Both calls run under a timer, and an empty result is reported as a hang; opening a FIFO for
    // reading blocks until a writer appears, so a plain open would stall here.
    const auto took = testing_support::timeToRun([&] {
      read = files::readFile(path);
      written = files::writeAtomically(path, "x", 0600);
    });
    ASSERT_TRUE(took) << "hangs";
    EXPECT_LT(*took, testing_support::kPromptly);
    ASSERT_FALSE(read);
    // A planted item exists, so the failure must not count as missing.
    EXPECT_FALSE(files::isMissing(read.error()));
    EXPECT_NE(read.error().message.find(path), std::string::npos) << read.error().message;
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().message.find(path), std::string::npos) << written.error().message;
    // The failed write left no temporary file beside the planted item.
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"s"});
  }
}

TEST(FilesTests, ReadFailuresTellMissingFromUnreadable) {
  TempDir dir;
  put(dir.file("f"), "x");
  const platform::Result<std::string> absent = files::readFile(dir.file("absent"));
  ASSERT_FALSE(absent);
  EXPECT_TRUE(files::isMissing(absent.error()));
  // A path through a regular file counts as missing as well.
  const platform::Result<std::string> inside = files::readFile(dir.file("f/inside"));
  ASSERT_FALSE(inside);
  EXPECT_TRUE(files::isMissing(inside.error()));
  platform::Result<std::string> exhaustedRead;
  {
    // While this object is alive the process has no descriptor to spare, so the read fails with
    // EMFILE, a failure that is not "missing".
    testing_support::NoFreeDescriptors exhausted;
    exhaustedRead = files::readFile(dir.file("f"));
  }
  ASSERT_FALSE(exhaustedRead);
  EXPECT_EQ(exhaustedRead.error().code, EMFILE);
  EXPECT_FALSE(files::isMissing(exhaustedRead.error()));
  // Once it is gone, the same read works, showing that the failure came from the used-up
  // descriptors.
  EXPECT_EQ(files::readFile(dir.file("f")), "x");
}

// Whatever sits at a name an earlier writer used for its temporary file, the
// save goes through and touches nothing but the target.
TEST(FilesTests, PlantedTemporaryNamesNeitherBlockNorCatchASave) {
  struct Case {
    const char* name;
    std::function<void(const std::string& temp, const std::string& victim)> plant;
  };
  const Case cases[] = {
      {"hard link to another file",
       [](const std::string& temp, const std::string& victim) { ASSERT_EQ(::link(victim.c_str(), temp.c_str()), 0); }},
      {"symbolic link to another file",
       [](const std::string& temp, const std::string& victim) {
         ASSERT_EQ(::symlink(victim.c_str(), temp.c_str()), 0);
       }},
      {"folder", [](const std::string& temp, const std::string&) { ASSERT_TRUE(files::createDirectories(temp)); }},
      {"FIFO", [](const std::string& temp, const std::string&) { ASSERT_TRUE(testing_support::makeFifo(temp)); }},
      {"read-only file", [](const std::string& temp, const std::string&) { put(temp, "foreign", 0400); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.file("store.json");
    const std::string victim = dir.file("victim");
    put(victim, "the victim's own bytes", 0644);
    put(path, "old");
    // The fixed name writers used before, and one of the unique form.
    c.plant(path + ".tmp", victim);
    // "Zz0000" has six characters after "tmp-", the unique form.
    c.plant(path + ".tmp-Zz0000", victim);

    platform::Result<> saved;
    // The save must finish promptly, succeed, and leave the victim's content and its mode 0644 as
    // they were.
    const auto took = testing_support::timeToRun([&] { saved = files::writeAtomically(path, "new", 0600); });
    ASSERT_TRUE(took) << "hangs";
    EXPECT_LT(*took, testing_support::kPromptly);
    EXPECT_TRUE(succeeded(saved));
    EXPECT_EQ(files::readFile(path), "new");
    EXPECT_EQ(files::readFile(victim), "the victim's own bytes");
    EXPECT_EQ(files::permissions(victim), 0644u);
  }
}

TEST(FilesTests, TemporaryFilesOfKilledWritesGoWithTheNextSave) {
  TempDir dir;
  const std::string path = dir.file("store.json");
  for (int i = 0; i < 25; ++i) {
    char name[] = "store.json.tmp-00000a";
    // sizeof name is 22 with the terminator, so index 19 is the last "0" before the final "a": the
    // loop makes store.json.tmp-0000aa through store.json.tmp-0000ya, 25 names with six-character
    // suffixes.
    name[sizeof name - 3] = static_cast<char>('a' + i);
    put(dir.file(name), std::string(1000, 'x'));
  }
  put(path + ".tmp", "left by an older version");
  // A writer in another process is still at work on this one.
  put(path + ".tmp-inWork", "in progress");
  // An exclusive flock on the open file marks this temporary file as still in use.
  const int held = ::open((path + ".tmp-inWork").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  // Names that only look alike are someone else's.
  put(path + ".tmp-toolong", "kept");
  put(dir.file("other.json.tmp-abcdef"), "kept");

  ASSERT_TRUE(files::writeAtomically(path, "new"));
  // The 25 leftovers and the old .tmp are gone; the locked file, the seven-character suffix and
  // the other store's file stay.
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"other.json.tmp-abcdef", "store.json",
                                                           "store.json.tmp-inWork", "store.json.tmp-toolong"}));
  ::close(held);
  // With the lock released, the next save removes the former in-work file.
  ASSERT_TRUE(files::writeAtomically(path, "newer"));
  EXPECT_FALSE(files::exists(path + ".tmp-inWork"));
}

TEST(FilesTests, ASymbolicLinkToTheStoreStaysOneAndItsTargetIsReplaced) {
  for (const bool relative : {false, true}) {
    SCOPED_TRACE(relative ? "relative link" : "absolute link");
    TempDir dir;
    ASSERT_TRUE(files::createDirectories(dir.file("real")));
    ASSERT_TRUE(files::createDirectories(dir.file("app")));
    put(dir.file("real/store.json"), "old");
    const std::string link = dir.file("app/store.json");
    // A relative target is resolved from the link's folder app, so "../real/store.json" reaches
    // the same file as the absolute path.
    const std::string target = relative ? "../real/store.json" : dir.file("real/store.json");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    // A link to a link is followed to the end.
    ASSERT_EQ(::symlink(link.c_str(), dir.file("app/alias.json").c_str()), 0);

    // The write goes through alias.json and app/store.json to real/store.json.
    ASSERT_TRUE(succeeded(files::writeAtomically(dir.file("app/alias.json"), "new", 0600)));
    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    // lstat does not follow the link, so this checks that app/store.json is still a link.
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(files::readFile(dir.file("real/store.json")), "new");
    EXPECT_EQ(files::permissions(dir.file("real/store.json")), 0600u);
    // No temporary file is left beside the target, and the app folder holds only the two links.
    EXPECT_EQ(namesIn(dir.file("real")), std::vector<std::string>{"store.json"});
    EXPECT_EQ(namesIn(dir.file("app")), (std::vector<std::string>{"alias.json", "store.json"}));
  }
  // A link that leads nowhere yet gets its file made where it points.
  TempDir dir;
  ASSERT_EQ(::symlink(dir.file("later.json").c_str(), dir.file("store.json").c_str()), 0);
  // The dangling link's target, later.json, is created.
  ASSERT_TRUE(files::writeAtomically(dir.file("store.json"), "first"));
  EXPECT_EQ(files::readFile(dir.file("later.json")), "first");
  ASSERT_EQ(::symlink(dir.file("loop").c_str(), dir.file("loop").c_str()), 0);
  // A link to itself gives ELOOP.
  EXPECT_EQ(failureCode(files::writeAtomically(dir.file("loop"), "x")), ELOOP);
}

TEST(FilesTests, CopiesSetAsideNeverReplaceAnEarlierOne) {
  TempDir dir;
  const std::string base = dir.file("store.json.bak-1700000000");
  std::vector<std::string> expected;
  for (int version = 1; version <= 4; ++version) {
    // Rewritten each round, since odd rounds move the file away.
    put(dir.file("store.json"), "bad " + std::to_string(version));
    // Odd rounds move and even rounds copy, and both share one numbering.
    const auto aside = version % 2 ? files::moveToFreeName(dir.file("store.json"), base)
                                   : files::copyToFreeName(dir.file("store.json"), base);
    ASSERT_TRUE(aside);
    EXPECT_EQ(files::readFile(*aside), "bad " + std::to_string(version));
    expected.push_back(*aside);
  }
  // The first copy takes the base name and later ones get -2, -3 and -4; none replaces an earlier
  // one.
  EXPECT_EQ(expected, (std::vector<std::string>{base, base + "-2", base + "-3", base + "-4"}));
  const platform::Result<std::string> absent = files::moveToFreeName(dir.file("absent"), base);
  ASSERT_FALSE(absent);
  // A missing source fails as missing.
  EXPECT_TRUE(files::isMissing(absent.error()));
}

}  // namespace files_tests
