/*
 * Checks LoginItem, which registers a program to start at login by writing a desktop entry under
 * the config home it was made with, and reads its status back from that file on every call. A
 * starting status given to the constructor, or one forced through LoginItem::Control, stands in
 * for the file's answer. Failures to create or remove the entry throw LoginItem::Error and leave
 * the status as it was. desktopEntryExec turns a program path into the entry's Exec value.
 */
#include "Platform/ServiceManagement/LoginItem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "Platform/Foundation/Files.h"
#include "Platform/ServiceManagement/LoginItemControl.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"

namespace platform {
namespace {

using Status = LoginItem::Status;

using ScopedVariable = testing_support::ScopedEnvironment;

// Each test gets its own config folder, so the entry path is fixed before any call.
class LoginItemTest : public ::testing::Test {
 protected:
  testing_support::TempDir config;
  LoginItem item{"/opt/Pommelbox/bin/Pommelbox", config.path()};
  std::string entry = config.path() + "/autostart/net.pommelfield.pommelbox.desktop";
};

TEST_F(LoginItemTest, RegisteringWritesTheAutostartEntryAndUnregisteringRemovesIt) {
  EXPECT_EQ(item.status(), Status::notRegistered);
  ASSERT_EQ(item.entryPath(), entry);

  // The entry's text and its 0644 mode are checked byte for byte.
  item.registerItem();
  EXPECT_EQ(item.status(), Status::enabled);
  EXPECT_EQ(files::readFile(entry),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Pommelbox\n"
            "Exec=/opt/Pommelbox/bin/Pommelbox\n"
            "X-GNOME-Autostart-enabled=true\n");
  EXPECT_EQ(files::permissions(entry), 0644);
  item.registerItem();  // again: the same entry, replaced
  EXPECT_EQ(item.status(), Status::enabled);

  item.unregister();
  EXPECT_FALSE(files::exists(entry));
  EXPECT_EQ(item.status(), Status::notRegistered);
  EXPECT_NO_THROW(item.unregister());
}

TEST_F(LoginItemTest, TheStatusFollowsTheEntryOnDiskAtEveryRead) {
  ASSERT_TRUE(files::createDirectories(files::parentPath(entry)));
  // Any regular file at the entry path counts as enabled, whatever it holds, and its removal shows
  // at the next read.
  ASSERT_TRUE(files::writeAtomically(entry, "[Desktop Entry]\n"));
  EXPECT_EQ(item.status(), Status::enabled);
  ASSERT_TRUE(files::removeItem(entry));
  EXPECT_EQ(item.status(), Status::notRegistered);
  // A folder of that name is no entry, and unregistering leaves it.
  ASSERT_TRUE(files::createDirectories(entry));
  EXPECT_EQ(item.status(), Status::notRegistered);
  EXPECT_THROW(item.unregister(), LoginItem::Error);
  EXPECT_TRUE(files::isDirectory(entry));
}

// The entry is in the config home the item was made with: the process's
// environment, whatever it says, changes nothing.
TEST_F(LoginItemTest, TheEntryIsInTheConfigHomeGivenWhateverTheEnvironmentSays) {
  // HOME and XDG_CONFIG_HOME both point at empty folders that must still be empty after
  // registering.
  const testing_support::TempHome processHome;
  const testing_support::TempDir processConfig;
  ScopedVariable configHome("XDG_CONFIG_HOME", processConfig.path().c_str());
  item.registerItem();
  EXPECT_TRUE(files::isRegularFile(entry));
  EXPECT_TRUE(std::filesystem::is_empty(processHome.path()));
  EXPECT_TRUE(std::filesystem::is_empty(processConfig.path()));
  EXPECT_EQ(item.status(), Status::enabled);
  item.unregister();
  EXPECT_EQ(item.status(), Status::notRegistered);
}

// A machine may start with the item in a state only the system's approval
// brings about; the app's own request then decides, and the entry tells
// again. A status the control face forces stays whatever is asked.
TEST_F(LoginItemTest, AStartingStatusHoldsUntilTheItemIsRegisteredOrUnregistered) {
  // Each case starts a fresh item in its own folder with no entry; after one request the status
  // follows the entry file, so registering gives enabled and unregistering notRegistered whatever
  // the start was.
  struct Case {
    Status starting;
    bool registers;
    Status after;
  };
  const Case cases[] = {
      {Status::requiresApproval, true, Status::enabled}, {Status::requiresApproval, false, Status::notRegistered},
      {Status::enabled, false, Status::notRegistered},   {Status::notRegistered, true, Status::enabled},
      {Status::notFound, true, Status::enabled},         {Status::notFound, false, Status::notRegistered},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.starting));
    const testing_support::TempDir own;
    // The fourth argument is the starting status, which status() reports until a request succeeds.
    LoginItem starting("/opt/Pommelbox/bin/Pommelbox", own.path(), "Pommelbox", c.starting);
    EXPECT_EQ(starting.status(), c.starting);
    EXPECT_FALSE(files::exists(starting.entryPath()));
    if (c.registers)
      starting.registerItem();
    else
      starting.unregister();
    EXPECT_EQ(starting.status(), c.after);
    EXPECT_EQ(files::isRegularFile(starting.entryPath()), c.registers);
  }

