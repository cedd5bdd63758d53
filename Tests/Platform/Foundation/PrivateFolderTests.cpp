// The trust check of a private folder (the runtime folder), as a program
// prepares it and as a reader looks at it, against folders built in a
// temporary folder: modes, owners, links and folders on the way.
// Cases that need another user's folder, or one of root's that is not ours,
// run as root only.

#include "Platform/Foundation/PrivateFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Support/OtherUsers.h"
#include "Support/TempDir.h"

namespace platform::private_folder_tests {
namespace {

namespace fs = std::filesystem;

// Returns the path's own permission bits, setuid, setgid and sticky included, read with lstat so a
// link is not followed; it gives 0 when the path cannot be read, which never equals 0700.
unsigned modeOf(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return 0;
  return static_cast<unsigned>(st.st_mode & 07777);
}

// Goes by the effective user id, which is what ownership and permission checks use.
bool isRoot() { return ::geteuid() == 0; }

// A temporary folder (0700, ours) to build each case in.
class Place {
 public:
  std::string at(const std::string& relative) const { return temp_.file(relative); }
  // Makes the folder 0700, then sets the wanted mode with chmod, so the umask cannot trim bits a
  // case asks for, such as 0777.
  bool folder(const std::string& relative, mode_t mode) const {
    return ::mkdir(at(relative).c_str(), 0700) == 0 && ::chmod(at(relative).c_str(), mode) == 0;
  }
  bool owner(const std::string& relative, uid_t uid) const {
    // lchown changes the link itself, not its target; the group id is set to the same number as
    // the user id.
    return ::lchown(at(relative).c_str(), uid, static_cast<gid_t>(uid)) == 0;
  }
  bool link(const std::string& relative, const std::string& target) const {
    return ::symlink(target.c_str(), at(relative).c_str()) == 0;
  }
  // Creates an empty regular file.
  bool file(const std::string& relative) const { return std::ofstream(at(relative)).good(); }

 private:
  testing_support::TempDir temp_;
};

struct Case {
  const char* what;
  // make returns false when a setup step fails, which stops the case before any check runs.
  std::function<bool(const Place&)> make;
  std::string folder;  // asked for, in the place
  // Accepted: the folders that must then be there, each 0700. Refused: the
  // folder at fault and a part of the reason.
  bool accepted;
  std::vector<std::string> made;
  std::string culprit;
  // A piece of text the refusal's reason must contain.
  std::string reason;
};

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Place place;
    ASSERT_TRUE(c.make(place)) << "could not set up the case";
    const std::string folder = place.at(c.folder);
    // symlink_status counts a symbolic link as the folder existing, whatever its target.
    const bool existed = fs::exists(fs::symlink_status(folder));
    const unsigned before = modeOf(folder);
    // A reader's look at the folder as it stands: the same verdict, but a
    // missing folder is missing, and nothing is made.
    const auto looked = checkPrivateFolder(folder);
    // Three outcomes for the look: an accepted folder that exists passes; an accepted missing one
    // fails without being a refusal and stays missing; a refused one fails as a refusal that names
    // the culprit.
    if (c.accepted && existed) {
      EXPECT_TRUE(looked) << looked.error().reason;
    } else if (c.accepted) {
      ASSERT_FALSE(looked);
      EXPECT_FALSE(looked.error().refused) << looked.error().reason;
      EXPECT_FALSE(fs::exists(fs::symlink_status(folder))) << "looking made the folder";
    } else {
      ASSERT_FALSE(looked);
      EXPECT_TRUE(looked.error().refused);
      EXPECT_EQ(looked.error().folder, place.at(c.culprit));
    }
    // preparePrivateFolder makes missing folders, so for an accepted case every entry of made must
    // then exist with mode 0700.
    const auto ready = preparePrivateFolder(folder);
    if (c.accepted) {
      EXPECT_TRUE(ready) << ready.error().reason;
      for (const std::string& made : c.made) EXPECT_EQ(modeOf(place.at(made)), 0700u) << made;
      continue;
    }
    ASSERT_FALSE(ready);
    EXPECT_TRUE(ready.error().refused);
    EXPECT_EQ(ready.error().folder, place.at(c.culprit));
    // rfind from position 0 tests a prefix: the reason must begin with the culprit's full path and
    // a space.
    EXPECT_EQ(ready.error().reason.rfind(place.at(c.culprit) + " ", 0), 0u)
        << "names the folder: " << ready.error().reason;
    EXPECT_NE(ready.error().reason.find(c.reason), std::string::npos) << ready.error().reason;
    // Refused, not repaired behind anyone's back, and nothing made under it.
    EXPECT_EQ(fs::exists(fs::symlink_status(folder)), existed);
    // before was read ahead of both calls, so a chmod by either one would show here.
    EXPECT_EQ(modeOf(folder), before);
  }
}

