/*
 * Tests a Workspace that by default only records requests, while Workspace::Control, reached
 * through controlOf, plays the session: sleep, lock, front application, launches and quits.
 * Options switch on live behaviour. Desktop opening hands https, mailto and file URLs to an
 * external opener, reveals go through a session-bus sender with the opener as fallback, and
 * launching starts an application inside a folder. URLs of the app's own scheme travel over a Unix
 * socket to a URLReceiver as a request frame, followed by a second frame when activation is asked.
 * Several tests use small shell scripts that append their arguments to a log, so what ran can be
 * read back.
 */
#include "Platform/AppKit/Workspace.h"
#include "Platform/AppKit/WorkspaceControl.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/AppKit/AppSocket.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/RunLoop.h"
#include "Support/CapturedLog.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"

namespace platform {
namespace {

using Activation = Workspace::Control::Activation;

TEST(Workspace, SessionNotificationsGoToTheirCentres) {
  Workspace workspace;
  std::vector<std::string> local;
  std::vector<std::string> distributed;
  // An empty name with a null object observes every notification on that center, which the full
  // lists below rely on.
  auto a =
      workspace.notificationCenter().addObserver("", nullptr, [&](const Notification& n) { local.push_back(n.name); });
  auto b = workspace.distributedCenter().addObserver("", nullptr,
                                                     [&](const Notification& n) { distributed.push_back(n.name); });
  auto& session = controlOf(workspace);
  session.willSleep();
  session.didWake();
  session.sessionResignActive();
  session.sessionBecomeActive();
  session.lockScreen();
  session.unlockScreen();
  // Sleep, wake and session changes go to the local center; only lock and unlock reach the
  // distributed one.
  EXPECT_EQ(local, (std::vector<std::string>{"NSWorkspaceWillSleepNotification", "NSWorkspaceDidWakeNotification",
                                             "NSWorkspaceSessionDidResignActiveNotification",
                                             "NSWorkspaceSessionDidBecomeActiveNotification"}));
  EXPECT_EQ(distributed, (std::vector<std::string>{"com.apple.screenIsLocked", "com.apple.screenIsUnlocked"}));
}

// Records the applications the did-activate notifications carry.
struct ActivationLog {
  // The observer captures this, so a log must stay where it was built while its subscription
  // lives.
  explicit ActivationLog(Workspace& w)
      : subscription(w.notificationCenter().addObserver(
            Workspace::didActivateApplicationNotification, nullptr,
            [this, &w](const Notification& n) { apps.push_back(w.application(n)); })) {}
  std::vector<std::optional<RunningApplication>> apps;
  Subscription subscription;
};

TEST(Workspace, TheFrontApplicationIsAnnouncedWhenItChanges) {
  Workspace workspace;
  ActivationLog log(workspace);
  auto& session = controlOf(workspace);
  EXPECT_EQ(workspace.frontmostApplication(), std::nullopt);

  const auto editor = session.setFrontmostApplication(RunningApplication{"com.example.editor", "Editor"});
  ASSERT_TRUE(editor);
  EXPECT_GE(editor->processIdentifier, 10'000'000) << "simulated ids never collide with real ones";
  EXPECT_EQ(workspace.frontmostApplication(), editor);
  // The same description again is the same application, already in front.
  EXPECT_EQ(session.setFrontmostApplication(RunningApplication{"com.example.editor", "Editor"}), editor);
  const auto tool = session.setFrontmostApplication(RunningApplication{std::nullopt, "tool"});
  EXPECT_EQ(workspace.frontmostApplication()->bundleIdentifier, std::nullopt);
  // Nothing in front is no activation.
  session.setFrontmostApplication(std::nullopt);
  EXPECT_EQ(workspace.frontmostApplication(), std::nullopt);
  session.setFrontmostApplication(editor);

  EXPECT_EQ(log.apps, (std::vector<std::optional<RunningApplication>>{editor, tool, editor}));
  // What the notification carries can be asked of again.
  EXPECT_TRUE(log.apps.front()->activate());
}

TEST(Workspace, TheNotifiedApplicationIsReadOnlyFromAWellFormedEntry) {
  Workspace workspace;
  const PlistValue::Dictionary good{{"processIdentifier", 7},
                                    {"activationPolicy", "accessory"},
                                    {"isTerminated", false},
                                    {"bundleIdentifier", "com.example.a"}};
  // Builds a did-activate notification from the good entry with one key replaced by the given
  // value, or removed when the value is empty.
  const auto with = [&](const char* key, std::optional<PlistValue> value) {
    PlistValue::Dictionary entry = good;
    if (value) {
      entry.insert_or_assign(key, *value);
    } else {
      entry.erase(key);
    }
    return Notification{Workspace::didActivateApplicationNotification, nullptr,
                        PlistValue::Dictionary{{Workspace::applicationUserInfoKey, entry}}};
  };
  struct Case {
    const char* name;
    Notification notification;
    bool read;
  };
  // The reader is strict. The process id must be a nonzero integer fitting 32 bits, the policy a
  // known name, isTerminated a boolean and the name, when present, text. Only the bundle
  // identifier may be missing.
  const Case cases[] = {
      {"well formed", with("bundleIdentifier", PlistValue("com.example.a")), true},
      {"no bundle identifier", with("bundleIdentifier", std::nullopt), true},
      {"no user info", Notification{Workspace::didActivateApplicationNotification}, false},
      {"no entry", Notification{"x", nullptr, PlistValue::Dictionary{}}, false},
      {"entry not a dictionary", Notification{"x", nullptr, PlistValue::Dictionary{{"NSWorkspaceApplicationKey", 3}}},
       false},
      {"process id as text", with("processIdentifier", PlistValue("7")), false},
      {"process id 0", with("processIdentifier", PlistValue(0)), false},
      {"process id past 32 bits", with("processIdentifier", PlistValue(std::int64_t{1} << 33)), false},
      {"unknown policy", with("activationPolicy", PlistValue("background")), false},
      {"terminated as number", with("isTerminated", PlistValue(0)), false},
      {"name as number", with("localizedName", PlistValue(1)), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(workspace.application(c.notification).has_value(), c.read) << c.name;
  }
  const auto app = workspace.application(cases[0].notification);
  // The entry has no name, so localizedName comes back empty.
  EXPECT_EQ(app, (RunningApplication{"com.example.a", std::nullopt, 7, ActivationPolicy::accessory, false}));
}

TEST(Workspace, ThisProcessIsAnApplicationInTheList) {
  Workspace plain;
  // A default workspace reports the real process and lists it as the only running application.
  EXPECT_EQ(plain.currentApplication().processIdentifier, getpid());
  EXPECT_EQ(plain.runningApplications(), std::vector<RunningApplication>{plain.currentApplication()});

  Workspace::Options options;
  options.currentApplication = {"net.pommelfield.pommelbox", "Pommelbox", 4242, ActivationPolicy::accessory};
  Workspace workspace(options);
  const RunningApplication self = workspace.currentApplication();
  EXPECT_EQ(self, (RunningApplication{"net.pommelfield.pommelbox", "Pommelbox", 4242, ActivationPolicy::accessory}));
  EXPECT_EQ(workspace.runningApplication(4242), self);
  EXPECT_EQ(workspace.runningApplications("net.pommelfield.pommelbox"), std::vector<RunningApplication>{self});
}

TEST(Workspace, ActivationsAreRecordedAndMoveTheFront) {
  Workspace::Options options;
  options.currentApplication = {"net.pommelfield.pommelbox", "Pommelbox", 4242};
  Workspace workspace(options);
  ActivationLog log(workspace);
  auto& session = controlOf(workspace);
  const auto editor = *session.setFrontmostApplication(RunningApplication{"com.example.editor", "Editor"});
  const RunningApplication self = workspace.currentApplication();

  // Activating the app already in front still succeeds and is recorded, but only changes of front
  // are announced: the log shows editor, self, editor.
  EXPECT_TRUE(self.activate({.ignoringOtherApps = true}));
  EXPECT_EQ(workspace.frontmostApplication(), self);
  EXPECT_TRUE(self.activate({.ignoringOtherApps = true}));  // already in front: recorded, not announced
  EXPECT_TRUE(editor.activate());
  EXPECT_EQ(workspace.frontmostApplication(), editor);

  // Quitting editor clears the front, and its description can no longer activate anything.
  session.quit(editor.processIdentifier);
  EXPECT_EQ(workspace.frontmostApplication(), std::nullopt) << "an application that ended leaves the front";
  EXPECT_FALSE(editor.activate());
  EXPECT_FALSE((RunningApplication{"com.example.editor", "Editor", self.processIdentifier}.activate()))
      << "a description that no workspace gave reaches nobody";

  // Each successful activation is recorded with its process id and options, the repeated one
  // included; refused ones are not.
  EXPECT_EQ(session.activations(), (std::vector<Activation>{{4242, {.ignoringOtherApps = true}},
                                                            {4242, {.ignoringOtherApps = true}},
                                                            {editor.processIdentifier, {}}}));
  EXPECT_EQ(log.apps, (std::vector<std::optional<RunningApplication>>{editor, self, editor}));
}

TEST(Workspace, RunningApplicationsByProcessIdKeepPolicyAndTermination) {
  Workspace workspace;
  auto& session = controlOf(workspace);
  // launch gives a fresh id when 0 is passed and keeps an explicit one such as 321.
  const auto finder = session.launch({"com.apple.finder", "Finder"});
  const auto helper = session.launch({"com.example.helper", "Helper", 0, ActivationPolicy::accessory});
  const auto daemon = session.launch({"com.example.daemon", std::nullopt, 0, ActivationPolicy::prohibited});
  const auto fixed = session.launch({"com.example.fixed", "Fixed", 321});
  EXPECT_EQ(fixed.processIdentifier, 321);

  struct Case {
    const char* name;
    std::int32_t pid;
    std::optional<ActivationPolicy> policy;  // none: not found
    bool terminated;
  };
  // quit keeps the application known but marked terminated; remove forgets it, so its id finds
  // nothing.
  session.quit(helper.processIdentifier);
  session.remove(daemon.processIdentifier);
  const Case cases[] = {
      {"running, regular", finder.processIdentifier, ActivationPolicy::regular, false},
      {"ended, still known", helper.processIdentifier, ActivationPolicy::accessory, true},
      {"vanished", daemon.processIdentifier, std::nullopt, false},
      {"given id", 321, ActivationPolicy::regular, false},
      {"never seen", 12345678, std::nullopt, false},
      {"zero", 0, std::nullopt, false},
      {"negative", -1, std::nullopt, false},
  };
  for (const Case& c : cases) {
    const auto app = workspace.runningApplication(c.pid);
    ASSERT_EQ(app.has_value(), c.policy.has_value()) << c.name;
    if (!app) continue;
    EXPECT_EQ(app->activationPolicy, *c.policy) << c.name;
    EXPECT_EQ(app->isTerminated, c.terminated) << c.name;
  }
  // The current application comes first, then the running launches in order; the ended helper and
  // the removed daemon are left out, which gives 3.
  const std::vector<RunningApplication> running = workspace.runningApplications();
  ASSERT_EQ(running.size(), 3u);
  EXPECT_EQ(running[1], finder);
  EXPECT_EQ(running[2], fixed);
  EXPECT_EQ(workspace.runningApplications("com.apple.finder"), std::vector<RunningApplication>{finder});
  // Lookup by bundle identifier is case-sensitive.
  EXPECT_TRUE(workspace.runningApplications("COM.APPLE.FINDER").empty());
  EXPECT_TRUE(workspace.runningApplications("com.example.helper").empty()) << "ended applications are not listed";
}

TEST(Workspace, TerminationRequestsReachOnlyRunningApplications) {
  Workspace workspace;
  auto& session = controlOf(workspace);
  const auto editor = session.launch({"com.example.editor", "Editor"});
  const auto viewer = session.launch({"com.example.viewer", "Viewer"});
  // Each request on a running application succeeds and is recorded, the repeat included; an ended
  // application and a description that no workspace gave are refused and left out.
  EXPECT_TRUE(editor.terminate());
  EXPECT_TRUE(workspace.runningApplication(editor.processIdentifier)->terminate())
      << "asking is not quitting: the application decides";
  session.quit(viewer.processIdentifier);
  EXPECT_FALSE(viewer.terminate());
  EXPECT_FALSE((RunningApplication{"com.example.editor", "Editor", editor.processIdentifier}.terminate()));
  EXPECT_EQ(session.terminationRequests(),
            (std::vector<std::int32_t>{editor.processIdentifier, editor.processIdentifier}));
}

TEST(Workspace, RevealsAndReduceMotionAreThePlayedSessions) {
  Workspace workspace;
  auto& session = controlOf(workspace);
  int changes = 0;
  auto token = workspace.notificationCenter().addObserver(Workspace::accessibilityDisplayOptionsDidChangeNotification,
                                                          nullptr, [&](const Notification&) { ++changes; });
  EXPECT_FALSE(workspace.accessibilityDisplayShouldReduceMotion());
  // Setting the value it already has posts nothing, so true, true, false gives two notices.
  session.setReduceMotion(true);
  session.setReduceMotion(true);
  EXPECT_TRUE(workspace.accessibilityDisplayShouldReduceMotion());
  session.setReduceMotion(false);
  EXPECT_EQ(changes, 2);

  workspace.activateFileViewerSelecting({"/tmp/report.txt"});
  workspace.activateFileViewerSelecting({"/a", "/b c"});
  // Each reveal is recorded as its own list of paths, in call order.
  EXPECT_EQ(session.revealed(), (std::vector<std::vector<std::string>>{{"/tmp/report.txt"}, {"/a", "/b c"}}));
}

// Sets an environment variable (or removes it) for the scope.
class ScopedVariable {
 public:
  // Only the name pointer is kept, so the name must outlive the object, as string literals do. The
  // destructor restores the earlier value, or unsets the variable if there was none.
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) previous_ = old;
    value != nullptr ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedVariable() { previous_ ? setenv(name_, previous_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

TEST(Workspace, OnlyTheAppsOwnWorkspaceHandsWebAndMailURLsToTheDesktop) {
  testing_support::TempDir dir;
  const std::string opener = dir.file("opener");
  const std::string log = dir.file("opened.log");
  // The opener appends its argument count and first argument on each run, so "1|url" means exactly
  // one argument, the URL itself.
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << log << "'\n";
  ASSERT_EQ(chmod(opener.c_str(), 0700), 0);

  struct Case {
    const char* name;
    bool live;
    const char* display;
    const char* wayland;
    std::string url;
    bool handed;
  };
  // Only well-formed https and mailto URLs are handed over, whatever the case of the scheme, and
  // only with a non-empty DISPLAY or WAYLAND_DISPLAY on a workspace built with opensURLsOnDesktop.
  // Every case is recorded either way.
  const Case cases[] = {
      {"not a URL (a space)", true, ":0", nullptr, "https://example.com/a?b=c d", false},
      {"web page, encoded", true, ":0", nullptr, "https://example.com/a?b=c%20d&e=$(f)", true},
      {"mail on wayland", true, nullptr, "wayland-0", "mailto:help@example.com?subject=Hi", true},
      {"upper-case scheme", true, ":0", nullptr, "HTTPS://example.com/", true},
      {"plain http", true, ":0", nullptr, "http://example.com/", false},
      {"settings pane", true, ":0", nullptr, "x-apple.systempreferences:com.apple.Keyboard-Settings.extension", false},
      {"file", true, ":0", nullptr, "file:///etc/passwd", false},
      {"option-looking text", true, ":0", nullptr, "--help", false},
      {"no display", true, nullptr, nullptr, "https://example.com/", false},
      {"empty display", true, "", nullptr, "https://example.com/", false},
      {"a test's workspace", false, ":0", nullptr, "https://example.com/", false},
  };
  for (const Case& c : cases) {
    std::remove(log.c_str());
    ScopedVariable display("DISPLAY", c.display);
    ScopedVariable wayland("WAYLAND_DISPLAY", c.wayland);
    std::vector<std::string> recorded;
    {
      Workspace workspace({.opensURLsOnDesktop = c.live, .desktopOpener = opener});
      workspace.open(c.url);
      recorded = controlOf(workspace).openedURLs();
      // The log is read only after finishDesktopJobs returns and the workspace is gone.
      controlOf(workspace).finishDesktopJobs();
    }
    EXPECT_EQ(recorded, std::vector<std::string>{c.url}) << c.name;
    std::ifstream in(log);
    const std::string handed{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(handed, c.handed ? "1|" + c.url + "\n" : "") << c.name;
  }
}

TEST(Workspace, FilesOpenAsFileURLsThatNoNameCanTurnIntoAnOption) {
  const struct {
    const char* path;
    std::optional<std::string> url;
  } cases[] = {
      {"/home/u/report.txt", "file:///home/u/report.txt"},
      {"/tmp/-rf", "file:///tmp/-rf"},  // the URL starts with "file:", never "-"
      {"/a b/c,d;e&f$(g)'h\"", "file:///a%20b/c%2Cd%3Be%26f%24%28g%29%27h%22"},
      {"/문서/메모.txt", "file:///%EB%AC%B8%EC%84%9C/%EB%A9%94%EB%AA%A8.txt"},
      {"/new\nline", "file:///new%0Aline"},
      {"relative/path", std::nullopt},
      {"", std::nullopt},
  };
  // Paths are percent-encoded into file URLs. A relative or empty path yields none, and so does a
  // path with an embedded NUL.
  for (const auto& c : cases) EXPECT_EQ(Workspace::fileURL(c.path), c.url) << c.path;
  EXPECT_EQ(Workspace::fileURL(std::string_view("/a\0b", 4)), std::nullopt);
}

TEST(Workspace, TheAppsOwnWorkspaceOpensAndRevealsFilesOnTheDesktop) {
  testing_support::TempDir dir;
  const std::string log = dir.file("calls.log");
  // The opener and the bus each note their arguments; the bus fails when
  // told to, as on a desktop without a file manager that answers.
  const auto script = [&](const std::string& name, const std::string& body) {
    const std::string path = dir.file(name);
    std::ofstream(path) << "#!/bin/sh\n" << body;
    EXPECT_EQ(chmod(path.c_str(), 0700), 0);
    return path;
  };
  const std::string opener = script("opener", "printf 'open %s|%s\\n' \"$#\" \"$1\" >> '" + log + "'\n");
  // The bus script logs its seventh and eighth arguments and fails whenever the busDown file
  // exists.
  const std::string bus = script("bus", "printf 'bus %s|%s\\n' \"$7\" \"$8\" >> '" + log + "'\n[ -e '" +
                                            dir.file("busDown") + "' ] && exit 1\nexit 0\n");
  ScopedVariable display("DISPLAY", ":0");
  const auto run = [&](const std::function<void(Workspace&)>& use) {
    std::remove(log.c_str());
    {
      Workspace workspace({.opensURLsOnDesktop = true, .desktopOpener = opener, .sessionBusSender = bus});
      use(workspace);
      controlOf(workspace).finishDesktopJobs();
    }
    std::ifstream in(log);
    return std::string{std::istreambuf_iterator<char>(in), {}};
  };

  // The opener gets one argument, the encoded file URL, so a name starting with "-" never leads an
  // argument. A relative path opens nothing.
  EXPECT_EQ(run([](Workspace& w) { w.openFile("/tmp/-x y"); }), "open 1|file:///tmp/-x%20y\n");
  EXPECT_EQ(run([](Workspace& w) { w.openFile("not/absolute"); }), "");
  // A reveal sends all its URLs in one comma-joined array argument; a comma inside a name is
  // encoded as %2C, so it cannot split the list.
  EXPECT_EQ(run([](Workspace& w) {
              w.activateFileViewerSelecting({"/tmp/a,b", "/tmp/c"});
            }),
            "bus array:string:file:///tmp/a%2Cb,file:///tmp/c|string:\n");
  // Once the bus fails, the opener opens the folder that holds the revealed file.
  std::ofstream(dir.file("busDown")) << "";
  EXPECT_EQ(run([](Workspace& w) { w.activateFileViewerSelecting({"/tmp/dir/a"}); }),
            "bus array:string:file:///tmp/dir/a|string:\nopen 1|file:///tmp/dir\n")
      << "without a file manager the folder opens";
}

// Going away (the app's quit) used to wait for every queued reveal, each
// given 10 s: a slow file manager held the quit up for as long.
TEST(Workspace, GoingAwayDropsDesktopJobsNotStartedAndLeavesTheRunningOneToItself) {
  testing_support::TempDir dir;
  const std::string starts = dir.file("starts");
  // Bus and opener alike note their process id and take their time.
  const std::string slow = dir.file("slow");
  // The script logs its process id and then execs sleep, so the logged id stays the sleeping
  // process.
  std::ofstream(slow) << "#!/bin/sh\necho $$ >> '" << starts << "'\nexec sleep 60\n";
  ASSERT_EQ(chmod(slow.c_str(), 0700), 0);
  const auto started = [&] {
    std::vector<pid_t> pids;
    std::ifstream in(starts);
    for (pid_t pid = 0; in >> pid;) pids.push_back(pid);
    return pids;
  };
  ScopedVariable display("DISPLAY", ":0");
  std::optional<Workspace> workspace(
      std::in_place, Workspace::Options{.opensURLsOnDesktop = true, .desktopOpener = slow, .sessionBusSender = slow});
  // Three jobs are queued. The wait allows up to 30 s for the first to start, and exactly one has
  // started by then.
  workspace->activateFileViewerSelecting({"/tmp/a"});
  workspace->openFile("/tmp/b");
  workspace->activateFileViewerSelecting({"/tmp/c"});
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (started().empty() && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(started().size(), 1u);

  // Destroying the workspace drops the two jobs that had not started, and does not wait for or end
  // the one that is running.
  workspace.reset();
  const std::vector<pid_t> pids = started();
  ASSERT_EQ(pids.size(), 1u) << "the jobs not yet started are dropped";
  EXPECT_EQ(::kill(pids[0], 0), 0) << "the running one is left running";
  ::kill(-pids[0], SIGKILL);
}

TEST(Workspace, IconsFollowTheKindOfItem) {
  testing_support::TempDir dir;
  // A directory named like an image gets the folder icon, so the kind of item is checked before
  // its extension. Extensions match regardless of case, and a missing file gets the plain document
  // icon.
  std::filesystem::create_directories(dir.file("Tools.app"));
  std::filesystem::create_directories(dir.file("folder.png"));
  for (const char* name : {"shot.PNG", "notes.md", "archive.zip"}) std::ofstream(dir.file(name)) << "x";
  Workspace workspace;
  const struct {
    std::string path;
    const char* symbol;
  } cases[] = {
      {dir.file("Tools.app"), "app"},     {dir.file("folder.png"), "folder"}, {dir.file("shot.PNG"), "photo"},
      {dir.file("notes.md"), "doc.text"}, {dir.file("archive.zip"), "doc"},   {dir.file("gone.txt"), "doc"},
  };
  for (const auto& c : cases) EXPECT_EQ(workspace.icon(c.path).name, c.symbol) << c.path;
}

TEST(Workspace, AnOpenerThatCannotStartIsNoFailureOfOpen) {
  ScopedVariable display("DISPLAY", ":0");
  Workspace workspace({.opensURLsOnDesktop = true, .desktopOpener = "/nonexistent/opener"});
  // An opener that cannot start leaves open() quiet, and the URL is still recorded.
  workspace.open("https://example.com/");
  EXPECT_EQ(controlOf(workspace).openedURLs(), std::vector<std::string>{"https://example.com/"});
}

// The terminal of the Finder's "open terminal": found by its bundle
// identifier, and started in the folder with no argument, so that nothing of
// the folder's name is ever read as an option or a command.
TEST(Workspace, AnApplicationOpensAFolderAsItsWorkingDirectoryAndNothingElse) {
  testing_support::TempDir dir;
  const std::string bin = dir.file("bin");
  ASSERT_EQ(mkdir(bin.c_str(), 0700), 0);
  const std::string terminal = bin + "/x-terminal-emulator";
  const std::string log = dir.file("started.log");
  std::ofstream(terminal) << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$PWD\" > '" << log << "'\n";
  ASSERT_EQ(chmod(terminal.c_str(), 0700), 0);
  // A folder name made of quotes, a semicolon, a command substitution and a newline; the checks
  // below confirm no part of it ran as a command.
  const std::string folder = dir.file("a\"; touch pwned #$(id)\nb");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);

  {
    Workspace simulated;
    // A simulated workspace knows no application until installApplication adds one, and an empty
    // path removes it again.
    EXPECT_EQ(simulated.applicationPath("com.apple.Terminal"), std::nullopt) << "a test's session has none";
    controlOf(simulated).installApplication("com.apple.Terminal", terminal);
    EXPECT_EQ(simulated.applicationPath("com.apple.Terminal"), terminal);
    // In a simulated workspace openFolder is only recorded, so nothing starts and no log appears.
    simulated.openFolder(folder, terminal);
    EXPECT_EQ(controlOf(simulated).openedFolders(),
              (std::vector<Workspace::Control::OpenedFolder>{{folder, terminal}}));
    controlOf(simulated).installApplication("com.apple.Terminal", "");
    EXPECT_EQ(simulated.applicationPath("com.apple.Terminal"), std::nullopt);
  }
  EXPECT_FALSE(std::ifstream(log).good()) << "only recorded";

  // With PATH holding only the temporary bin folder, the live lookup finds the script as the
  // desktop's terminal and finds nothing for another identifier.
  ScopedVariable path("PATH", bin.c_str());
  Workspace live({.launchesApplications = true});
  ASSERT_EQ(live.applicationPath("com.apple.Terminal"), terminal) << "the desktop's terminal";
  EXPECT_EQ(live.applicationPath("com.apple.TextEdit"), std::nullopt);
  live.openFolder(folder, terminal);
  std::string started;
  for (int i = 0; i < 2000 && started.empty(); ++i) {
    std::ifstream in(log);
    started.assign(std::istreambuf_iterator<char>(in), {});
    if (started.empty()) usleep(5000);
  }
  // "0|folder": the application got no arguments and started with the folder as its working
  // directory.
  EXPECT_EQ(started, "0|" + folder);
  EXPECT_FALSE(std::ifstream(dir.file("pwned")).good());
  EXPECT_FALSE(std::ifstream(folder + "/pwned").good());
  // A failed start is logged once under this category rather than thrown.
  testing_support::CapturedLog errors("Workspace");
  live.openFolder(folder, dir.file("no-such-terminal"));
  EXPECT_EQ(errors.count("cannot open a folder with an application"), 1u) << "logged, nothing thrown";
}

TEST(Workspace, AppURLsGoToTheAppsSocketAndComeForwardOnlyWhenAsked) {
  testing_support::TempDir dir;
  ManualClock clock;
  RunLoop loop{clock};
  std::vector<std::string> urls;
  int activations = 0;
  // This test program plays the Finder extension's host.
  URLReceiver app({.socketPath = appSocketPath(appBundleIdentifier, dir.path()),
                   .trustedSender = bundle::executablePath().value_or(""),
                   .loop = &loop,
                   .onURL = [&](const std::string& url) { urls.push_back(url); },
                   .onActivate = [&] { ++activations; }});
  ASSERT_TRUE(app.isListening()) << app.failureReason();

  // The scheme prefix plus maximumURLSize characters exceeds the socket's bound, so this URL is
  // recorded but never sent.
  const std::string tooLong = "pommelbox://copypath?path=/" + std::string(URLReceiver::maximumURLSize, 'a');
  std::vector<Workspace::Control::Opening> recorded;
  {
    // The socket path is found under lockFolder, the folder the receiver above listens in.
    Workspace workspace({.lockFolder = dir.path()});
    workspace.open("pommelbox://copypath?path=/a", {.activates = false});
    // The scheme matches regardless of case, and a default configuration asks for activation.
    workspace.open("POMMELBOX://terminal?path=/b", {});
    workspace.open(tooLong, {.activates = false});
    workspace.open("https://example.com/", {.activates = false});
    workspace.open("pommelbox://not a URL", {.activates = false});
    recorded = controlOf(workspace).openings();
  }  // waits for the app to take them
  // runPending delivers what the receiver queued on the loop.
  loop.runPending();
  EXPECT_EQ(urls, (std::vector<std::string>{"pommelbox://copypath?path=/a", "POMMELBOX://terminal?path=/b"}))
      << "one over the socket's bound is not sent; other schemes and non-URLs are not the app's";
  EXPECT_EQ(activations, 1) << "only the URL opened with activation brings the app forward";
  ASSERT_EQ(recorded.size(), 5u);
  EXPECT_EQ(recorded[0], (Workspace::Control::Opening{"pommelbox://copypath?path=/a", {.activates = false}}));
  EXPECT_EQ(recorded[1].configuration, OpenConfiguration{});
  EXPECT_TRUE(recorded[1].configuration.activates);
}

TEST(Workspace, AppURLsAreHandedOverWithoutWaitingForTheApp) {
  testing_support::TempDir dir;
  const std::string socketPath = appSocketPath(appBundleIdentifier, dir.path());
  // A listener that answers only when this test says so.
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copying at most one byte less than the field leaves the zero-filled last byte as the
  // terminator.
  socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  // Waits up to 30 s for one connection, accepts it and reads up to 64 bytes once; the peer is -1
  // on timeout. Each request arrives on a connection of its own.
  const auto nextFrame = [&]() -> std::pair<int, std::string> {
    pollfd p{listener, POLLIN, 0};
    if (poll(&p, 1, 30000) != 1) return {-1, ""};
    const int peer = accept(listener, nullptr, nullptr);
    std::string bytes(64, '\0');
    const ssize_t n = recv(peer, bytes.data(), bytes.size(), 0);
    bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return {peer, bytes};
  };

  Workspace workspace({.lockFolder = dir.path()});
  workspace.open("pommelbox://terminal?path=/a", {});
  // open() has returned; the app answers only now, and the URL it took
  // still brings it forward.
  auto [peer, bytes] = nextFrame();
  ASSERT_GE(peer, 0);
  // A URL frame starts with "U" and carries the URL text.
  EXPECT_EQ(bytes.substr(0, 1), "U");
  EXPECT_NE(bytes.find("pommelbox://terminal?path=/a"), std::string::npos);
  // Only after this one-byte answer does the activation request follow, on a new connection whose
  // frame starts with "A".
  ASSERT_EQ(send(peer, "k", 1, MSG_NOSIGNAL), 1);
  auto [second, activation] = nextFrame();
  ASSERT_GE(second, 0) << "the activation request follows the answer";
  EXPECT_EQ(activation.substr(0, 1), "A");
  ASSERT_EQ(send(second, "k", 1, MSG_NOSIGNAL), 1);
  close(peer);
  close(second);
  close(listener);
}

TEST(Workspace, ATestsWorkspaceOnlyRecordsAppURLs) {
  testing_support::TempDir dir;
  const std::string& runtime = dir.path();
  // Points the runtime folder at the temporary one, so that the receiver's default socket path, in
  // the subfolder made next, lies inside it.
  testing_support::ScopedEnvironment here{"XDG_RUNTIME_DIR", runtime.c_str()};
  ASSERT_EQ(mkdir(dir.file("pommelbox").c_str(), 0700), 0);
  ManualClock clock;
  RunLoop loop{clock};
  int taken = 0;
  URLReceiver app({.socketPath = appSocketPath(appBundleIdentifier),
                   .trustedSender = bundle::executablePath().value_or(""),
                   .loop = &loop,
                   .onURL = [&](const std::string&) { ++taken; }});
  ASSERT_TRUE(app.isListening()) << app.failureReason();
  {
    // A default Workspace records the URL and sends nothing, even with a receiver listening at the
    // default path.
    Workspace workspace;
    workspace.open("pommelbox://copypath?path=/a", {.activates = false});
    EXPECT_EQ(controlOf(workspace).openedURLs(), std::vector<std::string>{"pommelbox://copypath?path=/a"});
  }
  loop.runPending();
  EXPECT_EQ(taken, 0) << "the user's running app hears nothing from a test";
}

}  // namespace
}  // namespace platform
