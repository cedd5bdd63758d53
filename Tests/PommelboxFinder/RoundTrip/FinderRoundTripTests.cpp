// The Finder extension against the app's own code, which the product
// programs never link together: the app's writer and reader of the file of
// switched-off items, the app's parsers of the requests, the app's delegate
// in this process, and the app and the host as real processes.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../FinderExtensionFixture.h"
#include "../SwitchedOffFiles.h"
#include "Platform/AppKit/AppSocket.h"
#include "Platform/AppKit/Application.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Foundation/Process.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/Pro/FinderCopyPath.h"
#include "PommelboxCore/Pro/FinderMenuFile.h"
#include "PommelboxCore/Pro/FinderTerminal.h"
#include "PommelboxCore/Pro/NewFile.h"
#include "PommelboxUI/App/AppDelegate.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "Support/ChildProgram.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

namespace fs = std::filesystem;
using platform::FinderMenuKind;
using testing_support::ChildProgram;

// Turns a typed set of items into their raw names so it can be compared with the string sets the
// extension tests use.
std::set<std::string> raw(const FinderMenuItems& set) {
  std::set<std::string> names;
  for (FinderMenuItem item : set) names.emplace(toRaw(item));
  return names;
}

class FinderRoundTrip : public testing_support::FinderExtensionFixture {
 protected:
  // The Application Support folder under the fixture's temporary home, which is where the app's
  // writer is pointed.
  std::string applicationSupport() const { return home.file("Library/Application Support"); }

  // What the menu of the selected items leaves out.
  std::set<std::string> hidden(platform::FinderSyncHost& host) {
    // Starts from all four raw names and removes each shown action, with its colon stripped, so no
    // menu at all means every item is hidden.
    std::set<std::string> left = raw({allFinderMenuItems.begin(), allFinderMenuItems.end()});
    if (const auto menu = principal(host).menu(FinderMenuKind::contextualMenuForItems)) {
      for (const auto& item : menu->items) left.erase(item.action.substr(0, item.action.size() - 1));
    }
    return left;
  }
};

TEST_F(FinderRoundTrip, EverySetTheAppWritesHidesExactlyThatSet) {
  auto host = makeHost();
  const std::string file = FinderMenuFile::url(applicationSupport());
  // The path the app writes to must be the very path the extension reads, or the round trip would
  // prove nothing.
  ASSERT_EQ(file, menuFile()) << "both look in one place";
  // Bit i of bits selects allFinderMenuItems[i], which covers all 16 subsets; for example, bits =
  // 5 (0b0101) selects items 0 and 2.
  for (unsigned bits = 0; bits < 16; ++bits) {
    FinderMenuItems set;
    for (unsigned i = 0; i < 4; ++i) {
      if ((bits & (1u << i)) != 0) set.insert(allFinderMenuItems[i]);
    }
    SCOPED_TRACE(testing::PrintToString(raw(set)));
    ASSERT_TRUE(FinderMenuFile::write(set, file));
    EXPECT_EQ(hidden(*host), raw(set));
  }
}

TEST_F(FinderRoundTrip, BothReadersGiveOneSetForOneFile) {
  auto host = makeHost();
  for (const testing_support::SwitchedOffFile& file : testing_support::switchedOffFiles()) {
    SCOPED_TRACE(file.what);
    // The app's parser and the extension's reading of the same contents must agree with the shared
    // expected set.
    EXPECT_EQ(raw(FinderMenuFile::items(file.contents)), file.hidden) << "the app";
    switchOff(file.contents);
    EXPECT_EQ(hidden(*host), file.hidden) << "the extension";
  }
}

TEST_F(FinderRoundTrip, TheAppReadsEveryAwkwardNameBackUnchanged) {
  // The app's parsers of newfile and terminal requests check the disk, so every folder and file is
  // really created under a temporary folder.
  const LiveFinderFileSystem fileSystem;
  testing_support::TempDir disk;
  auto host = makeHost();
  auto& control = controlOf(*host);
  for (const std::string& name : testing_support::awkwardNames()) {
    SCOPED_TRACE(name);
    const std::string folder = disk.file(name);
    const std::string item = folder + "/" + name;
    fs::create_directory(folder);
    std::ofstream(item) << "x";
    control.setTargetedURL(platform::fileUrl(folder, true)->string());
    control.setSelectedItemURLs({*platform::fileUrl(item)->string()});
    principal(*host).menu(FinderMenuKind::contextualMenuForItems);
    principal(*host).newFolder();
    principal(*host).copyPath();
    principal(*host).openTerminal();
    const std::vector<std::string> urls = sent();
    ASSERT_GE(urls.size(), 3u);
    const std::string& newFile = urls[urls.size() - 3];
    const std::string& copyPath = urls[urls.size() - 2];
    const std::string& terminal = urls.back();
    // A name with a line break is sent percent-escaped as %0A, and all three of the app's parsers
    // refuse it.
    if (name.find('\n') != std::string::npos) {
      // Sent escaped; the app takes no path with a line break.
      EXPECT_NE(copyPath.find("%0A"), std::string::npos);
      EXPECT_FALSE(NewFile::request(newFile, fileSystem));
      EXPECT_FALSE(FinderCopyPath::request(copyPath));
      EXPECT_FALSE(FinderTerminal::request(terminal, fileSystem));
      continue;
    }
    // The extension sends the selected file for the terminal, and the app's parser gives back its
    // folder. newFolder becomes a folder-kind request for the same folder.
    EXPECT_EQ(NewFile::request(newFile, fileSystem), (NewFileRequest{folder, NewFileKind::folder})) << newFile;
    EXPECT_EQ(FinderCopyPath::request(copyPath), item) << copyPath;
    EXPECT_EQ(FinderTerminal::request(terminal, fileSystem), folder) << terminal;
  }
}