// Plain builders of the table.
auto nothing() {
  // A setup that builds nothing, for cases where the folder must be made.
  return [](const Place&) { return true; };
}
auto folder(const std::string& name, mode_t mode) {
  return [=](const Place& p) { return p.folder(name, mode); };
}

TEST(PrivateFolder, MadeWhereMissingAndRefusedWhereOthersCouldReachIt) {
  // Reasons are matched as substrings, so these shared pieces serve several rows.
  const std::string others = "open to other users";
  const std::string writable = "is writable by other users";
  check({
      {"missing: made 0700", nothing(), "run", true, {"run"}, {}, {}},
      {"missing with the folders above it: each made 0700",
       nothing(),
       "a/b/run",
       true,
       {"a", "a/b", "a/b/run"},
       {},
       {}},
      {"private already", folder("run", 0700), "run", true, {"run"}, {}, {}},
      {"group may read", folder("run", 0750), "run", false, {}, "run", others + " (mode 0750, wanted 0700)"},
      {"others may read", folder("run", 0704), "run", false, {}, "run", "(mode 0704"},
      {"group may write", folder("run", 0770), "run", false, {}, "run", "(mode 0770"},
      {"others may write", folder("run", 0703), "run", false, {}, "run", "(mode 0703"},
      {"a plain file", [](const Place& p) { return p.file("run"); }, "run", false, {}, "run", "is not a directory"},
      {"a symbolic link as the folder",
       [](const Place& p) { return p.folder("real", 0700) && p.link("run", p.at("real")); },
       "run",
       false,
       {},
       "run",
       "is a symbolic link, not a directory"},
      // Root's own links are the system's: as root, give the link away.
      {"a symbolic link not of root's on the way",
       [](const Place& p) {
         // As a non-root user the link is already ours and not root's; as root it would be root's,
         // so root gives it to another user id to build the same case.
         return p.folder("real", 0700) && p.link("via", p.at("real")) &&
                (!isRoot() || p.owner("via", testing_support::unusedUserID(0)));
       },
       "via/run",
       false,
       {},
       "via",
       "is a symbolic link not owned by root"},
      {"a folder above others may write, not sticky", folder("up", 0777), "up/run", false, {}, "up", writable},
      {"a folder above its group may write", folder("up", 0770), "up/run", false, {}, "up", writable},
      {"a folder above of one's own others may read", folder("up", 0755), "up/run", true, {"up/run"}, {}, {}},
      {"a file on the way",
       [](const Place& p) { return p.file("up"); },
       "up/run",
       false,
       {},
       "up",
       "is not a directory"},
      {"\"..\" on the way", folder("a", 0700), "a/../run", true, {"run"}, {}, {}},
  });
}

