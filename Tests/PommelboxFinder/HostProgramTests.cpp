// The host program the build puts in the app's bundle, run as a real
// process: it loads the extension from the bundle, prints its menu in the
// user's language and hands a chosen request to whatever app listens in the
// runtime folder, waiting for that before it ends. No app of ours runs here:
// the app is played by a socket of the test's own that trusts the host.
//
// The host reads the user database's home, not the test's: an item the
// user's own file switches off is left out of what the tests expect.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "FinderExtensionFixture.h"
#include "Platform/AppKit/AppSocket.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/Process.h"
#include "Platform/Foundation/RunLoop.h"
#include "Support/ChildProgram.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

namespace fs = std::filesystem;

class HostProgram : public ::testing::Test {
 protected:
  platform::Process::Result host(const std::vector<std::string>& arguments, const std::string& language = "en") {
    return platform::Process::run(
        {.program = POMMELBOX_FINDER_HOST,
         .arguments = arguments,
         .environment = testing_support::mergedEnvironment(
             {"LANGUAGE=" + language, "LANG=C.UTF-8", "LC_ALL=", "XDG_RUNTIME_DIR=" + runtime.path()}),
         .standardOutput = platform::Process::Output::capture,
         .standardError = platform::Process::Output::capture,
         .timeout = testing_support::ChildProgram::patience});
  }

  std::unique_ptr<platform::URLReceiver> app(const std::string& trusted) {
    fs::create_directory(runtime.file("pommelbox"));
    fs::permissions(runtime.file("pommelbox"), fs::perms::owner_all, fs::perm_options::replace);
    return std::make_unique<platform::URLReceiver>(
        platform::URLReceiver::Options{.socketPath = socketPath,
                                       .trustedSender = trusted,
                                       .loop = &loop,
                                       .onURL = [this](const std::string& url) { urls.push_back(url); },
                                       .onActivate = [this] { ++activations; }});
  }

  testing_support::TempDir runtime;
  // Where the app listens in that runtime folder.
  std::string socketPath =
      platform::appSocketPath(platform::appBundleIdentifier, runtime.file("pommelbox/notifications"));
  platform::ManualClock clock;
  platform::RunLoop loop{clock};
  std::vector<std::string> urls;
  int activations = 0;
};

TEST_F(HostProgram, PrintsTheMenuInTheUsersLanguage) {
  const std::set<std::string> hidden = testing_support::switchedOffByTheUser();
  struct Case {
    std::string language;
    std::vector<std::pair<std::string, std::string>> menu;
  };
  const Case cases[] = {
      {"en",
       {{"newFolder", "New Folder"},
        {"newTextFile", "New Text File"},
        {"copyPath", "Copy Path"},
        {"openTerminal", "Open in Terminal"}}},
      {"fr:ko",
       {{"newFolder", "새로운 폴더"},
        {"newTextFile", "새로운 텍스트 파일"},
        {"copyPath", "경로 복사"},
        {"openTerminal", "터미널에서 열기"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    const auto result = host({"--kind", "0", runtime.path()}, c.language);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    std::string expected;
    for (const auto& [identifier, title] : c.menu) {
      if (!hidden.contains(identifier)) expected += identifier + "\t" + title + "\n";
    }
    EXPECT_EQ(result.standardOutput, expected);
    EXPECT_EQ(result.standardError, "");
  }
  const auto container = host({"--kind", "1", "--target", runtime.path()});
  EXPECT_EQ(container.standardOutput.find("newFolder"), std::string::npos);

  const auto bad = host({"--kind", "2", runtime.path()});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.standardError.find("usage: PommelboxFinder --kind 0|1"), std::string::npos);
}

TEST_F(HostProgram, HandsTheChosenRequestToTheAppBeforeItEnds) {
  if (testing_support::switchedOffByTheUser().contains("copyPath"))
    GTEST_SKIP() << "this user's own settings hide Copy Path";
  const auto listening = app(POMMELBOX_FINDER_HOST);
  ASSERT_TRUE(listening->isListening()) << listening->failureReason();

  const auto result =
      host({"--kind", "0", "--choose", "copyPath", "/Work Files/a&b.txt", "/Work Files/한글 #2.txt", "/-rf"});
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(result.standardError, "");
  // Taken while the host was still connected: it has ended by now.
  loop.runPending();
  EXPECT_EQ(urls, std::vector<std::string>{"pommelbox://copypath?path=/Work%20Files/a%26b.txt&path=/Work%20Files/"
                                           "%ED%95%9C%EA%B8%80%20%232.txt&path=/-rf"});
  EXPECT_EQ(activations, 0) << "the app is not brought forward";
}

TEST_F(HostProgram, WithNoAppOrARefusingOneNothingShowsAndTheHostEndsWell) {
  if (testing_support::switchedOffByTheUser().contains("openTerminal"))
    GTEST_SKIP() << "this user's own settings hide Open in Terminal";
  const auto alone = host({"--kind", "1", "--target", runtime.path(), "--choose", "openTerminal"});
  EXPECT_EQ(alone.exitCode, 0);
  EXPECT_EQ(alone.standardError, "");

  const std::string someoneElse = runtime.file("PommelboxFinder");
  ASSERT_TRUE(platform::files::copyFile(POMMELBOX_FINDER_HOST, someoneElse));
  const auto refusing = app(someoneElse);
  ASSERT_TRUE(refusing->isListening());
  const auto refused = host({"--kind", "1", "--target", runtime.path(), "--choose", "openTerminal"});
  EXPECT_EQ(refused.exitCode, 0);
  EXPECT_EQ(refused.standardError, "");
  loop.runPending();
  EXPECT_TRUE(urls.empty());
}

}  // namespace
}  // namespace pommelbox
