/*
 * Each test builds a real bundle on disk with a shell script as its program, points an installer
 * at it, and checks the result through the file system, the shared workspace's control and the
 * installer's queries. All paths stay inside the fixture's temporary home and resources folder.
 * Scripts record their arguments or pid to files, so command-line tests read back what the
 * installer passed and how it treated the exit status. The one hanging helper is released by a
 * second thread advancing the manual clock, so no test waits in real time.
 */
#include "PommelboxCore/IMEBridge/PommelIMEInstaller.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "Platform/AppKit/Workspace.h"
#include "Platform/AppKit/WorkspaceControl.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/WaitableClock.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

namespace fs = std::filesystem;
using Status = PommelIMEInstaller::Status;
using InstallError = PommelIMEInstaller::InstallError;

// The Info.plist member that turns command-line support on;
// OnlyABundleThatSaysSoIsRunForItsCommandLine shows that only a boolean true counts.
constexpr const char* kCommandLineOn = R"("PommelIMECommandLine": true)";

// A bundle as the build makes one, with a shell script for its program.
void makeBundle(const std::string& path, const std::string& infoMembers, const std::string& script) {
  // Parents are made too, so the Info.plist and program writes below have a folder to land in.
  fs::create_directories(path + "/Contents/MacOS");
  // The members are wrapped in braces, so callers pass comma-separated "key": value pairs, and an
  // empty string gives an Info.plist of "{}".
  std::ofstream(path + "/Contents/Info.plist") << "{" << infoMembers << "}";
  // The same tail as helperURL, as LocationsFollowTheInstallFolder checks, so the installed copy's
  // helper is this script.
  const std::string program = path + "/Contents/MacOS/PommelboxIME";
  // The stream is a temporary and closes at the end of the statement, so the script is flushed
  // before chmod makes it runnable.
  std::ofstream(program) << "#!/bin/sh\n" << script << "\n";
  ::chmod(program.c_str(), 0755);
}

// The temporary home, resources folder, workspace and manual clock are made fresh for each test.
class PommelIMEInstallerTest : public ::testing::Test {
 protected:
  // std::nullopt means no bundle is carried; the trash sits inside the temporary home so leftovers
  // never reach the process's own trash.
  PommelIMEInstaller installer(std::optional<std::string> bundled) {
    return PommelIMEInstaller(std::move(bundled), home.path() + "/Library/Input Methods",
                              {.workspace = workspace, .clock = clock, .trashFolder = home.path() + "/Trash"});
  }
  // A carried bundle whose program runs `script`.
  std::string carried(const std::string& infoMembers = std::string(kCommandLineOn) + R"(, "CFBundleVersion": "12")",
                      const std::string& script = "exit 0") {
    // Always the same path, so calling carried again after an install swaps the bundle an existing
    // installer points at; the update and reinstall tests rely on this.
    const std::string path = resources.file("PommelboxIME.app");
    // Clears the earlier bundle first so none of its files survive into the new one.
    fs::remove_all(path);
    makeBundle(path, infoMembers, script);
    return path;
  }

  // defaultInstallDirectory follows this home, as the first test checks.
  testing_support::TempHome home;
  testing_support::TempDir resources;
  // Shared with every installer, so controlOf(*workspace) sees the launches, termination requests
  // and reveals they cause.
  std::shared_ptr<platform::Workspace> workspace = std::make_shared<platform::Workspace>();
  // Time here moves only when a test advances it, so the helper timeout passes only on demand.
  std::shared_ptr<platform::ManualWaitableClock> clock = std::make_shared<platform::ManualWaitableClock>();
};