TEST(PrivateFolder, FoldersOfOtherUsersAndOfRootOnTheWay) {
  // Folders owned by another user, or made by root on purpose, can only be built by root.
  if (!isRoot()) GTEST_SKIP() << "needs root to make folders of other users and of root's";
  const uid_t other = testing_support::unusedUserID(0);
  const auto ofAnother = [other](const std::string& name, mode_t mode) {
    return [=](const Place& p) { return p.folder(name, mode) && p.owner(name, other); };
  };
  const std::string anotherUser = "belongs to another user (uid " + std::to_string(other) + ")";
  // As root, every folder the place makes is root's: a sticky 01777 folder is accepted as /tmp is,
  // a root link to real is followed so real/run is made, and a root link to an open folder moves
  // the refusal onto that folder.
  check({
      {"another owner", ofAnother("run", 0700), "run", false, {}, "run", anotherUser},
      {"a folder above of another user's", ofAnother("up", 0755), "up/run", false, {}, "up", anotherUser},
      {"a folder above of another user's that is open to all",
       ofAnother("up", 0777),
       "up/run",
       false,
       {},
       "up",
       anotherUser},
      {"a sticky folder above of root's, as /tmp", folder("tmp", 01777), "tmp/run", true, {"tmp/run"}, {}, {}},
      {"root's link on the way: followed",
       [](const Place& p) { return p.folder("real", 0700) && p.link("via", "real"); },
       "via/run",
       true,
       {"real/run"},
       {},
       {}},
      {"root's link to a folder others may change: that folder is refused",
       [](const Place& p) { return p.folder("open", 0777) && p.link("via", p.at("open")); },
       "via/run",
       false,
       {},
       "open",
       "is writable by other users and not sticky (mode 0777)"},
  });
}

TEST(PrivateFolder, MadeExactly0700WhateverTheUmask) {
  const Place place;
  // Under umask 0277 a new folder would get only owner read, yet the prepared folders must still
  // come out exactly 0700.
  const mode_t previous = ::umask(0277);
  const auto ready = preparePrivateFolder(place.at("a/run"));
  ::umask(previous);
  // The umask was restored before asserting, so a failed assertion cannot leave it changed for
  // later tests.
  ASSERT_TRUE(ready) << ready.error().reason;
  EXPECT_EQ(modeOf(place.at("a")), 0700u);
  EXPECT_EQ(modeOf(place.at("a/run")), 0700u);
}

TEST(PrivateFolder, AFolderThatCannotBeMadeIsAFailureNotARefusal) {
  const Place place;
  // A 300-character name is longer than a single file name may be on the usual file systems, so
  // inspecting it fails with "File name too long".
  const std::string folder = place.at(std::string(300, 'n'));
  const auto ready = preparePrivateFolder(folder);
  ASSERT_FALSE(ready);
  // This is a failure, not a refusal: refused is false, folder is the asked path, and the reason
  // begins with "cannot inspect".
  EXPECT_FALSE(ready.error().refused);
  EXPECT_EQ(ready.error().folder, folder);
  EXPECT_EQ(ready.error().reason, "cannot inspect " + folder + ": File name too long");
}

TEST(PrivateFolder, TheProgramsLineSaysWhichFolderWhyAndWhatToDo) {
  // The path need not exist; runtimeFolderRefusal's lines are compared as text.
  const std::string runtime = "/tmp/pommelbox-1000/notifications";
  // A refusal (refused true) says "will not use" and suggests removing the culprit or setting
  // XDG_RUNTIME_DIR.
  EXPECT_EQ(
      runtimeFolderRefusal("Pommelbox", runtime,
                           {true, "/tmp/pommelbox-1000", "/tmp/pommelbox-1000 belongs to another user (uid 1001)"}),
      "Pommelbox: will not use the runtime folder /tmp/pommelbox-1000/notifications: /tmp/pommelbox-1000 "
      "belongs to another user (uid 1001); remove /tmp/pommelbox-1000 or set XDG_RUNTIME_DIR to a folder only "
      "you can enter");
  // A failure (refused false) says "cannot use" and suggests only setting XDG_RUNTIME_DIR.
  EXPECT_EQ(runtimeFolderRefusal("PommelboxIME", runtime,
                                 {false, runtime, "cannot create " + runtime + ": Read-only file system"}),
            "PommelboxIME: cannot use the runtime folder /tmp/pommelbox-1000/notifications: cannot create "
            "/tmp/pommelbox-1000/notifications: Read-only file system; set XDG_RUNTIME_DIR to a folder only you can "
            "enter");
}

}  // namespace
}  // namespace platform::private_folder_tests
