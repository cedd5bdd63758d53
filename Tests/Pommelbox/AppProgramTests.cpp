// The Pommelbox program as a real process, run from a copy of the bundle the
// build assembled, with a home and a runtime folder of its own: it stays up
// without a screen, prints its status menu on SIGUSR1, lets a second launch
// bring it forward, takes URLs only from the Finder extension's host and
// ends with status 0 on SIGTERM. Its update check is off unless a test
// serves a feed on this machine: nothing here leaves the machine.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/AppKit/AppSocket.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/PrivateFolder.h"
#include "Platform/Foundation/Process.h"
#include "Platform/Foundation/Url.h"
#include "Pommelbox/StatusMenus.h"
#include "Support/AppSocketClient.h"
#include "Support/ChildProgram.h"
#include "Support/PeakMemory.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"

namespace pommelbox::app_program_tests {
namespace {

namespace fs = std::filesystem;
using testing_support::AppSocketClient;
using testing_support::ChildProgram;
using testing_support::signalsAre;
using testing_support::SignalState;

std::size_t count(const std::vector<std::string>& lines, const std::string& text) {
  return static_cast<std::size_t>(std::count_if(
      lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

// Whether the render tool's folder ("pommelbox-render-" and six characters)
// is in `temporary`: the tool makes it once it has taken its signals. Its
// own sign, not any file there: a sanitizer may write one first.
bool holdsToolFolder(const std::string& temporary) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(temporary, error)) {
    if (entry.path().filename().string().starts_with("pommelbox-render-")) return true;
  }
  return false;
}

// Polls, bounded and generous, until `done` holds.
bool eventually(const std::function<bool()>& done) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(ChildProgram::patience);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// An update feed served on this machine: answers every request with `body`
// and keeps the head of each.
class LocalFeed {
 public:
  explicit LocalFeed(std::string body) : body_(std::move(body)), listener_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0 || listen(listener_, 4) != 0) {
      ADD_FAILURE() << "cannot serve a local feed";
    }
    port_ = ntohs(address.sin_port);
    server_ = std::thread([this] { serve(); });
  }
  ~LocalFeed() {
    stop_ = true;
    server_.join();
    close(listener_);
  }

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/latest.json"; }
  std::vector<std::string> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void serve() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (poll(&p, 1, 50) != 1) continue;
      const int client = accept(listener_, nullptr, nullptr);
      if (client < 0) continue;
      std::string head;
      char chunk[1024];
      while (head.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = recv(client, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        head.append(chunk, static_cast<std::size_t>(n));
      }
      const std::string response =
          "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body_.size()) +
          "\r\nConnection: close\r\n\r\n" + body_;
      [[maybe_unused]] const ssize_t sent = send(client, response.data(), response.size(), MSG_NOSIGNAL);
      close(client);
      std::lock_guard lock(mutex_);
      requests_.push_back(head);
    }
  }

  std::string body_;
  int listener_;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread server_;
};

class AppProgram : public ::testing::Test {
 protected:
  AppProgram() {
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    fs::copy(POMMELBOX_APP_BUNDLE, bundle, fs::copy_options::recursive);
    fs::copy_file(POMMELBOX_TEST_URL_SENDER, host, fs::copy_options::overwrite_existing);
  }

  // `environment` adds to (or replaces) the app's usual entries; the
  // signals `ignored` start ignored, the others at their default action.
  std::unique_ptr<ChildProgram> start(const std::vector<std::string>& arguments = {},
                                      ChildProgram::Errors errors = ChildProgram::Errors::withOutput,
                                      const std::string& updateFeed = "off",
                                      const std::vector<std::string>& environment = {},
                                      const std::vector<int>& ignored = {}) {
    std::vector<std::string> entries{"HOME=" + home.path(), "XDG_RUNTIME_DIR=" + runtime,
                                     "LANGUAGE=en",         "LANG=en_US.UTF-8",
                                     "POMMELBOX_LOG=debug", "POMMELBOX_UPDATE_FEED=" + updateFeed};
    for (const std::string& entry : environment) {
      const std::string name = entry.substr(0, entry.find('=') + 1);
      std::erase_if(entries, [&name](const std::string& usual) { return usual.starts_with(name); });
      entries.push_back(entry);
    }
    return std::make_unique<ChildProgram>(program, arguments, entries, errors, ignored);
  }
  // Sends a URL from `sender`, as the Finder extension does; its exit
  // status: 0 when the app took the URL.
  int send(const std::string& sender, const std::string& url) {
    return platform::Process::run({.program = sender, .arguments = {socket, url}, .timeout = ChildProgram::patience})
        .exitCode;
  }
  // The notification sockets of process `pid`.
  std::vector<std::string> notificationSockets(pid_t pid) const {
    std::vector<std::string> found;
    for (const auto& item : fs::directory_iterator(fs::path(socket).parent_path())) {
      const std::string name = item.path().filename().string();
      if (name.rfind(std::to_string(pid) + "-", 0) == 0 && item.path().extension() == ".sock") found.push_back(name);
    }
    return found;
  }