  // A request that fails leaves the status the machine started with.
  const testing_support::TempDir own;
  LoginItem refused("/opt/Pommelbox/bin/Pommelbox", own.path(), "Pommelbox", Status::requiresApproval);
  ASSERT_TRUE(files::writeAtomically(own.path() + "/autostart", "not a folder"));
  EXPECT_THROW(refused.registerItem(), LoginItem::Error);
  EXPECT_EQ(refused.status(), Status::requiresApproval);

  // A forced status is reported even after a successful registration.
  auto& control = LoginItem::Control::of(item);
  control.forceStatus(Status::requiresApproval);
  item.registerItem();
  EXPECT_EQ(item.status(), Status::requiresApproval);
}

TEST_F(LoginItemTest, AnAutostartFolderThatCannotBeMadeThrowsAndChangesNothing) {
  // A file where the folder should be.
  ASSERT_TRUE(files::writeAtomically(config.path() + "/autostart", "not a folder"));
  EXPECT_THROW(item.registerItem(), LoginItem::Error);
  EXPECT_EQ(item.status(), Status::notRegistered);
  EXPECT_NO_THROW(item.unregister());
}

TEST_F(LoginItemTest, AnAutostartFolderThatCannotBeWrittenThrowsAndChangesNothing) {
  if (geteuid() == 0) GTEST_SKIP() << "folder permissions do not bind root";
  ASSERT_TRUE(files::createDirectories(files::parentPath(entry)));
  // 0500 leaves the folder readable and searchable but not writable, so the entry can be neither
  // created nor deleted; the mode goes back to 0700 between steps and at the end so registration
  // and the temporary folder's removal can go ahead.
  ASSERT_EQ(chmod(files::parentPath(entry).c_str(), 0500), 0);
  EXPECT_THROW(item.registerItem(), LoginItem::Error);
  EXPECT_EQ(item.status(), Status::notRegistered);
  ASSERT_EQ(chmod(files::parentPath(entry).c_str(), 0700), 0);
  item.registerItem();
  ASSERT_EQ(chmod(files::parentPath(entry).c_str(), 0500), 0);
  EXPECT_THROW(item.unregister(), LoginItem::Error);
  // The failed removal leaves the entry in place, so the status still reads enabled.
  EXPECT_EQ(item.status(), Status::enabled);
  ASSERT_EQ(chmod(files::parentPath(entry).c_str(), 0700), 0);
}

TEST_F(LoginItemTest, TheControlFaceForcesAStatusOrAFailure) {
  auto& control = LoginItem::Control::of(item);
  control.forceStatus(Status::requiresApproval);
  EXPECT_EQ(item.status(), Status::requiresApproval);
  control.forceStatus(Status::notFound);
  EXPECT_EQ(item.status(), Status::notFound);
  // Clearing the forced status returns to what the disk says.
  control.forceStatus(std::nullopt);
  EXPECT_EQ(item.status(), Status::notRegistered);

  // A forced failure is thrown with its text as what() and writes no entry; it fails unregistering
  // too, leaving the entry in place.
  control.forceFailure("Operation not permitted");
  try {
    item.registerItem();
    ADD_FAILURE() << "registering did not fail";
  } catch (const LoginItem::Error& error) {
    EXPECT_STREQ(error.what(), "Operation not permitted");
  }
  EXPECT_FALSE(files::exists(entry));
  control.forceFailure(std::nullopt);
  item.registerItem();
  control.forceFailure("no");
  EXPECT_THROW(item.unregister(), LoginItem::Error);
  EXPECT_TRUE(files::exists(entry));

  EXPECT_EQ(control.settingsRequests(), 0);
  item.openSystemSettingsLoginItems();
  EXPECT_EQ(control.settingsRequests(), 1);
}

// Per the Desktop Entry rules: a path with spaces or other reserved characters is quoted, % is
// doubled, and a quote, $, backtick or backslash inside quotes gets a backslash, which the file's
// own string escaping doubles again, so a quote becomes two backslashes and a quote, and one
// backslash becomes four. A newline is written as the escape \n, and an empty path as an empty
// quoted string.
TEST(DesktopEntryExec, QuotesAndEscapesAsTheDesktopEntryRulesAsk) {
  const std::pair<const char*, const char*> cases[] = {
      {"/usr/bin/pommelbox", "/usr/bin/pommelbox"},
      {"/opt/My Apps/Pommelbox", R"("/opt/My Apps/Pommelbox")"},
      {"/opt/100%/app", "/opt/100%%/app"},
      {"/opt/a\"b", R"("/opt/a\\"b")"},
      {"/opt/$HOME/`x`", R"("/opt/\\$HOME/\\`x\\`")"},
      {"/opt/back\\slash", R"("/opt/back\\\\slash")"},
      {"/opt/it's;rm -rf ~", R"("/opt/it's;rm -rf ~")"},
      {"/opt/line\nbreak", R"("/opt/line\nbreak")"},
      {"", R"("")"},
  };
  for (const auto& [program, exec] : cases) EXPECT_EQ(desktopEntryExec(program), exec) << program;
}

}  // namespace
}  // namespace platform
