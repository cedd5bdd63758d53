// The Pommelbox program as a real process, run from a copy of the bundle the
// build assembled, with a home and a runtime folder of its own: it stays up
// without a screen, prints its status menu on SIGUSR1, lets a second launch
// bring it forward, takes URLs only from the Finder extension's host and
// ends with status 0 on SIGTERM.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Platform/AppKit/AppSocket.h"
#include "Platform/Foundation/Process.h"
#include "Support/ChildProgram.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

namespace fs = std::filesystem;
using testing_support::ChildProgram;

std::size_t count(const std::vector<std::string>& lines, const std::string& text) {
  return static_cast<std::size_t>(std::count_if(
      lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

class AppProgram : public ::testing::Test {
 protected:
  AppProgram() {
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    fs::copy(POMMELBOX_APP_BUNDLE, bundle, fs::copy_options::recursive);
    fs::copy_file(POMMELBOX_TEST_URL_SENDER, host, fs::copy_options::overwrite_existing);
  }

  std::unique_ptr<ChildProgram> start(const std::vector<std::string>& arguments = {}) {
    return std::make_unique<ChildProgram>(
        program, arguments,
        std::vector<std::string>{"HOME=" + home.path(), "XDG_RUNTIME_DIR=" + runtime, "LANGUAGE=en", "LANG=en_US.UTF-8",
                                 "POMMELBOX_LOG=debug"},
        ChildProgram::Errors::withOutput);
  }
  // Sends a URL from `sender`, as the Finder extension does; its exit
  // status: 0 when the app took the URL.
  int send(const std::string& sender, const std::string& url) {
    return platform::Process::run({.program = sender, .arguments = {socket, url}, .timeout = ChildProgram::patience})
        .exitCode;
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
  const std::vector<std::string> menu{
      "[x] Input Source Switching",
      "---",
      "Current Input Source",
      "    ABC",
      "---",
      "Input Method",
      "    Set Up Input Method",
      "---",
      "Status",
      "    Running",
  };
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

  EXPECT_EQ(send(host, "pommelbox://newfile?dir=%2Ftmp&kind=txt"), 0);
  EXPECT_TRUE(app->waitForText("Finder request newfile ignored"));
  EXPECT_EQ(send(POMMELBOX_TEST_URL_SENDER, "pommelbox://terminal?dir=%2Ftmp"), 1) << "the same sender elsewhere";
  EXPECT_TRUE(app->waitForText("not the Finder extension"));
  EXPECT_EQ(count(app->lines(), "Finder request terminal"), 0u);

  app->signal(SIGTERM);
  EXPECT_EQ(app->waitForExit(), 0);
}

TEST_F(AppProgram, RenderUIWithoutTheRenderToolSaysSoAndFails) {
  auto app = start({"--render-ui", dir.file("render")});
  EXPECT_EQ(app->waitForExit(), 1);
  EXPECT_EQ(count(app->lines(), "the UI render tool is not built"), 1u);
  EXPECT_FALSE(fs::exists(dir.file("render")));
}

}  // namespace
}  // namespace pommelbox