  testing_support::TempDir home;
  testing_support::TempDir dir;
  std::string runtime = dir.file("runtime");
  std::string bundle = dir.file("Pommelbox.app");
  std::string program = bundle + "/Contents/MacOS/Pommelbox";
  std::string host = bundle + "/Contents/MacOS/PommelboxFinder";
  testing_support::ScopedEnvironment runtimeHere{"XDG_RUNTIME_DIR", runtime.c_str()};
  std::string socket = platform::appSocketPath(platform::appBundleIdentifier);
};

TEST_F(AppProgram, StaysUpPrintsItsMenuOnSIGUSR1AndEndsWithZeroOnSIGTERM) {
  auto app = start();
  ASSERT_TRUE(app->waitForText("launched, version 1.0.0"));
  app->signal(SIGUSR1);
  ASSERT_TRUE(app->waitForLine("    Quit Pommelbox"));
  // The app carries its input method, not yet installed in this home.
  const std::vector<std::string>& menu = status_menus::englishMenu;
  const auto& lines = app->lines();
  const auto first = std::find(lines.begin(), lines.end(), menu[0]);
  ASSERT_NE(first, lines.end());
  ASSERT_GE(static_cast<std::size_t>(lines.end() - first), menu.size());
  EXPECT_EQ(std::vector<std::string>(first, first + static_cast<std::ptrdiff_t>(menu.size())), menu);
  EXPECT_EQ(count(lines, "[ ] Desktop Cat"), 1u);

  app->signal(SIGUSR1);
  EXPECT_TRUE(app->waitFor([&](const std::string&) { return count(app->lines(), "    Quit Pommelbox") == 2; },
                           ChildProgram::patience))
      << "printed again at the next signal";

  app->signal(SIGTERM);
  EXPECT_EQ(app->waitForExit(), 0);
}

// The network library and the two dozen it pulls in (TLS, Kerberos, LDAP,
// SSH) used to be loaded and set up at every launch, a large part of the
// time before main, though most launches send nothing: the first request
// loads them.
TEST_F(AppProgram, StartsWithoutTheNetworkLibraries) {
  auto app = start();
  ASSERT_TRUE(app->waitForText("launched"));
  app->signal(SIGUSR1);
  ASSERT_TRUE(app->waitForLine("    Quit Pommelbox"));
  std::ifstream maps("/proc/" + std::to_string(app->pid()) + "/maps");
  const std::string mapped{std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>()};
  ASSERT_NE(mapped.find("/libc.so"), std::string::npos) << "the process's mappings are readable";
  for (const char* library : {"/libcurl", "/libssl", "/libcrypto", "/libgnutls", "/libgssapi_krb5", "/libldap"}) {
    EXPECT_EQ(mapped.find(library), std::string::npos) << library;
  }
  app->signal(SIGTERM);
  EXPECT_EQ(app->waitForExit(), 0);
}

TEST_F(AppProgram, ASecondLaunchBringsTheFirstForwardAndQuitsHavingBuiltNothing) {
  auto first = start();
  ASSERT_TRUE(first->waitForText("launched"));
  auto second = start();
  EXPECT_EQ(second->waitForExit(), 0);
  EXPECT_EQ(count(second->lines(), "another copy of the app is running"), 1u);
  EXPECT_EQ(count(second->lines(), "launched"), 0u) << "it builds nothing";

  // The first runs on as before.
  first->signal(SIGUSR1);
  EXPECT_TRUE(first->waitForLine("    Quit Pommelbox"));
  first->signal(SIGTERM);
  EXPECT_EQ(first->waitForExit(), 0);
}