TEST_F(FinderRoundTrip, TheExtensionSendsEverySelectedPathAndTheAppTakesAtMostFiveHundred) {
  auto host = makeHost();
  // Counts just at and just above FinderCopyPath::maxPaths, and far above it. Up to the limit, the
  // app returns every path joined by line breaks; above it, the whole request is refused, not cut
  // short.
  for (const std::size_t count : {std::size_t{500}, std::size_t{501}, std::size_t{10'000}}) {
    SCOPED_TRACE(count);
    std::vector<std::string> selection;
    std::string joined;
    for (std::size_t i = 0; i < count; ++i) {
      const std::string path = "/Data/file " + std::to_string(i);
      selection.push_back(*platform::fileUrl(path)->string());
      joined += (i == 0 ? "" : "\n") + path;
    }
    controlOf(*host).setSelectedItemURLs(selection);
    principal(*host).menu(FinderMenuKind::contextualMenuForItems);
    principal(*host).copyPath();
    const std::optional<std::string> taken = FinderCopyPath::request(sent().back());
    if (count <= FinderCopyPath::maxPaths) {
      EXPECT_EQ(taken, joined);
    } else {
      EXPECT_EQ(taken, std::nullopt);
    }
  }
}

// The app's delegate as the application sees it, noting every URL it is
// handed on the way.
class NotingDelegate final : public platform::ApplicationDelegate {
 public:
  // Forwards each callback to the app's delegate. URLs are recorded before they are forwarded, so
  // they are noted even if the delegate acts on them at once.
  explicit NotingDelegate(std::shared_ptr<AppDelegate> app) : app_(std::move(app)) {}
  void applicationDidFinishLaunching() override { app_->applicationDidFinishLaunching(); }
  void applicationOpenURLs(const std::vector<std::string>& urls) override {
    opened.insert(opened.end(), urls.begin(), urls.end());
    app_->applicationOpenURLs(urls);
  }
  void applicationWillTerminate() override { app_->applicationWillTerminate(); }

  std::vector<std::string> opened;

 private:
  std::shared_ptr<AppDelegate> app_;
};

TEST_F(FinderRoundTrip, ARequestReachesTheAppsDelegateAndLeavesTheAppBehind) {
  // The app as the delegate tests build it, listening in a runtime folder
  // of the test's own and taking URLs from this test program.
  testing_support::TempDir resources;
  // Points the app's resources at an empty temporary folder for the life of this test.
  testing_support::ScopedEnvironment resourcesHere{"POMMELBOX_RESOURCES", resources.path().c_str()};
  testing_support::TempHome appHome;
  L10n::Override english{L10nLanguage::en};
  testing_support::TempDir dir;
  // A manual clock, so only runPending moves the app's work forward.
  platform::ManualClock clock{5000};
  // Defaults kept only in memory, folders inside the test's own directory, and this test's
  // executable named as the extension's host, so the app takes requests sent from this process.
  platform::PlatformServices services{{.clock = &clock,
                                       .ephemeralDefaults = true,
                                       .notificationFolder = dir.file("notifications"),
                                       .runtimeFolder = dir.path(),
                                       .bundleIdentifier = platform::appBundleIdentifier,
                                       .urlSchemes = {"pommelbox"},
                                       .finderExtensionHost = platform::bundle::executablePath().value_or("")}};
  services.bindMainThread();
  // Onboarded: no window comes up at the launch to bring the app forward.
  ASSERT_TRUE(services.standardDefaults()->set("onboardingCompleted", platform::PlistValue(true)));
  auto delegate = std::make_shared<NotingDelegate>(std::make_shared<AppDelegate>(services, LaunchOptions{}));
  platform::Application& app = *services.application();
  // The app must be listening and not active once the launch work has run, before any request
  // arrives.
  app.setDelegate(delegate);
  app.finishLaunching();
  ASSERT_TRUE(app.isListening());
  services.mainRunLoop().runPending();
  ASSERT_FALSE(app.isActive());

  // The extension's own workspace, as in its host's process.
  workspace = std::make_shared<platform::Workspace>(platform::Workspace::Options{.lockFolder = dir.path()});
  {
    auto host = makeHost();
    controlOf(*host).setTargetedURL("file:///tmp/");
    const auto menu = controlOf(*host).menu(FinderMenuKind::contextualMenuForContainer);
    ASSERT_TRUE(menu);
    // The first item of the container menu is newTextFile, and the target /tmp gives dir=/tmp.
    controlOf(*host).choose(menu->items[0]);
  }
  workspace.reset();  // the request has been taken
  // The URL is handed to the delegate only when the app's main loop runs.
  services.mainRunLoop().runPending();
  EXPECT_EQ(delegate->opened, std::vector<std::string>{"pommelbox://newfile?dir=/tmp&kind=txt"});
  EXPECT_FALSE(app.isActive()) << "the app stays behind";
  app.terminate();
}

// The app and the host as a user runs them, in a home and a runtime folder
// of the test's own. The host reads the user database's home, so an item
// the user's own file switches off is skipped.
class FinderWithTheApp : public ::testing::Test {
 protected:
  // The runtime folder is made owner-only (0700). The bundle is copied into the test's folder, and
  // a work folder is filled with a.txt and b.txt.
  FinderWithTheApp() {
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    fs::copy(POMMELBOX_APP_BUNDLE, bundle, fs::copy_options::recursive);
    fs::create_directories(work);
    std::ofstream(work + "/a.txt") << "a";
    std::ofstream(work + "/b.txt") << "b";
  }
  // Stops the app, if one was started, and waits for it so no process outlives the test.
  ~FinderWithTheApp() override {
    if (app) {
      app->signal(SIGTERM);
      app->waitForExit();
    }
  }

  static bool hiddenByTheUser(const std::string& item) {
    return testing_support::switchedOffByTheUser().contains(item);
  }

  // Starts the copied app with the test's home and runtime folder, in English with debug logging,
  // and waits for its "launched" line.
  void startApp() {
    app = std::make_unique<ChildProgram>(
        bundle + "/Contents/MacOS/Pommelbox", std::vector<std::string>{},
        std::vector<std::string>{"HOME=" + home.path(), "XDG_RUNTIME_DIR=" + runtime, "LANGUAGE=en", "LANG=en_US.UTF-8",
                                 "POMMELBOX_LOG=debug"},
        ChildProgram::Errors::withOutput);
    ASSERT_TRUE(app->waitForText("launched"));
  }

  std::vector<std::string> hostEnvironment() const {
    return testing_support::mergedEnvironment(
        {"HOME=" + home.path(), "XDG_RUNTIME_DIR=" + runtime, "LANGUAGE=en", "LC_ALL=", "LANG=C.UTF-8"});
  }
  // Only the exit code is kept; the host's output is not captured here.
  int runHost(const std::string& program, const std::vector<std::string>& arguments) {
    return platform::Process::run({.program = program,
                                   .arguments = arguments,
                                   .environment = hostEnvironment(),
                                   .timeout = ChildProgram::patience})
        .exitCode;
  }

  std::set<std::string> entries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(work)) names.insert(entry.path().filename().string());
    return names;
  }

  // Waits until `work` holds a new entry of that kind, or the app says it
  // cannot carry out the request; none for the latter.
  std::optional<fs::path> waitForNewEntry(bool folder) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      app->readAvailable();
      for (const auto& line : app->lines()) {
        if (line.find("Finder request newfile ignored: no tool features") != std::string::npos) return std::nullopt;
      }
      for (const auto& entry : fs::directory_iterator(work)) {
        const std::string name = entry.path().filename().string();
        if (name != "a.txt" && name != "b.txt" && entry.is_directory() == folder) return entry.path();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "the app made nothing";
    return std::nullopt;
  }

  // Counts the app's output lines that contain text anywhere in them.
  std::size_t count(const std::string& text) const {
    return static_cast<std::size_t>(std::count_if(app->lines().begin(), app->lines().end(), [&](const std::string& l) {
      return l.find(text) != std::string::npos;
    }));
  }

  // Declaration order matters: members are initialized in that order, and runtime, bundle, host
  // and work are built from dir, so dir must come first.
  testing_support::TempHome home;
  testing_support::TempDir dir;
  std::string runtime = dir.file("runtime");
  std::string bundle = dir.file("Pommelbox.app");
  std::string host = bundle + "/Contents/MacOS/PommelboxFinder";
  std::string work = dir.file("Work Files");
  std::unique_ptr<ChildProgram> app;
};

