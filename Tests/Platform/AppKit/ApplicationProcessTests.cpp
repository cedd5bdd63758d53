// The app as a real process (a small menu-bar app built for these tests):
// signals, one copy per user, and URLs from the Finder extension's host only.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Platform/AppKit/AppSocket.h"
#include "Platform/Foundation/Process.h"
#include "Support/ChildProgram.h"
#include "Support/TempDir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing_support::ChildProgram;

constexpr const char* kBundle = "net.example.menubar";

const std::vector<std::string> kMenuAtFirstOpening{
    "Test App", "[x] Enabled", "    Left  ⌃⌥←", "---", "    Openings: 1", "    Quit",
};

bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The lines from the first `first` on, `count` of them.
std::vector<std::string> linesFrom(const std::vector<std::string>& lines, const std::string& first, std::size_t count) {
  auto start = std::find(lines.begin(), lines.end(), first);
  if (static_cast<std::size_t>(lines.end() - start) < count) return {};
  return {start, start + static_cast<std::ptrdiff_t>(count)};
}

class MenuBarAppProcess : public ::testing::Test {
 protected:
  testing_support::TempDir home;
  testing_support::TempDir dir;
  std::string runtime = dir.file("runtime");
  std::string host = dir.file("host/PommelboxFinder");
  std::string socket = appSocketPath(kBundle, runtime);

  std::unique_ptr<ChildProgram> startApp(std::vector<std::string> arguments,
                                         const std::string& program = POMMELBOX_TEST_MENU_BAR_APP) {
    return std::make_unique<ChildProgram>(program, arguments, std::vector<std::string>{"HOME=" + home.path()});
  }
  std::vector<std::string> appArguments() const { return {"--bundle", kBundle, "--runtime", runtime, "--host", host}; }
  // Runs a URL sender from `program`; its exit status.
  int send(const std::string& program, const std::string& url) {
    return Process::run({.program = program, .arguments = {socket, url}, .timeout = ChildProgram::patience}).exitCode;
  }
  static void copyProgram(const std::string& from, const std::string& to) {
    fs::create_directories(fs::path(to).parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  }
};

TEST_F(MenuBarAppProcess, ItStaysUpPrintsItsMenuOnSIGUSR1AndEndsWithZeroOnSIGTERMSIGINTOrSIGHUP) {
  for (const int ending : {SIGTERM, SIGINT, SIGHUP}) {
    auto app = startApp(appArguments());
    ASSERT_TRUE(app->waitForLine("launched"));
    app->signal(SIGUSR1);
    ASSERT_TRUE(app->waitForLine("    Quit"));
    EXPECT_EQ(linesFrom(app->lines(), "Test App", kMenuAtFirstOpening.size()), kMenuAtFirstOpening);
    app->signal(SIGUSR1);
    ASSERT_TRUE(app->waitForLine("    Openings: 2")) << "the menu is built again at each opening";

    app->signal(ending);
    EXPECT_EQ(app->waitForExit(), 0) << strsignal(ending);
    EXPECT_EQ(app->lines().back(), "terminating");
  }
}

TEST_F(MenuBarAppProcess, ASecondLaunchActivatesTheFirstAndExitsWithZero) {
  auto first = startApp(appArguments());
  ASSERT_TRUE(first->waitForLine("launched"));
  auto second = startApp(appArguments());
  EXPECT_EQ(second->waitForExit(), 0);
  EXPECT_EQ(second->lines(), std::vector<std::string>({"another copy is running", "terminating"}))
      << "it builds nothing";
  EXPECT_TRUE(first->waitForLine("active"));

  // Without a bundle identifier there is no check: every copy runs.
  auto free1 = startApp({"--runtime", runtime});
  auto free2 = startApp({"--runtime", runtime});
  EXPECT_TRUE(free1->waitForLine("launched"));
  EXPECT_TRUE(free2->waitForLine("launched"));
}

TEST_F(MenuBarAppProcess, OnlyTheFinderExtensionsHostHasItsURLsTaken) {
  copyProgram(POMMELBOX_TEST_URL_SENDER, host);
  auto app = startApp(appArguments());
  ASSERT_TRUE(app->waitForLine("launched"));

  EXPECT_EQ(send(host, "pommelbox://newfile?dir=/tmp&kind=txt"), 0);
  EXPECT_TRUE(app->waitForLine("url pommelbox://newfile?dir=/tmp&kind=txt"));
  EXPECT_EQ(send(POMMELBOX_TEST_URL_SENDER, "pommelbox://terminal?dir=/elsewhere"), 1) << "the same sender elsewhere";
  EXPECT_EQ(send(host, "pommelbox://copypath?path=/tmp"), 0);
  EXPECT_TRUE(app->waitForLine("url pommelbox://copypath?path=/tmp"));
  EXPECT_FALSE(contains(app->lines(), "url pommelbox://terminal?dir=/elsewhere"));

  // Taken from the host, but not a URL the app opens.
  EXPECT_EQ(send(host, "https://example.com/"), 0);
  EXPECT_EQ(send(host, "pommelbox://newfile?dir=/last"), 0);
  EXPECT_TRUE(app->waitForLine("url pommelbox://newfile?dir=/last"));
  EXPECT_FALSE(contains(app->lines(), "url https://example.com/"));
  app->signal(SIGTERM);
  EXPECT_EQ(app->waitForExit(), 0);
}

TEST_F(MenuBarAppProcess, TheHostIsLookedForBesideTheAppsOwnExecutable) {
  const std::string bin = dir.file("bin");
  copyProgram(POMMELBOX_TEST_MENU_BAR_APP, bin + "/TestMenuBarApp");
  copyProgram(POMMELBOX_TEST_URL_SENDER, bin + "/PommelboxFinder");
  auto app = startApp({"--bundle", kBundle, "--runtime", runtime}, bin + "/TestMenuBarApp");
  ASSERT_TRUE(app->waitForLine("launched"));
  EXPECT_EQ(send(bin + "/PommelboxFinder", "pommelbox://newfile?dir=/tmp"), 0);
  EXPECT_TRUE(app->waitForLine("url pommelbox://newfile?dir=/tmp"));
  EXPECT_EQ(send(POMMELBOX_TEST_URL_SENDER, "pommelbox://newfile?dir=/other"), 1);
}

}  // namespace
}  // namespace platform