TEST_F(AppProgram, TakesURLsFromTheFinderExtensionsHostOnly) {
  auto app = start();
  ASSERT_TRUE(app->waitForText("launched"));

  // The tool features carry the request out: the file appears in the folder.
  const std::string folder = dir.file("Desktop");
  fs::create_directories(folder);
  EXPECT_EQ(send(host, "pommelbox://newfile?dir=" + platform::percentEncoded(folder, platform::UrlPart::queryItem) +
                           "&kind=txt"),
            0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(ChildProgram::patience);
  while (!fs::exists(folder + "/untitled.txt") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(fs::exists(folder + "/untitled.txt"));

  EXPECT_EQ(send(POMMELBOX_TEST_URL_SENDER, "pommelbox://copypath?path=%2Ftmp"), 1) << "the same sender elsewhere";
  EXPECT_TRUE(app->waitForText("not the Finder extension"));

  app->signal(SIGTERM);
  EXPECT_EQ(app->waitForExit(), 0);
}

// Quitting used to wait for every file the app had been asked to show in the
// file manager, one after the other, each given 10 s: five new files and a
// file manager that took its time held SIGTERM up for 10 s and more.
TEST_F(AppProgram, QuitWaitsForNoFileManager) {
  // The session bus and the desktop's opener, in the app's PATH: each notes
  // its process id and never ends by itself, so that the app's quit can only
  // come from not waiting for them.
  const std::string desktop = dir.file("desktop");
  const std::string starts = dir.file("starts");
  fs::create_directories(desktop);
  for (const char* name : {"dbus-send", "xdg-open"}) {
    const std::string path = desktop + "/" + name;
    std::ofstream(path) << "#!/bin/sh\necho $$ >> '" << starts << "'\nexec sleep 3600\n";
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace);
  }
  const auto started = [&] {
    std::vector<pid_t> pids;
    std::ifstream in(starts);
    for (pid_t pid = 0; in >> pid;) pids.push_back(pid);
    return pids;
  };
  const char* path = std::getenv("PATH");
  auto app = start({}, ChildProgram::Errors::withOutput, "off",
                   {"DISPLAY=:0", "PATH=" + desktop + ":" + (path != nullptr ? path : "/usr/bin:/bin")});
  ASSERT_TRUE(app->waitForText("launched"));

  const std::string folder = dir.file("Desktop");
  fs::create_directories(folder);
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(send(host, "pommelbox://newfile?dir=" + platform::percentEncoded(folder, platform::UrlPart::queryItem) +
                             "&kind=txt"),
              0);
  }
  ASSERT_TRUE(eventually([&] {
    return std::distance(fs::directory_iterator(folder), fs::directory_iterator()) == 5 && !started().empty();
  })) << "five files made, the first shown";

  // A program is given 10 s before it is stopped and the next one starts:
  // on a quiet machine one has started when the app quits, on a loaded one
  // maybe another while the signal is on its way. Waiting for the shows
  // would start at least one for each of the four still queued.
  const std::size_t startedBeforeQuit = started().size();
  app->signal(SIGTERM);
  EXPECT_EQ(app->waitForExit(), 0);
  const std::vector<pid_t> pids = started();
  ASSERT_LE(pids.size(), startedBeforeQuit + 1) << "the shows not yet started are dropped";
  EXPECT_EQ(kill(pids.back(), 0), 0) << "the one running is left to end on its own";
  for (const pid_t pid : pids) kill(pid, SIGKILL);
}

// The tool reads and writes none of the user's files: given a home and a
// temporary folder of their own, it leaves both empty.
TEST_F(AppProgram, TheRenderToolRunsBesideARunningAppAndRefusesAFileForItsFolder) {
  std::ofstream(dir.file("plain")) << "x";
  auto refused = start({"--render-ui", dir.file("plain")});
  EXPECT_EQ(refused->waitForExit(), 1);
  EXPECT_EQ(count(refused->lines(), "출력 폴더를 만들 수 없습니다: "), 1u);
  EXPECT_EQ(count(refused->lines(), "wrote "), 0u);

  auto first = start();
  ASSERT_TRUE(first->waitForText("launched"));
  const std::size_t before = count(first->lines(), "activat");
  testing_support::TempDir toolHome;
  testing_support::TempDir toolTemporary;
  auto tool = start({"--render-ui", dir.file("render")}, ChildProgram::Errors::withOutput, "off",
                    {"HOME=" + toolHome.path(), "TMPDIR=" + toolTemporary.path()});
  // Forty shots in two languages: seconds in a release build, half a minute
  // and more in the sanitizer build on a busy machine.
  EXPECT_EQ(tool->waitForExit(300.0), 0);
  EXPECT_TRUE(fs::is_empty(toolHome.path()));
  EXPECT_TRUE(fs::is_empty(toolTemporary.path()));
  EXPECT_EQ(count(tool->lines(), "wrote "), 40u);
  EXPECT_EQ(count(tool->lines(), "another copy of the app is running"), 0u);
  EXPECT_EQ(count(tool->lines(), "done: 40 written, 0 failed, "), 1u);
  EXPECT_TRUE(fs::exists(dir.file("render/add-rule-dark.png")));
  EXPECT_EQ(count(first->lines(), "activat"), before) << "the running app is not asked to come forward";
  first->signal(SIGTERM);
  EXPECT_EQ(first->waitForExit(), 0);
}