TEST_F(FinderWithTheApp, TheAppMakesTheNewFileAndFolderWhereTheUserPointed) {
  startApp();
  // Items the user's own file hides are skipped, because the host reads that user's file.
  for (const auto& [item, folder] : {std::pair{"newTextFile", false}, std::pair{"newFolder", true}}) {
    SCOPED_TRACE(item);
    if (hiddenByTheUser(item)) continue;
    // Two selected files in the work folder, so the new entry must appear in their parent.
    ASSERT_EQ(runHost(host, {"--kind", "0", "--choose", item, work + "/a.txt", work + "/b.txt"}), 0);
    const auto made = waitForNewEntry(folder);
    if (!made) GTEST_SKIP() << "the app does not carry out Finder requests yet (no tool features)";
    EXPECT_EQ(made->parent_path(), fs::path(work));
  }
}

TEST_F(FinderWithTheApp, TheSameHostElsewhereIsRefusedAndNothingIsMade) {
  if (hiddenByTheUser("newTextFile")) GTEST_SKIP() << "this user's own settings hide New Text File";
  startApp();
  // The host with the extension beside it, as in the bundle, but not where
  // the app looks for it.
  const std::string elsewhere = dir.file("elsewhere/Pommelbox.app");
  // Copies the host and the extension beside it into a second bundle that is not the one the app
  // was started from.
  fs::create_directories(elsewhere + "/Contents");
  fs::copy(bundle + "/Contents/MacOS", elsewhere + "/Contents/MacOS", fs::copy_options::recursive);
  fs::copy(bundle + "/Contents/PlugIns", elsewhere + "/Contents/PlugIns", fs::copy_options::recursive);
  const std::set<std::string> before = entries();

  // The refused host still exits with 0.
  EXPECT_EQ(runHost(elsewhere + "/Contents/MacOS/PommelboxFinder",
                    {"--kind", "1", "--target", work, "--choose", "newTextFile"}),
            0)
      << "nothing is shown to the user";
  // The app logs the refusal, carries out no request, and leaves the work folder as it was.
  EXPECT_TRUE(app->waitForText("which is not the Finder extension"));
  EXPECT_EQ(count("Finder request newfile"), 0u);
  EXPECT_EQ(entries(), before);
}

