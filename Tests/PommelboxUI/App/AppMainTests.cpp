/*
 * Checks how AppMain turns the bundle's info dictionary and an optional rule-file path into
 * LaunchOptions, and how it turns the update-feed variable into a checker. The first test feeds a
 * good, a missing and a mistyped dictionary through launchSettings. The second walks a table of
 * variable values through updateChecker with an offline transport and sorts each result into one
 * of three outcomes: a null pointer, a NoUpdateChecker, or a LiveUpdateChecker whose feed is
 * exactly the variable's text.
 */
#include "PommelboxUI/App/AppMain.h"

#include <gtest/gtest.h>

#include "Platform/Network/HttpTransport.h"
#include "PommelboxCore/Update/UpdateChecking.h"

namespace pommelbox {
namespace {

using platform::PlistValue;

TEST(AppMain, VersionAndBundleIdentifierComeFromTheInfoPlist) {
  const PlistValue::Dictionary info{{"CFBundleIdentifier", PlistValue("net.pommelfield.pommelbox")},
                                    {"CFBundleShortVersionString", PlistValue("1.4.2")}};
  LaunchOptions launch = AppMain::launchSettings(info, "/tmp/rules.json");
  EXPECT_EQ(launch.appVersion, "1.4.2");
  EXPECT_EQ(launch.bundleIdentifier, "net.pommelfield.pommelbox");
  EXPECT_EQ(launch.configOverride, "/tmp/rules.json");

  // Missing, or not text: "dev", and no single-copy check.
  const PlistValue::Dictionary damaged{{"CFBundleIdentifier", PlistValue(std::int64_t{7})},
                                       {"CFBundleShortVersionString", PlistValue(std::int64_t{1})}};
  // An absent dictionary and one whose two keys hold integers must give the same result: version
  // "dev", no bundle identifier, and no rule-file override, since none was passed.
  for (const auto& dictionary : {std::optional<PlistValue::Dictionary>(), std::optional(damaged)}) {
    launch = AppMain::launchSettings(dictionary, std::nullopt);
    EXPECT_EQ(launch.appVersion, "dev");
    EXPECT_FALSE(launch.bundleIdentifier);
    EXPECT_FALSE(launch.configOverride);
  }
}

// Tests point the launch's update check at a feed on this machine, or at
// none; nothing else may take the maker's place.
TEST(AppMain, TheUpdateFeedVariableNamesTheMakersHostThisMachineOrNothing) {
  // Built offline, so creating live checkers in the loop sends nothing over the network.
  const auto transport = platform::network::makeOfflineTransport();
  // makersFeed stands for a null pointer from updateChecker, nothing for a NoUpdateChecker, and
  // there for a LiveUpdateChecker.
  enum class Checks { makersFeed, there, nothing };
  // Accepted: unset or empty, plain http to a loopback literal (any 127.x.y.z, or [::1]), and
  // https to the maker's host or a subdomain of it. "off" turns checks off in either case. Every
  // other value also gets no checks: plain http to a remote host, a host name even if it resolves
  // locally, a name that only begins with a loopback address, a user part, 128.x, an octet above
  // 255, another https host, a host that merely ends in the maker's name, a file URL, and text
  // with no scheme.
  const struct {
    std::optional<std::string> variable;
    Checks checks;
  } cases[] = {
      {std::nullopt, Checks::makersFeed},
      {"", Checks::makersFeed},
      {"off", Checks::nothing},
      {"http://127.0.0.1:8080/latest.json", Checks::there},
      {"http://127.1.2.3/feed", Checks::there},
      {"http://[::1]:9/latest.json", Checks::there},
      {"https://pommelfield.net/beta.json", Checks::there},
      {"https://releases.pommelfield.net/latest.json", Checks::there},
      {"OFF", Checks::nothing},
      {"http://pommelfield.net/latest.json", Checks::nothing},  // plain http off this machine
      {"http://localhost:8080/latest.json", Checks::nothing},   // a name, whatever it resolves to
      {"http://127.0.0.1.example.com/latest.json", Checks::nothing},
      {"http://user@127.0.0.1/latest.json", Checks::nothing},
      {"http://128.0.0.1/latest.json", Checks::nothing},
      {"http://127.0.0.256/latest.json", Checks::nothing},
      {"https://example.com/latest.json", Checks::nothing},
      {"https://evilpommelfield.net/latest.json", Checks::nothing},
      {"file:///tmp/latest.json", Checks::nothing},
      {"127.0.0.1:8080", Checks::nothing},
  };
  for (const auto& c : cases) {
    // Labels each failure with the variable's value, or "(unset)" when there is none.
    SCOPED_TRACE(c.variable.value_or("(unset)"));
    const auto checker = AppMain::updateChecker(c.variable, "1.0.0", transport);
    switch (c.checks) {
      case Checks::makersFeed: EXPECT_EQ(checker, nullptr); break;
      case Checks::nothing: EXPECT_NE(std::dynamic_pointer_cast<NoUpdateChecker>(checker), nullptr); break;
      case Checks::there: {
        const auto live = std::dynamic_pointer_cast<LiveUpdateChecker>(checker);
        ASSERT_NE(live, nullptr);
        // The live checker keeps the variable verbatim as its feed, with no normalising.
        EXPECT_EQ(live->feed(), *c.variable);
        break;
      }
    }
  }
}

}  // namespace
}  // namespace pommelbox
