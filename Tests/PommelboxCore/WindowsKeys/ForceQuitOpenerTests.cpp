// The Force Quit opener runs a stand-in for the scripting tool: scripts that
// exit 0, exit 1, hang or talk a lot. Each test opens twice, and the second
// run always fails; its report, which comes after the first run's on the
// serial queues, tells when the first run's outcome is known.

#include <gtest/gtest.h>

#include <string>

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/RunLoop.h"
#include "PommelboxCore/WindowsKeys/ForceQuitOpener.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

class ForceQuitOpenerTest : public ::testing::Test {
 protected:
  // A tool that logs its arguments, behaves as `firstRun` the first time
  // and fails every later time.
  std::string tool(const std::string& firstRun) {
    const std::string path = dir.file("osascript");
    const std::string count = dir.file("count");
    const std::string script = "#!/bin/sh\nn=$(cat '" + count + "' 2>/dev/null || echo 0)\nn=$((n+1))\necho $n > '" +
                               count + "'\nfor a in \"$@\"; do printf '[%s]' \"$a\" >> '" + dir.file("args") +
                               "'; done\n[ $n -ge 2 ] && exit 1\n" + firstRun + "\n";
    EXPECT_TRUE(platform::files::writeAtomically(path, script, 0755));
    return path;
  }
  // Runs the main loop until `count` failures were reported (20 s at most).
  void waitForFailures(int count) {
    auto guard = loop.addTimer(
        20, false, [this] { loop.stop(); }, platform::RunLoop::commonModes);
    loop.run([&] { return failures >= count; });
    guard->invalidate();
  }
  std::shared_ptr<LiveForceQuitOpener> opener(const std::string& program, double timeout = 10.0) {
    auto made = std::make_shared<LiveForceQuitOpener>(mainQueue, LiveForceQuitOpener::Options{program, timeout});
    made->setOnFailure([this] { ++failures; });
    return made;
  }

  testing_support::TempDir dir;
  platform::RunLoop loop;
  platform::DispatchQueue mainQueue{"main", loop};
  int failures = 0;
};

TEST_F(ForceQuitOpenerTest, ASucceedingToolReportsNothingAndGetsTheScript) {
  auto o = opener(tool("exit 0"));
  o->openForceQuit();
  o->openForceQuit();
  waitForFailures(1);
  EXPECT_EQ(failures, 1);
  const std::string script = "tell application \"System Events\" to key code 53 using {command down, option down}";
  EXPECT_EQ(script.size(), 81u);
  EXPECT_EQ(platform::files::readFile(dir.file("args")), "[-e][" + script + "][-e][" + script + "]");
  EXPECT_EQ(LiveForceQuitOpener::script, script);
  EXPECT_STREQ(LiveForceQuitOpener::osascriptPath, "/usr/bin/osascript");
}

TEST_F(ForceQuitOpenerTest, AChattyToolCannotStallIt) {
  auto o = opener(tool("head -c 1000000 /dev/zero\nhead -c 1000000 /dev/zero >&2\nexit 0"));
  o->openForceQuit();
  o->openForceQuit();
  waitForFailures(1);
  EXPECT_EQ(failures, 1);
}

TEST_F(ForceQuitOpenerTest, FailingHangingAndMissingToolsAreReported) {
  struct Case {
    const char* name;
    const char* firstRun;
  };
  for (const Case& c : {Case{"exit 1", "exit 1"}, Case{"killed", "kill -9 $$"}, Case{"hangs", "exec sleep 30"}}) {
    failures = 0;
    std::remove(dir.file("count").c_str());
    auto o = opener(tool(c.firstRun), 0.3);
    o->openForceQuit();
    o->openForceQuit();
    waitForFailures(2);
    EXPECT_EQ(failures, 2) << c.name;
  }
  failures = 0;
  auto missing = opener(dir.file("no-such-tool"));
  missing->openForceQuit();
  waitForFailures(1);
  EXPECT_EQ(failures, 1);
}

TEST_F(ForceQuitOpenerTest, NoReportOnceTheOpenerIsGone) {
  auto o = opener(tool("exit 1"));
  o->openForceQuit();
  o.reset();  // waits for the run, whose report is queued by then
  loop.runPending();
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace pommelbox