// Under a fresh home and runtime folder the tool leaves both as they were:
// its previews' machines keep everything in the tool's own folder, in a
// temporary folder whose long path still leaves room for the sockets there.
// Without its text tables it says so, as the app does, and draws every shot
// all the same; what its previews' machines refuse on purpose it does not
// log. The user's settings file that does not decode is named once, not
// once for each of the machines that start from it, and stays as it is.
TEST_F(AppProgram, TheRenderToolLeavesAFreshHomeAndRuntimeFolderAloneAndSaysWhatIsWrong) {
  const testing_support::TempDir toolHome;
  const std::string settings = toolHome.file("Library/Preferences/net.pommelfield.pommelbox.json");
  fs::create_directories(fs::path(settings).parent_path());
  std::ofstream(settings) << "{\"a\": tru";
  const testing_support::TempDir toolRuntime;
  const testing_support::TempDir temporaryParent;
  const std::string toolTemporary = temporaryParent.file("a-temporary-folder");
  fs::create_directory(toolTemporary);
  ASSERT_GE(toolTemporary.size(), 40u);
  const testing_support::TempDir noResources;
  auto tool = start({"--render-ui", dir.file("render")}, ChildProgram::Errors::withOutput, "off",
                    {"HOME=" + toolHome.path(), "XDG_RUNTIME_DIR=" + toolRuntime.path(), "TMPDIR=" + toolTemporary,
                     "POMMELBOX_RESOURCES=" + noResources.path()});
  EXPECT_EQ(tool->waitForExit(300.0), 0);
  for (const std::string& folder : {toolRuntime.path(), toolTemporary}) {
    EXPECT_TRUE(fs::is_empty(folder)) << folder << " holds " << fs::directory_iterator(folder)->path();
  }
  std::vector<std::string> homeHolds;
  for (const auto& entry : fs::recursive_directory_iterator(toolHome.path()))
    homeHolds.push_back(fs::relative(entry.path(), toolHome.path()).string());
  std::sort(homeHolds.begin(), homeHolds.end());
  EXPECT_EQ(homeHolds, (std::vector<std::string>{"Library", "Library/Preferences",
                                                 "Library/Preferences/net.pommelfield.pommelbox.json"}));
  std::ifstream kept(settings);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "{\"a\": tru");
  EXPECT_EQ(count(tool->lines(), "the file of defaults domain net.pommelfield.pommelbox does not decode"), 1u);
  EXPECT_EQ(count(tool->lines(),
                  "<Error> [net.pommelfield.pommelbox:L10n] no en text table: no "
                  "en.lproj/Localizable.strings in " +
                      noResources.path()),
            1u);
  EXPECT_EQ(count(tool->lines(), ":ActiveTap]"), 0u) << "the taps the previews show refused";
  EXPECT_EQ(count(tool->lines(), "done: 40 written, 0 failed, "), 1u);
}

// A TMPDIR that names no folder used to be made, with its parents, and
// left behind. The tool says it is of no use and works in /tmp, as other
// programs do.
TEST_F(AppProgram, TheRenderToolMakesNoTemporaryFolderThatIsNotThere) {
  const testing_support::TempDir parent;
  const std::string missing = parent.file("missing/tmp");
  auto tool =
      start({"--render-ui", dir.file("render")}, ChildProgram::Errors::withOutput, "off", {"TMPDIR=" + missing});
  EXPECT_EQ(tool->waitForExit(300.0), 0);
  EXPECT_TRUE(fs::is_empty(parent.path()))
      << parent.path() << " holds " << fs::directory_iterator(parent.path())->path();
  EXPECT_EQ(count(tool->lines(), "TMPDIR \"" + missing +
                                     "\" is not a folder this user can write to (No such file or directory); temporary "
                                     "files go to /tmp"),
            1u);
  EXPECT_EQ(count(tool->lines(), "done: 40 written, 0 failed, "), 1u);
}