// Another user's host, pointed at this user's runtime folder, finds a
// folder that is not its own and sends nothing. (The app refuses senders of
// another user in any case: AppSocketTests.)
TEST_F(FinderWithTheApp, TheHostRunByAnotherUserSendsNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the host as another user";
  if (hiddenByTheUser("newTextFile")) GTEST_SKIP() << "this user's own settings hide New Text File";
  startApp();
  // The other user can reach the host, its extension and the app's socket.
  for (const std::string& path : {dir.path(), runtime}) fs::permissions(path, fs::perms::all);
  for (const auto& entry : fs::recursive_directory_iterator(runtime)) {
    fs::permissions(entry.path(), fs::perms::all);
  }
  const std::set<std::string> before = entries();

  // Used as both the user and the group id of the child.
  constexpr uid_t nobody = 65534;
  // The argument and environment arrays are built before the fork, so the child only calls dup2,
  // the id changes, execve and _exit.
  std::vector<std::string> argv{host, "--kind", "1", "--target", work, "--choose", "newTextFile"};
  std::vector<std::string> envp = hostEnvironment();
  std::vector<char*> args, env;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  for (auto& e : envp) env.push_back(e.data());
  env.push_back(nullptr);
  // O_CLOEXEC closes this descriptor in the host after the exec, while the copy that dup2 makes as
  // standard output stays open.
  const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(quiet, 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (dup2(quiet, STDOUT_FILENO) < 0) _exit(125);
    // Groups and the group id are dropped before the user id, since after setuid the child could
    // no longer change them. Exit codes 125, 126 and 127 tell which step failed.
    if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) _exit(126);
    execve(host.c_str(), args.data(), env.data());
    _exit(127);
  }
  // The parent has no use for the descriptor once the child holds its own copy.
  close(quiet);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // The host itself ends with 1 on finding that the runtime folder is not its user's own.
  EXPECT_EQ(WEXITSTATUS(status), 1) << "the runtime folder is not the other user's own";
  app->readAvailable();
  // No log of a sender of another user shows that the host never reached the app's socket.
  EXPECT_EQ(count("of another user"), 0u) << "nothing reached the app";
  EXPECT_EQ(count("Finder request newfile"), 0u);
  EXPECT_EQ(entries(), before);
}

}  // namespace
}  // namespace pommelbox