// The installed bundle, its helper and the hidden staging folder all sit in the install directory.
TEST_F(PommelIMEInstallerTest, LocationsFollowTheInstallFolder) {
  EXPECT_EQ(PommelIMEInstaller::defaultInstallDirectory(), home.path() + "/Library/Input Methods");
  // No bundle is needed to compute locations.
  const auto i = installer(std::nullopt);
  EXPECT_EQ(i.installedURL(), home.path() + "/Library/Input Methods/PommelboxIME.app");
  EXPECT_EQ(i.helperURL(), home.path() + "/Library/Input Methods/PommelboxIME.app/Contents/MacOS/PommelboxIME");
  EXPECT_EQ(i.stagingURL(), home.path() + "/Library/Input Methods/.PommelboxIME-installing");
}

TEST_F(PommelIMEInstallerTest, StatusFollowsWhatIsCarriedInstalledAndEnabled) {
  // Holds the IME's own source id.
  const std::vector<std::string> withIME{"com.apple.keylayout.ABC", "net.pommelfield.pommelbox.inputmethod.Korean"};
  // Holds no id under the IME's prefix; "net.pommelfield.other" shares only the start.
  const std::vector<std::string> withoutIME{"com.apple.keylayout.ABC", "net.pommelfield.other"};
  EXPECT_EQ(installer(std::nullopt).status(withIME), Status::notBundled);
  // A path with nothing at it counts the same as no bundle.
  EXPECT_EQ(installer(resources.file("Missing.app")).status(withIME), Status::notBundled);
  const auto i = installer(carried());
  EXPECT_TRUE(i.isBundled());
  EXPECT_FALSE(i.isInstalled());
  EXPECT_EQ(i.status(withIME), Status::notInstalled);
  i.install();
  // Installed but no source of the IME enabled.
  EXPECT_EQ(i.status(withoutIME), Status::needsInputSource);
  // Any id under the IME prefix counts, not only the Korean one.
  EXPECT_EQ(i.status({"net.pommelfield.pommelbox.inputmethod.Other"}), Status::ready);
  EXPECT_EQ(i.status(withIME), Status::ready);
  // Installed and no longer carried: still set up.
  EXPECT_EQ(installer(std::nullopt).status(withIME), Status::ready);
}

TEST_F(PommelIMEInstallerTest, InstallingCopiesThroughStagingAndReplacesAnOlderCopy) {
  const auto i = installer(carried());
  i.install();
  EXPECT_TRUE(i.isInstalled());
  // The executable bits survive the copy.
  EXPECT_EQ(platform::files::permissions(i.helperURL()), 0755u);
  // Staging is gone after a successful install.
  EXPECT_FALSE(fs::exists(i.stagingURL()));

  // Plants a file only the old installed copy has.
  std::ofstream(i.installedURL() + "/Contents/left-by-the-old-copy") << "x";
  carried(std::string(kCommandLineOn) + R"(, "CFBundleVersion": "13")");
  i.install();
  // The new copy replaces the old one whole rather than merging into it.
  EXPECT_FALSE(fs::exists(i.installedURL() + "/Contents/left-by-the-old-copy"));
  // Carried and installed are both version 13 now.
  EXPECT_FALSE(i.updateAvailable());
  // Exactly one entry remains in the folder: no staging or second copy is left.
  EXPECT_EQ(std::distance(fs::directory_iterator(i.installDirectory()), fs::directory_iterator()), 1);
}

TEST_F(PommelIMEInstallerTest, AnInterruptedInstallsStagingEndsInTheTrash) {
  const auto i = installer(carried());
  // A staging folder left by an install that never finished.
  fs::create_directories(i.stagingURL() + "/half-copied");
  i.install();
  EXPECT_TRUE(i.isInstalled());
  EXPECT_FALSE(fs::exists(i.stagingURL()));
  // The leftover is moved under the given trash's files folder, keeping its name.
  EXPECT_TRUE(fs::exists(home.path() + "/Trash/files/.PommelboxIME-installing/half-copied"));
  EXPECT_FALSE(fs::exists(home.path() + "/.local/share/Trash")) << "the trash given, not the process's";

  // With no trash to take it, the leftover stops the install and stays.
  const PommelIMEInstaller noTrash(carried(), i.installDirectory(), {.workspace = workspace, .clock = clock});
  fs::create_directories(noTrash.stagingURL() + "/half-copied");
  // The leftover cannot be cleared, so the install throws instead of copying over it.
  EXPECT_THROW(noTrash.install(), InstallError);
  EXPECT_TRUE(fs::exists(noTrash.stagingURL() + "/half-copied"));
}