// Ctrl-C used to wait for every picture, and a closed terminal (SIGHUP)
// still does. SIGINT, SIGTERM and SIGHUP stop the tool whenever they come
// once it has begun, its folder being made or its pictures drawn: it says
// so, removes its folder and ends by that signal, as a shell expects of a
// program it interrupted.
TEST_F(AppProgram, SIGINTSIGTERMAndSIGHUPStopTheRenderToolWhichCleansUpAndEndsByThem) {
  const struct {
    int signal;
    const char* name;
    bool beforeAPicture;  // as soon as its folder is there; else once it wrote one
  } cases[] = {
      {SIGINT, "SIGINT", false}, {SIGTERM, "SIGTERM", false}, {SIGTERM, "SIGTERM", true}, {SIGHUP, "SIGHUP", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << strsignal(c.signal) << (c.beforeAPicture ? " before a picture" : ""));
    const testing_support::TempDir toolTemporary;
    auto tool = start({"--render-ui", dir.file("render")}, ChildProgram::Errors::withOutput, "off",
                      {"TMPDIR=" + toolTemporary.path()});
    if (c.beforeAPicture) {
      ASSERT_TRUE(eventually([&] { return holdsToolFolder(toolTemporary.path()); }));
    } else {
      ASSERT_TRUE(tool->waitForText("wrote "));
    }
    tool->signal(c.signal);
    EXPECT_EQ(tool->waitForExit(), std::nullopt);
    EXPECT_EQ(tool->endingSignal(), c.signal);
    EXPECT_EQ(count(tool->lines(), std::string("interrupted by ") + c.name + ": "), 1u);
    EXPECT_EQ(count(tool->lines(), "done: "), 0u);
    EXPECT_TRUE(fs::is_empty(toolTemporary.path()))
        << toolTemporary.path() << " holds " << fs::directory_iterator(toolTemporary.path())->path();
  }
}

// `nohup Pommelbox --render-ui OUT &` used to end with 129 at the first
// SIGHUP, and a background job of a script at SIGINT, the signal its
// starter had it ignore. One ignored when the tool started stays ignored
// and the tool goes on; the others still stop it as before.
TEST_F(AppProgram, ASignalIgnoredWhenTheRenderToolStartedStaysIgnored) {
  const struct {
    const char* name;
    int ignored;
    std::vector<int> sent;          // in this order, once the tool has taken its signals
    std::optional<int> endedBy;     // none: it writes every picture and exits with 0
    const char* interruption = "";  // its line on standard error
  } cases[] = {
      {"under nohup", SIGHUP, {SIGHUP}, std::nullopt},
      {"under nohup, then interrupted", SIGHUP, {SIGHUP, SIGINT}, SIGINT, "interrupted by SIGINT: "},
      {"a background job, then terminated", SIGINT, {SIGINT, SIGTERM}, SIGTERM, "interrupted by SIGTERM: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const testing_support::TempDir toolTemporary;
    auto tool = start({"--render-ui", dir.file("render")}, ChildProgram::Errors::withOutput, "off",
                      {"TMPDIR=" + toolTemporary.path()}, {c.ignored});
    ASSERT_TRUE(eventually([&] { return holdsToolFolder(toolTemporary.path()); }));
    EXPECT_TRUE(signalsAre(tool->pid(), SignalState::ignored, {c.ignored}));
    EXPECT_FALSE(signalsAre(tool->pid(), SignalState::caught, {c.ignored}));
    for (const int signal : c.sent) tool->signal(signal);
    if (c.endedBy) {
      EXPECT_EQ(tool->waitForExit(), std::nullopt);
      EXPECT_EQ(tool->endingSignal(), c.endedBy);
      EXPECT_EQ(count(tool->lines(), c.interruption), 1u);
      EXPECT_EQ(count(tool->lines(), "done: "), 0u);
    } else {
      EXPECT_EQ(tool->waitForExit(300.0), 0);
      EXPECT_EQ(count(tool->lines(), "wrote "), 40u);
      EXPECT_EQ(count(tool->lines(), "done: 40 written, 0 failed, "), 1u);
    }
    EXPECT_EQ(count(tool->lines(), "interrupted by "), c.endedBy ? 1u : 0u);
    EXPECT_TRUE(fs::is_empty(toolTemporary.path()))
        << toolTemporary.path() << " holds " << fs::directory_iterator(toolTemporary.path())->path();
  }
}

// A signal sent while the app started used to end it (SIGUSR1: status 138).
TEST_F(AppProgram, ASignalThatComesWhileItStartsIsTakenOnceItRuns) {
  for (const int early : {SIGUSR1, SIGTERM}) {
    SCOPED_TRACE(strsignal(early));
    auto app = start();
    ASSERT_TRUE(eventually([&] {
      return signalsAre(app->pid(), SignalState::blocked, {SIGTERM, SIGINT, SIGHUP, SIGUSR1});
    })) << "held from the start";
    app->signal(early);
    if (early == SIGUSR1) {
      EXPECT_TRUE(app->waitForLine("    Quit Pommelbox"));
      EXPECT_EQ(count(app->lines(), "launched"), 1u);
      app->signal(SIGTERM);
    }
    EXPECT_EQ(app->waitForExit(), 0);
    EXPECT_EQ(count(app->lines(), "the app terminates"), 1u);
    EXPECT_FALSE(fs::exists(socket));
  }
}

// SIGHUP (the terminal closing, a logout) used to end the app without its
// quit steps: pending saves lost, its sockets left behind.
TEST_F(AppProgram, SIGTERMSIGINTAndSIGHUPEndItWithItsQuitSteps) {
  for (const int ending : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(ending));
    auto app = start();
    ASSERT_TRUE(app->waitForText("launched"));
    ASSERT_TRUE(fs::exists(socket));
    ASSERT_FALSE(notificationSockets(app->pid()).empty());
    app->signal(ending);
    EXPECT_EQ(app->waitForExit(), 0);
    EXPECT_EQ(count(app->lines(), "the app terminates"), 1u);
    EXPECT_FALSE(fs::exists(socket));
    EXPECT_EQ(notificationSockets(app->pid()), std::vector<std::string>{});
  }
}

