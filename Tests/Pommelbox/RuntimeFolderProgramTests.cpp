// The product's three programs, run as a user whose runtime folder another
// user got to first. Without XDG_RUNTIME_DIR that folder is
// /tmp/pommelbox-<uid>/notifications, a name anyone can take. As root the
// test plays both users (uids no account has): the other user prepares the
// folder, open to all, and listens where the app and the input method
// would; each program, run as the user from a copy of the bundle the build
// assembled, must refuse to start, say why on standard error, and make
// nothing there, and the listeners must hear nothing.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Support/ChildProgram.h"
#include "Support/ForeignListener.h"
#include "Support/OtherUsers.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"

namespace pommelbox::runtime_folder_program_tests {
namespace {

namespace fs = std::filesystem;
using testing_support::ChildProgram;
using testing_support::ForeignListener;

// Removed with everything in it when the test ends, however it ends (and
// before it starts: what a killed run left).
class ScopedFolder {
 public:
  explicit ScopedFolder(std::string path) : path_(std::move(path)) { remove(); }
  ~ScopedFolder() { remove(); }
  ScopedFolder(const ScopedFolder&) = delete;
  ScopedFolder& operator=(const ScopedFolder&) = delete;

 private:
  void remove() const {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string path_;
};

// Every path below `folder` with its owner and mode.
std::set<std::string> contentsOf(const std::string& folder) {
  std::set<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    struct stat st {};
    ::lstat(entry.path().c_str(), &st);
    found.insert(entry.path().string() + " " + std::to_string(st.st_uid) + " " + std::to_string(st.st_mode & 07777));
  }
  return found;
}

bool makeFolder(const std::string& path, uid_t owner, mode_t mode) {
  return ::mkdir(path.c_str(), 0700) == 0 && ::chown(path.c_str(), owner, static_cast<gid_t>(owner)) == 0 &&
         ::chmod(path.c_str(), mode) == 0;
}

class RuntimeFolderOfAnotherUser : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing_support::canPlayOtherUsers()) GTEST_SKIP() << "needs root to play two users";
    // The user reaches the programs, and has a home of their own.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    fs::copy(POMMELBOX_APP_BUNDLE, bundle, fs::copy_options::recursive);
    for (const auto& entry : fs::recursive_directory_iterator(bundle)) {
      fs::permissions(entry.path(),
                      entry.is_directory() ? fs::perms::others_read | fs::perms::others_exec : fs::perms::others_read,
                      fs::perm_options::add | fs::perm_options::nofollow);
    }
    ASSERT_TRUE(makeFolder(home, user, 0700));
  }

  struct Program {
    const char* what;
    std::string path;
    std::vector<std::string> arguments;
    std::string name;  // as it calls itself on standard error
  };
  std::vector<Program> programs() const {
    const std::string ime = bundle + "/Contents/Resources/PommelboxIME.app/Contents/MacOS/PommelboxIME";
    return {
        {"the app", bundle + "/Contents/MacOS/Pommelbox", {}, "Pommelbox"},
        {"the input method", ime, {}, "PommelboxIME"},
        {"a command of the input method", ime, {"--is-enabled"}, "PommelboxIME"},
        {"the Finder extension's host",
         bundle + "/Contents/MacOS/PommelboxFinder",
         {"--kind", "1", "--target", home, "--choose", "newTextFile"},
         "PommelboxFinder"},
    };
  }

  // Runs `program` as the user, without XDG_RUNTIME_DIR, and waits for it
  // to end; none when it did not.
  std::optional<int> runAsTheUser(const Program& program, std::vector<std::string>& errors) const {
    std::vector<std::string> arguments{std::to_string(user), program.path};
    arguments.insert(arguments.end(), program.arguments.begin(), program.arguments.end());
    ChildProgram child(POMMELBOX_TEST_RUN_AS, arguments,
                       {"HOME=" + home, "LANGUAGE=en", "LANG=C.UTF-8", "LC_ALL=", "POMMELBOX_UPDATE_FEED=off"},
                       ChildProgram::Errors::apart);
    // A program that starts after all would run until stopped.
    const std::optional<int> status = child.waitForExit(30);
    errors = child.errorLines();
    return status;
  }

  std::string refusal(const std::string& program, const std::string& culprit) const {
    return program + ": will not use the runtime folder " + runtime + ": " + culprit +
           " belongs to another user (uid " + std::to_string(other) + "); remove " + culprit +
           " or set XDG_RUNTIME_DIR to a folder only you can enter";
  }

  // The user, and the other user who got to the folder first.
  uid_t user = testing_support::unusedUserID(0);
  uid_t other = testing_support::unusedUserID(1);
  testing_support::TempDir dir;
  std::string bundle = dir.file("Pommelbox.app");
  std::string home = dir.file("home");
  std::string top = "/tmp/pommelbox-" + std::to_string(user);
  std::string runtime = top + "/notifications";
  ScopedFolder cleanUp{top};
  testing_support::ScopedEnvironment noRuntimeVariable{"XDG_RUNTIME_DIR", nullptr};
};

TEST_F(RuntimeFolderOfAnotherUser, EveryProgramRefusesItSaysWhyAndMakesNothingThere) {
  ASSERT_TRUE(makeFolder(top, other, 0777));
  const std::set<std::string> before = contentsOf(top);
  for (const Program& program : programs()) {
    SCOPED_TRACE(program.what);
    std::vector<std::string> errors;
    EXPECT_EQ(runAsTheUser(program, errors), 1);
    EXPECT_EQ(errors, std::vector<std::string>{refusal(program.name, top)});
    EXPECT_EQ(contentsOf(top), before) << "nothing made there";
  }
}

TEST_F(RuntimeFolderOfAnotherUser, ItsListenersInTheUsersFolderHearNothing) {
  ASSERT_TRUE(makeFolder(top, user, 0700));
  ASSERT_TRUE(makeFolder(runtime, other, 0777));
  ForeignListener app(runtime + "/net.pommelfield.pommelbox.sock", other);
  ForeignListener inputMethod(runtime + "/PommelboxIME_Connection.socket", other);
  const std::set<std::string> before = contentsOf(top);
  for (const Program& program : programs()) {
    SCOPED_TRACE(program.what);
    std::vector<std::string> errors;
    EXPECT_EQ(runAsTheUser(program, errors), 1);
    EXPECT_EQ(errors, std::vector<std::string>{refusal(program.name, runtime)});
    EXPECT_EQ(contentsOf(top), before) << "nothing made there";
  }
  EXPECT_EQ(app.heard(), ForeignListener::Heard{}) << "no connection, no byte";
  EXPECT_EQ(inputMethod.heard(), ForeignListener::Heard{}) << "no connection, no byte";
}

// The same user and programs in a /tmp nobody got to first: the folders
// are made, the user's and private.
TEST_F(RuntimeFolderOfAnotherUser, InAFreeTmpTheFolderIsMadePrivate) {
  std::vector<std::string> errors;
  EXPECT_EQ(runAsTheUser(programs()[2], errors), 1) << "not enabled: nothing is installed in this home";
  EXPECT_TRUE(errors.empty()) << errors.front();
  for (const std::string& folder : {top, runtime}) {
    struct stat st {};
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0) << folder;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << folder;
    EXPECT_EQ(st.st_uid, user) << folder;
    EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
  }
}

}  // namespace
}  // namespace pommelbox::runtime_folder_program_tests