TEST_F(PommelIMEInstallerTest, InstallFailuresSayWhat) {
  // Fails the test if install returns instead of throwing, and compares the error otherwise.
  const auto expectThrows = [](const PommelIMEInstaller& i, const InstallError& expected) {
    try {
      i.install();
      ADD_FAILURE() << "installed";
    } catch (const InstallError& error) {
      EXPECT_EQ(error, expected);
    }
  };
  expectThrows(installer(std::nullopt), InstallError(InstallError::NotBundled{}));
  expectThrows(installer(resources.file("Missing.app")), InstallError(InstallError::NotBundled{}));

  // The install folder cannot be made: a file is in the way.
  fs::create_directories(home.path() + "/Library");
  // A plain file where the install folder should be, so the folder cannot be created.
  std::ofstream(home.path() + "/Library/Input Methods") << "not a folder";
  const auto blocked = installer(carried());
  try {
    blocked.install();
    ADD_FAILURE() << "installed";
  } catch (const InstallError& error) {
    // The error is a CopyFailed whose description names the path that failed.
    const auto* failed = error.as<InstallError::CopyFailed>();
    ASSERT_TRUE(failed);
    EXPECT_NE(failed->description.find("Input Methods"), std::string::npos) << failed->description;
  }
}

TEST_F(PommelIMEInstallerTest, InstallingAsksRunningCopiesToQuit) {
  // Launched with the IME's bundle id, so the installer should treat it as a running copy.
  const auto running = controlOf(*workspace).launch({"net.pommelfield.pommelbox.inputmethod.Korean", "PommelboxIME"});
  const auto other = controlOf(*workspace).launch({"com.example.editor", "Editor"});
  installer(carried()).install();
  // Only the IME's process is asked to quit; the editor is left alone.
  EXPECT_EQ(controlOf(*workspace).terminationRequests(), (std::vector<std::int32_t>{running.processIdentifier}));
  (void)other;
}

// The table lists what is carried after the install; each run first installs the `installed`
// Info.plist, then swaps the carried bundle.
TEST_F(PommelIMEInstallerTest, AnUpdateIsAnyDifferenceInVersion) {
  const struct {
    const char* carried;
    const char* installed;
    bool update;
  } cases[] = {
      {R"("CFBundleVersion": "12")", R"("CFBundleVersion": "13")", true},
      {R"("CFBundleVersion": "12")", R"("CFBundleVersion": "12")", false},
      {R"("CFBundleVersion": "12")", R"("Other": 1)", true},
      {R"("CFBundleVersion": 12)", R"("Other": 1)", false},  // a number is no version: both missing
      {R"("Other": 1)", R"("Other": 1)", false},
  };
  for (const auto& c : cases) {
    // Installs a bundle built from the `installed` members.
    const auto i = installer(carried(c.installed));
    i.install();
    // Replaces the carried bundle after the install, leaving the installed copy as it was.
    carried(c.carried);
    EXPECT_EQ(i.updateAvailable(), c.update) << c.carried << " / " << c.installed;
  }
  // With nothing carried there is nothing to update to.
  EXPECT_FALSE(installer(std::nullopt).updateAvailable());
  // Removes the installed copy, so the next check has a carried bundle but nothing installed.
  fs::remove_all(home.path() + "/Library/Input Methods");
  // Nothing installed is not an update either.
  EXPECT_FALSE(installer(carried()).updateAvailable());
}