// `nohup Pommelbox &` used to quit at the first SIGHUP, and the app run as
// a background job of a script at SIGINT. One ignored when it started
// stays ignored: it runs on, and SIGTERM still ends it with its quit steps.
TEST_F(AppProgram, ASignalIgnoredWhenItStartedStaysIgnoredAndSIGTERMStillEndsIt) {
  for (const int ignored : {SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(ignored));
    auto app = start({}, ChildProgram::Errors::withOutput, "off", {}, {ignored});
    ASSERT_TRUE(app->waitForText("launched"));
    EXPECT_TRUE(signalsAre(app->pid(), SignalState::ignored, {ignored}));
    EXPECT_FALSE(signalsAre(app->pid(), SignalState::caught, {ignored}));
    EXPECT_TRUE(signalsAre(app->pid(), SignalState::caught, {SIGTERM, SIGUSR1}));
    app->signal(ignored);
    app->signal(SIGUSR1);
    ASSERT_TRUE(app->waitForLine("    Quit Pommelbox")) << "it runs on";
    EXPECT_EQ(count(app->lines(), "the app terminates"), 0u);
    app->signal(SIGTERM);
    EXPECT_EQ(app->waitForExit(), 0);
    EXPECT_EQ(count(app->lines(), "the app terminates"), 1u);
    EXPECT_FALSE(fs::exists(socket));
  }
}

// `Pommelbox | head -n 2`: once the reader had gone, the next menu it
// printed ended it (SIGPIPE).
TEST_F(AppProgram, AReaderOfItsMenusThatGoesAwayEndsNothing) {
  auto app = start({}, ChildProgram::Errors::apart);
  const auto logged = [&](const std::string& text, std::size_t times) {
    return app->waitUntil([&] { return count(app->errorLines(), text) >= times; });
  };
  ASSERT_TRUE(logged("launched", 1));
  app->signal(SIGUSR1);
  ASSERT_TRUE(app->waitUntil([&] { return app->lines().size() >= 2; }));
  app->closeOutput();
  for (std::size_t times = 1; times <= 2; ++times) {
    app->signal(SIGUSR1);
    EXPECT_TRUE(logged("cannot print the status menus: Broken pipe", times)) << "a failed print is told";
  }
  app->signal(SIGTERM);
  EXPECT_EQ(app->waitForExit(), 0);
}

// One same-user client writing activation requests without pause used to
// take the socket over: nobody else was answered, and SIGTERM waited for
// the flood to stop.
TEST_F(AppProgram, AClientThatFloodsItsSocketHoldsUpNeitherOthersNorItsEnd) {
  auto app = start();
  ASSERT_TRUE(app->waitForText("launched"));
  testing_support::AppSocketFlood flood(socket);
  ASSERT_TRUE(flood.hasSent(1024 * 1024));
  EXPECT_TRUE(platform::requestActivation(socket, ChildProgram::patience)) << "a second copy is answered";
  app->signal(SIGUSR1);
  EXPECT_TRUE(app->waitForLine("    Quit Pommelbox"));
  app->signal(SIGTERM);
  EXPECT_EQ(app->waitForExit(), 0) << "ended while the flood goes on";
}

