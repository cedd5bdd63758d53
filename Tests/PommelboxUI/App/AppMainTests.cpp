#include "PommelboxUI/App/AppMain.h"

#include <gtest/gtest.h>

namespace pommelbox {
namespace {

using platform::PlistValue;

TEST(AppMain, OnlyTheFirstRenderUIWithAFolderAfterItRenders) {
  const struct {
    std::vector<std::string> arguments;
    std::optional<std::string> folder;
  } cases[] = {
      {{"/Applications/Pommelbox.app/Contents/MacOS/Pommelbox"}, std::nullopt},
      {{"Pommelbox", "--render-ui", "out"}, "out"},
      {{"Pommelbox", "--render-ui"}, std::nullopt},                  // the last argument: a normal launch
      {{"Pommelbox", "--render-ui", "A", "--render-ui", "B"}, "A"},  // only the first counts
      {{"Pommelbox", "-psn_0_1234", "--render-ui", "--render-ui"}, "--render-ui"},
      {{"Pommelbox", "--Render-UI", "out"}, std::nullopt},  // exact, case-sensitive
      {{"--render-ui", "out"}, "out"},                      // the program's path counts too
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AppMain::renderUIFolder(c.arguments), c.folder) << ::testing::PrintToString(c.arguments);
  }
}

TEST(AppMain, VersionAndBundleIdentifierComeFromTheInfoPlist) {
  const PlistValue::Dictionary info{{"CFBundleIdentifier", PlistValue("net.pommelfield.pommelbox")},
                                    {"CFBundleShortVersionString", PlistValue("1.4.2")}};
  AppDelegate::Launch launch = AppMain::launchSettings(info, "/tmp/rules.json");
  EXPECT_EQ(launch.appVersion, "1.4.2");
  EXPECT_EQ(launch.bundleIdentifier, "net.pommelfield.pommelbox");
  EXPECT_EQ(launch.configOverride, "/tmp/rules.json");

  // Missing, or not text: "dev", and no single-copy check.
  const PlistValue::Dictionary damaged{{"CFBundleIdentifier", PlistValue(std::int64_t{7})},
                                       {"CFBundleShortVersionString", PlistValue(std::int64_t{1})}};
  for (const auto& dictionary : {std::optional<PlistValue::Dictionary>(), std::optional(damaged)}) {
    launch = AppMain::launchSettings(dictionary, std::nullopt);
    EXPECT_EQ(launch.appVersion, "dev");
    EXPECT_FALSE(launch.bundleIdentifier);
    EXPECT_FALSE(launch.configOverride);
  }
}

}  // namespace
}  // namespace pommelbox
