/*
 * Tests the new-file feature: the kind names, the URL that carries a directory and a kind, and
 * parsing that URL back into a request checked against the file system. It also tests creating
 * uniquely numbered empty text files or folders. A file-system double wraps the live one, counts
 * creations, and can run a hook or force an errno just before each creation. The hook stands in
 * for another process taking a name between the free-name test and the creation. Creation is
 * checked for numbering, umask-adjusted permissions, dangling links, refused names, and a forked
 * process competing for the same names.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Platform/Foundation/Files.h"
#include "PommelboxCore/Pro/NewFile.h"
#include "Support/TempDir.h"

using namespace pommelbox;
using testing_support::TempDir;

namespace {

// The live file system with a hook that runs just before each creation, as
// another process might.
class RacingFileSystem final : public FinderFileSystem {
 public:
  bool exists(const std::string& path) const override { return live.exists(path); }
  bool isDirectory(const std::string& path) const override { return live.isDirectory(path); }
  bool hasEntry(const std::string& path) const override { return live.hasEntry(path); }
  // Each creation counts itself and runs the hook. It then fails with the forced errno if one is
  // set, or falls through to the live file system.
  platform::Result<> makeDirectory(const std::string& path, mode_t mode) const override {
    ++creations;
    if (beforeCreating) beforeCreating(path);
    if (forcedError) return platform::failure("forced", forcedError);
    return live.makeDirectory(path, mode);
  }
  platform::Result<> makeEmptyFile(const std::string& path, mode_t mode) const override {
    ++creations;
    if (beforeCreating) beforeCreating(path);
    if (forcedError) return platform::failure("forced", forcedError);
    return live.makeEmptyFile(path, mode);
  }

  // The live file system that every call is delegated to.
  LiveFinderFileSystem live;
  std::function<void(const std::string&)> beforeCreating;
  // When nonzero, the errno every creation fails with; zero lets creations reach the live file
  // system.
  int forcedError = 0;
  // Mutable so that the const creation methods can count.
  mutable int creations = 0;
};

// Names directly inside dir, without recursion, in a set so order does not matter.
std::set<std::string> entries(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

}  // namespace

// The raw names are "txt" and "folder" and match case-sensitively. Only the text kind has a file
// extension.
TEST(NewFileKind, RawValues) {
  EXPECT_EQ(toRaw(NewFileKind::text), "txt");
  EXPECT_EQ(toRaw(NewFileKind::folder), "folder");
  EXPECT_EQ(fromRaw<NewFileKind>("txt"), NewFileKind::text);
  EXPECT_EQ(fromRaw<NewFileKind>("folder"), NewFileKind::folder);
  EXPECT_EQ(fromRaw<NewFileKind>("TXT"), std::nullopt);
  EXPECT_EQ(fileExtension(NewFileKind::text), "txt");
  EXPECT_EQ(fileExtension(NewFileKind::folder), std::nullopt);
}

TEST(NewFile, Url) {
  // In the dir value, space, &, =, #, + and % are percent-encoded, as is each UTF-8 byte of
  // non-ASCII text. Slashes are left as they are.
  EXPECT_EQ(NewFile::url("/Users/me/Desktop", NewFileKind::text), "pommelbox://newfile?dir=/Users/me/Desktop&kind=txt");
  EXPECT_EQ(NewFile::url("/a b/c&d=e#f+g%h/한", NewFileKind::folder),
            "pommelbox://newfile?dir=/a%20b/c%26d%3De%23f%2Bg%25h/%ED%95%9C&kind=folder");
}

TEST(NewFile, Requests) {
  TempDir dir;
  const std::string& d = dir.path();
  ASSERT_TRUE(platform::files::writeAtomically(dir.file("file.txt"), ""));
  // A symlink to the temporary directory itself. It is accepted as a directory, and the request
  // keeps the link path rather than its target.
  ASSERT_EQ(::symlink(d.c_str(), dir.file("link").c_str()), 0);
  const LiveFinderFileSystem fs;
  struct Case {
    std::string url;
    std::optional<NewFileRequest> request;
  };
  // Accepted forms: parameters in either order, the first of duplicated parameters winning,
  // unknown parameters ignored, and a slash after the host. Refused forms: a relative dir; an
  // uppercase or unknown kind; a missing value or parameter; a dir that is a file or missing; an
  // encoded newline, zero-width character or NUL; a wrong, uppercase or misspelled scheme or host;
  // no "//"; a dangling percent; and the empty string.
  const Case cases[] = {
      {"pommelbox://newfile?dir=" + d + "&kind=txt", NewFileRequest{d, NewFileKind::text}},
      {"pommelbox://newfile?kind=folder&dir=" + d, NewFileRequest{d, NewFileKind::folder}},
      {"pommelbox://newfile?dir=" + d + "&dir=/nowhere&kind=txt&kind=md", NewFileRequest{d, NewFileKind::text}},
      {"pommelbox://newfile?dir=" + d + "&kind=txt&other=1", NewFileRequest{d, NewFileKind::text}},
      {"pommelbox://newfile?dir=" + dir.file("link") + "&kind=txt",
       NewFileRequest{dir.file("link"), NewFileKind::text}},
      {"pommelbox://newfile/?dir=" + d + "&kind=txt", NewFileRequest{d, NewFileKind::text}},
      // Refused.
      {"pommelbox://newfile?dir=" + d.substr(1) + "&kind=txt", std::nullopt},
      {"pommelbox://newfile?dir=" + d + "&kind=TXT", std::nullopt},
      {"pommelbox://newfile?dir=" + d + "&kind=md", std::nullopt},
      {"pommelbox://newfile?dir=" + d + "&kind", std::nullopt},
      {"pommelbox://newfile?dir=" + d, std::nullopt},
      {"pommelbox://newfile?kind=txt", std::nullopt},
      {"pommelbox://newfile?dir&kind=txt", std::nullopt},
      {"pommelbox://newfile?dir=" + dir.file("file.txt") + "&kind=txt", std::nullopt},
      {"pommelbox://newfile?dir=" + dir.file("missing") + "&kind=txt", std::nullopt},
      {"pommelbox://newfile?dir=" + d + "%0A&kind=txt", std::nullopt},
      {"pommelbox://newfile?dir=" + d + "%E2%80%8B&kind=txt", std::nullopt},
      {"pommelbox://newfile?dir=" + d + "%00&kind=txt", std::nullopt},
      {"pommelbox://newfile", std::nullopt},
      {"pommelbox://newfile?", std::nullopt},
      {"pommelbox://NEWFILE?dir=" + d + "&kind=txt", std::nullopt},
      {"POMMELBOX://newfile?dir=" + d + "&kind=txt", std::nullopt},
      {"pommelboxx://newfile?dir=" + d + "&kind=txt", std::nullopt},
      {"https://newfile?dir=" + d + "&kind=txt", std::nullopt},
      {"pommelbox://copypath?dir=" + d + "&kind=txt", std::nullopt},
      {"pommelbox:newfile?dir=" + d + "&kind=txt", std::nullopt},
      {"newfile?dir=" + d + "&kind=txt", std::nullopt},
      {"pommelbox://newfile?dir=" + d + "&kind=txt%", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(NewFile::request(c.url, fs), c.request);
  }
  // Parsing only checks the file system and creates nothing, so only the two setup entries remain.
  EXPECT_EQ(entries(d), (std::set<std::string>{"file.txt", "link"}));
}

// Folder names with the characters a URL gives meaning to, and Korean in
// both composed and decomposed form, come back as they went in.
TEST(NewFile, UrlRoundTrips) {
  TempDir dir;
  const LiveFinderFileSystem fs;
  for (const std::string name : {"a%b", "a&b=c", "#hash", "plus+sign", "two  spaces ", "한글 폴더",
                                 "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB", "%41%", "?q", "semi;colon", "~tilde'"}) {
    SCOPED_TRACE(name);
    const std::string path = dir.file(name);
    ASSERT_TRUE(platform::files::createDirectories(path));
    for (NewFileKind kind : allNewFileKinds) {
      // Each name exists as a real directory, so the request's directory check passes and only the
      // encoding is under test.
      EXPECT_EQ(NewFile::request(NewFile::url(path, kind), fs), (NewFileRequest{path, kind}));
    }
  }
}

TEST(NewFile, UniqueNames) {
  TempDir dir;
  const LiveFinderFileSystem fs;
  // The bare name is used first, then " 2", " 3" and so on, with the number placed before the
  // extension.
  EXPECT_EQ(NewFile::create(dir.path(), NewFileKind::text, "untitled", fs), dir.file("untitled.txt"));
  EXPECT_EQ(NewFile::create(dir.path(), NewFileKind::text, "untitled", fs), dir.file("untitled 2.txt"));
  EXPECT_EQ(NewFile::create(dir.path(), NewFileKind::text, "untitled", fs), dir.file("untitled 3.txt"));
  // Another kind has its own names: the folder "untitled" is free.
  EXPECT_EQ(NewFile::create(dir.path(), NewFileKind::folder, "untitled", fs), dir.file("untitled"));
  EXPECT_EQ(NewFile::create(dir.path(), NewFileKind::folder, "untitled", fs), dir.file("untitled 2"));
  EXPECT_EQ(NewFile::create(dir.path(), NewFileKind::text, "새 문서", fs), dir.file("새 문서.txt"));

  EXPECT_TRUE(platform::files::isRegularFile(dir.file("untitled 3.txt")));
  EXPECT_EQ(platform::files::fileSize(dir.file("untitled 3.txt")), 0u);
  EXPECT_TRUE(platform::files::isDirectory(dir.file("untitled 2")));
  // The umask is read by setting it and restoring it at once. Expected modes are 0644 for files
  // and 0755 for folders, with the mask's bits cleared.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(platform::files::permissions(dir.file("untitled.txt")), 0644 & ~mask);
  EXPECT_EQ(platform::files::permissions(dir.file("untitled")), 0755 & ~mask);

  // A gap is filled first.
  ASSERT_TRUE(platform::files::removeItem(dir.file("untitled 2.txt")));
  // uniqueURL only picks a name and creates nothing; it returns the lowest free number.
  EXPECT_EQ(NewFile::uniqueURL(dir.path(), "untitled", "txt", fs), dir.file("untitled 2.txt"));
}

// A link that leads nowhere takes its name as much as a file does: the
// exclusive creation refuses it, so the free-name test must not see
// through it.
TEST(NewFile, DanglingLinksTakeTheirName) {
  TempDir dir;
  const LiveFinderFileSystem fs;
  ASSERT_EQ(::symlink(dir.file("gone").c_str(), dir.file("untitled.txt").c_str()), 0);
  ASSERT_EQ(::symlink(dir.file("gone").c_str(), dir.file("untitled").c_str()), 0);
  EXPECT_EQ(NewFile::uniqueURL(dir.path(), "untitled", "txt", fs), dir.file("untitled 2.txt"));
  EXPECT_EQ(NewFile::create(dir.path(), NewFileKind::text, "untitled", fs), dir.file("untitled 2.txt"));
  EXPECT_EQ(NewFile::create(dir.path(), NewFileKind::folder, "untitled", fs), dir.file("untitled 2"));
  // Neither creation followed the links, so nothing appeared at their target.
  EXPECT_FALSE(platform::files::exists(dir.file("gone")));
}

TEST(NewFile, NameTakenBetweenTestAndCreation) {
  TempDir dir;
  RacingFileSystem fs;
  // The first candidate goes to someone else: the next attempt takes the next name.
  fs.beforeCreating = [&](const std::string& path) {
    if (path == dir.file("untitled.txt")) {
      ASSERT_TRUE(platform::files::writeAtomically(path, "theirs"));
    }
  };
  // The first attempt is lost to the hook and the second succeeds, making two creations. The other
  // process's content is left untouched.
  EXPECT_EQ(NewFile::create(dir.path(), NewFileKind::text, "untitled", fs), dir.file("untitled 2.txt"));
  EXPECT_EQ(platform::files::readFile(dir.file("untitled.txt")), "theirs");
  EXPECT_EQ(fs.creations, 2);

  // Every name taken: five attempts, then nothing.
  fs.creations = 0;
  // The hook makes a directory at every candidate path, so each attempt finds its name taken, and
  // create gives up after NewFile::attempts creations.
  fs.beforeCreating = [](const std::string& path) { ASSERT_TRUE(platform::files::createDirectories(path)); };
  EXPECT_EQ(NewFile::create(dir.path(), NewFileKind::folder, "busy", fs), std::nullopt);
  EXPECT_EQ(fs.creations, NewFile::attempts);

  // Any other error ends at once.
  fs.creations = 0;
  fs.beforeCreating = nullptr;
  fs.forcedError = EACCES;
  EXPECT_EQ(NewFile::create(dir.path(), NewFileKind::text, "denied", fs), std::nullopt);
  EXPECT_EQ(fs.creations, 1);
}

TEST(NewFile, RefusedCreations) {
  TempDir dir;
  const LiveFinderFileSystem fs;
  ASSERT_TRUE(platform::files::writeAtomically(dir.file("file"), ""));
  // Creation is refused in a missing directory or in a path that is a file. It is also refused for
  // an empty name, dot, dot-dot, a name with a slash, or an embedded NUL. The three-argument
  // string keeps the NUL that a plain literal would cut off.
  EXPECT_EQ(NewFile::create(dir.file("missing"), NewFileKind::text, "untitled", fs), std::nullopt);
  EXPECT_EQ(NewFile::create(dir.file("file"), NewFileKind::folder, "untitled", fs), std::nullopt);
  for (const std::string& name : std::vector<std::string>{"", ".", "..", "a/b", "../x", std::string("a\0b", 3)}) {
    EXPECT_EQ(NewFile::create(dir.path(), NewFileKind::text, name, fs), std::nullopt) << name;
  }
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{"file"});
  // No name escaped the directory through "..".
  EXPECT_FALSE(platform::files::exists(dir.path() + "/../x.txt"));
}

// Two processes creating in one folder at the same time: every creation
// that succeeds has a name of its own, and nothing else is created.
TEST(NewFile, CreationRacingASecondProcess) {
  TempDir dir;
  const LiveFinderFileSystem fs;
  // Each process makes 60 attempts at the base name "race". The child reports its successes as its
  // exit status, which fits because 60 is below 256.
  constexpr int perProcess = 60;
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    int made = 0;
    for (int i = 0; i < perProcess; ++i) made += NewFile::create(dir.path(), NewFileKind::text, "race", fs) ? 1 : 0;
    ::_exit(made);
  }
  // A name handed out twice within this process would make the insert fail.
  std::set<std::string> mine;
  for (int i = 0; i < perProcess; ++i) {
    if (const auto path = NewFile::create(dir.path(), NewFileKind::text, "race", fs)) {
      EXPECT_TRUE(mine.insert(*path).second) << *path;
    }
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  const int theirs = WEXITSTATUS(status);
  const std::set<std::string> created = entries(dir.path());
  // The entry count equals the two processes' successes added together. A name given to both
  // processes, or a leftover from a failed attempt, would make the counts differ.
  EXPECT_EQ(created.size(), mine.size() + static_cast<std::size_t>(theirs));
  for (const std::string& name : created) {
    // Every entry is "race.txt" or a numbered "race N.txt" form.
    EXPECT_TRUE(name == "race.txt" || (name.starts_with("race ") && name.ends_with(".txt"))) << name;
  }
}