// Sixteen clients that each sent a request and then waited used to hold
// every slot for ever; a second copy was then turned away, and said it had
// brought the first forward.
TEST_F(AppProgram, ClientsHoldingEverySlotShutOutNoSecondCopy) {
  auto first = start();
  ASSERT_TRUE(first->waitForText("launched"));
  std::vector<std::unique_ptr<AppSocketClient>> waiting;
  for (std::size_t i = 0; i < platform::URLReceiver::maximumConnections; ++i) {
    waiting.push_back(std::make_unique<AppSocketClient>(socket));
    ASSERT_TRUE(waiting.back()->write(testing_support::appSocketFrame('A', "")));
    ASSERT_EQ(waiting.back()->answer(), 'k');
  }
  AppSocketClient newcomer(socket);
  ASSERT_TRUE(newcomer.write(testing_support::appSocketFrame('A', "")));
  EXPECT_EQ(newcomer.answer(), 'k');
  auto second = start();
  EXPECT_EQ(second->waitForExit(), 0);
  EXPECT_EQ(count(second->lines(), "it was brought forward"), 1u);
  first->signal(SIGTERM);
  EXPECT_EQ(first->waitForExit(), 0);
}

// A second copy whose request went unanswered used to claim it had brought
// the first forward, and exit 0.
TEST_F(AppProgram, ASecondCopyThatIsNotAnsweredSaysSoAndFails) {
  const struct {
    const char* what;
    bool planted;  // a file where the first copy's socket would be
  } cases[] = {{"the first copy cannot listen", true}, {"the first copy is stopped", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The folders as the app makes them, private; a wider one it refuses.
    for (const fs::path& folder : {fs::path(socket).parent_path().parent_path(), fs::path(socket).parent_path()}) {
      ASSERT_TRUE(platform::preparePrivateFolder(folder.string()));
    }
    if (c.planted) std::ofstream(socket) << "not a socket";
    auto first = start();
    ASSERT_TRUE(first->waitForText("launched"));
    if (!c.planted) first->signal(SIGSTOP);

    auto second = start({}, ChildProgram::Errors::apart);
    EXPECT_EQ(second->waitForExit(), 1);
    EXPECT_EQ(count(second->errorLines(), "another copy of the app is running (process " +
                                              std::to_string(first->pid()) + ") but did not answer"),
              1u);
    EXPECT_EQ(count(second->errorLines(), "brought forward"), 0u);
    EXPECT_EQ(count(second->errorLines(), "launched"), 0u) << "it builds nothing";

    if (!c.planted) first->signal(SIGCONT);
    first->signal(SIGTERM);
    EXPECT_EQ(first->waitForExit(), 0);
    fs::remove(socket);
  }
}

// Without a live first copy (one killed, leaving its lock and sockets, or a
// file where its socket would be) a launch is an ordinary one; the sockets
// of the killed copy are cleared away.
TEST_F(AppProgram, WithoutALiveFirstCopyItStartsAsUsual) {
  auto killed = start();
  ASSERT_TRUE(killed->waitForText("launched"));
  const std::vector<std::string> leftBehind = notificationSockets(killed->pid());
  ASSERT_FALSE(leftBehind.empty());
  killed->signal(SIGKILL);
  EXPECT_EQ(killed->waitForExit(), std::nullopt);
  ASSERT_TRUE(fs::exists(socket));
  ASSERT_EQ(notificationSockets(killed->pid()), leftBehind);

  auto next = start();
  ASSERT_TRUE(next->waitForText("launched"));
  EXPECT_EQ(notificationSockets(killed->pid()), std::vector<std::string>{});
  EXPECT_TRUE(platform::requestActivation(socket, ChildProgram::patience)) << "it listens where the killed one did";
  next->signal(SIGTERM);
  EXPECT_EQ(next->waitForExit(), 0);

  std::ofstream(socket) << "not a socket";
  auto planted = start();
  EXPECT_TRUE(planted->waitForText("launched"));
  EXPECT_EQ(count(planted->lines(), "is not a socket"), 1u);
  planted->signal(SIGTERM);
  EXPECT_EQ(planted->waitForExit(), 0);
  EXPECT_TRUE(fs::is_regular_file(socket)) << "never removed";
}

TEST_F(AppProgram, TheLaunchsUpdateCheckGoesOnlyWhereTheEnvironmentSays) {
  LocalFeed feed(R"({"version": "1.0.0", "url": "https://pommelfield.net/download"})");
  auto app = start({}, ChildProgram::Errors::withOutput, feed.url());
  ASSERT_TRUE(app->waitForText("launched"));
  ASSERT_TRUE(eventually([&] { return !feed.requests().empty(); }));
  const std::string request = feed.requests()[0];
  EXPECT_EQ(request.rfind("GET /latest.json HTTP/1.1\r\n", 0), 0u) << request;
  EXPECT_NE(request.find("\r\nUser-Agent: Pommelbox/1.0.0\r\n"), std::string::npos) << request;
  app->signal(SIGTERM);
  EXPECT_EQ(app->waitForExit(), 0);

  // Anything but the maker's https or this machine's http checks nothing.
  for (const std::string refused : {"http://192.0.2.1/latest.json", "https://example.com/latest.json", "ftp://x"}) {
    auto elsewhere = start({}, ChildProgram::Errors::withOutput, refused);
    EXPECT_TRUE(elsewhere->waitForText("POMMELBOX_UPDATE_FEED is neither")) << refused;
    elsewhere->signal(SIGTERM);
    EXPECT_EQ(elsewhere->waitForExit(), 0);
  }
}

// The app's settings file used to be read whole, with no bound, before the
// first menu: 10 MB of "[" took seconds and 786 MB, a valid file holding one
// 100 MB value 25 s and 694 MB, and all the while the app could neither
// answer nor quit. Such a file is set aside unread, as it was, and the app
// starts from its defaults.
TEST_F(AppProgram, ASettingsFileFarTooLargeIsSetAsideUnreadAndTheAppStartsFromItsDefaults) {
  const std::string folder = home.path() + "/Library/Preferences";
  const std::string name = "net.pommelfield.pommelbox.json";
  // Runs the app up to its first menu: its peak memory, or none when it
  // failed to show the menu of a fresh user and end with status 0.
  std::vector<std::string> lines;
  const auto run = [&]() -> std::optional<std::uint64_t> {
    auto app = start();
    if (!app->waitForText("launched")) return std::nullopt;
    app->signal(SIGUSR1);
    if (!app->waitForLine("    Quit Pommelbox")) return std::nullopt;
    const std::optional<std::uint64_t> peak = testing_support::peakMemory(app->pid());
    app->signal(SIGTERM);
    EXPECT_EQ(app->waitForExit(), 0);
    lines = app->lines();
    const std::vector<std::string>& menu = status_menus::englishMenu;
    const auto first = std::find(lines.begin(), lines.end(), menu[0]);
    EXPECT_GE(lines.end() - first, static_cast<std::ptrdiff_t>(menu.size()));
    if (lines.end() - first < static_cast<std::ptrdiff_t>(menu.size())) return std::nullopt;
    EXPECT_EQ(std::vector<std::string>(first, first + static_cast<std::ptrdiff_t>(menu.size())), menu);
    return peak;
  };
  std::uint64_t allowed = testing_support::kRefusalPeakMemory;
  if (testing_support::kPeakMemoryOverAFreshRun) {
    const std::optional<std::uint64_t> fresh = run();
    ASSERT_TRUE(fresh);
    allowed += *fresh;
  }

  struct Case {
    const char* name;
    std::string content;
  };
  const Case cases[] = {
      {"ten megabytes of brackets", std::string(10 << 20, '[')},
      {"one value of 40 megabytes", R"({"value": ")" + std::string(40 << 20, 'x') + R"("})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder + "/" + name, std::ios::binary) << c.content;

    const std::optional<std::uint64_t> peak = run();
    ASSERT_TRUE(peak);
    EXPECT_LT(*peak, allowed) << *peak / (1 << 20) << " MB";

    std::vector<std::string> asideNames;
    for (const auto& item : fs::directory_iterator(folder)) {
      if (item.path().filename().string().rfind(name + ".bak-", 0) == 0) asideNames.push_back(item.path());
    }
    ASSERT_EQ(asideNames.size(), 1u);
    std::ifstream aside(asideNames[0], std::ios::binary);
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(aside), {}) == c.content) << "kept byte for byte";
    EXPECT_EQ(count(lines, "moved it aside to " + asideNames[0]), 1u);
  }
}

}  // namespace
}  // namespace pommelbox::app_program_tests