TEST_F(PommelIMEInstallerTest, OnlyABundleThatSaysSoIsRunForItsCommandLine) {
  const std::string ran = resources.file("ran");
  // Absent, false, the string "true" and the number 1: none of these turns command-line support
  // on.
  for (const char* info :
       {"", R"("PommelIMECommandLine": false)", R"("PommelIMECommandLine": "true")", R"("PommelIMECommandLine": 1)"}) {
    // The script leaves a marker file if it is ever run.
    const auto i = installer(carried(info, "touch '" + ran + "'; exit 0"));
    i.install();
    EXPECT_FALSE(i.supportsCommandLine()) << info;
    EXPECT_FALSE(i.helperIsEnabled()) << info;
    EXPECT_FALSE(i.helperSelect()) << info;
    // None of the three queries ran the program.
    EXPECT_FALSE(fs::exists(ran)) << info;
  }
  EXPECT_FALSE(installer(std::nullopt).supportsCommandLine());
}

TEST_F(PommelIMEInstallerTest, TheCommandLineAnswersWithItsExitStatus) {
  const std::string arguments = resources.file("arguments");
  // --is-enabled answers 0, --select 1; every run writes its arguments down.
  const auto i = installer(carried(kCommandLineOn, "printf '%s\\n' \"$@\" > '" + arguments +
                                                       "'\ncase \"$1\" in --is-enabled) exit 0;; *) exit 1;; esac"));
  i.install();
  EXPECT_TRUE(i.supportsCommandLine());
  EXPECT_TRUE(i.helperIsEnabled());
  EXPECT_FALSE(i.helperSelect());
  i.registerAndEnable();
  // registerAndEnable runs the helper with --enable and the installed bundle's path.
  EXPECT_EQ(platform::files::readFile(arguments), "--enable\n" + i.installedURL() + "\n");
  // runHelper hands back the raw exit status.
  EXPECT_EQ(i.runHelper({"--other"}, 5.0), 1);

  ::chmod(i.helperURL().c_str(), 0644);
  EXPECT_EQ(i.runHelper({"--is-enabled"}, 5.0), std::nullopt);
  fs::remove(i.helperURL());
  // With the program gone, the answer is false.
  EXPECT_FALSE(i.helperIsEnabled());
}

TEST_F(PommelIMEInstallerTest, AHangingCommandLineIsStoppedAndCountsAsNoAnswer) {
  const std::string pidFile = resources.file("pid");
  // Written whole before it appears: the test waits for it.
  const auto i = installer(carried(kCommandLineOn, "echo $$ > '" + pidFile + ".tmp'; mv '" + pidFile + ".tmp' '" +
                                                       pidFile + "'\nwhile :; do sleep 1; done"));
  i.install();
  // Waits until the installer is blocked on the clock and the script has started, then advances by
  // the helper timeout to release the blocked call.
  std::thread fiveSecondsLater([this, &pidFile] {
    while (clock->waiters() == 0 || !fs::exists(pidFile)) std::this_thread::yield();
    clock->advance(PommelIMEInstaller::helperTimeout);
  });
  // The timed-out run counts as not enabled.
  EXPECT_FALSE(i.helperIsEnabled());
  fiveSecondsLater.join();
  const auto pid = platform::files::readFile(pidFile);
  ASSERT_TRUE(pid);
  // Signal 0 only probes; failure means the process was stopped and reaped, not left behind.
  EXPECT_NE(::kill(std::stoi(*pid), 0), 0) << "the program is gone and reaped";
}

TEST_F(PommelIMEInstallerTest, RevealingShowsTheCarriedBundleWhenThereIsOne) {
  // Neither no bundle nor a missing path reveals anything.
  installer(std::nullopt).revealBundled();
  installer(resources.file("Missing.app")).revealBundled();
  EXPECT_TRUE(controlOf(*workspace).revealed().empty());
  const std::string bundle = carried();
  installer(bundle).revealBundled();
  // One reveal, of exactly the carried bundle's path.
  EXPECT_EQ(controlOf(*workspace).revealed(), (std::vector<std::vector<std::string>>{{bundle}}));
}

}  // namespace
}  // namespace pommelbox
