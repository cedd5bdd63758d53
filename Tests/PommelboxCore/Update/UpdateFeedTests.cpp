#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Platform/Foundation/Json.h"
#include "Platform/Network/HttpTransport.h"
#include "PommelboxCore/Update/LatestRelease.h"
#include "PommelboxCore/Update/UpdateChecking.h"
#include "PommelboxCore/Update/VersionCompare.h"

namespace pommelbox {
namespace {

using platform::network::UrlError;

TEST(VersionCompareTests, ComparesPieceByPiece) {
  struct Case {
    const char* a;
    const char* b;
    bool newer;
  };
  const Case cases[] = {
      {"1.10", "1.9", true},
      {"1.9", "1.10", false},
      {"1.2", "1.2.0", false},
      {"1.2.0", "1.2", false},
      {"1.2.1", "1.2", true},
      {"", "0", false},
      {"0", "", false},
      {"12", "2", true},
      {"1..2", "1.2", false},
      {"1.0-beta", "1.0", false},
      {"1.0", "1.0-beta", true},
      // Suffixes no longer glue digits together.
      {"1.2-beta3", "1.3", false},
      {"1.3", "1.2-beta3", true},
      {"1.2.3-rc.1", "1.2.3", false},
      {"1.2.3", "1.2.3-rc.1", true},
      {"2.0-rc1", "2.0", false},
      {"2.0", "2.0-rc1", true},
      {"2.0-rc2", "2.0-rc1", true},
      {"2.0-rc10", "2.0-rc9", true},
      {"2.0-rc1", "2.0-beta2", true},
      {"2.0-rc1", "1.9", true},
      // Overlong pieces saturate instead of reading as 0.
      {"1.99999999999999999999", "1.5", true},
      {"1.5", "1.99999999999999999999", false},
      {"99999999999999999999", "99999999999999999998", false},
      {"v2", "v1", true},
      {"1.2.3", "1.2.3", false},
  };
  for (const Case& c : cases) EXPECT_EQ(VersionCompare::isNewer(c.a, c.b), c.newer) << c.a << " vs " << c.b;
}

TEST(LatestReleaseTests, TrustsOnlyHttpsOnTheMakersDomain) {
  const std::pair<const char*, bool> cases[] = {
      {"https://pommelfield.net/download/Pommelbox.dmg", true},
      {"https://releases.pommelfield.net/x", true},
      {"https://a.b.pommelfield.net:8443/x?y#z", true},
      {"http://pommelfield.net/x", false},
      {"HTTPS://pommelfield.net/x", false},
      {"https://evilpommelfield.net/x", false},
      {"https://pommelfield.net.evil.com/x", false},
      {"https:///x", false},
      {"https:pommelfield.net", false},
      {"not a url", false},
  };
  for (const auto& [url, trusted] : cases) EXPECT_EQ((LatestRelease{"1", url, std::nullopt}.isTrustedURL()), trusted) << url;
}

TEST(LatestReleaseTests, DecodesTheFeedObject) {
  const auto release = nlohmann::json::parse(R"({"version":"1.2","url":"https://pommelfield.net/a","extra":1})")
                           .get<LatestRelease>();
  EXPECT_EQ(release, (LatestRelease{"1.2", "https://pommelfield.net/a", std::nullopt}));
  EXPECT_EQ(nlohmann::json::parse(R"({"version":"1","url":"https://x","notes":null})").get<LatestRelease>().notes,
            std::nullopt);
  EXPECT_EQ(nlohmann::json::parse(R"({"version":"1","url":"https://x","notes":"n"})").get<LatestRelease>().notes, "n");
  for (const char* bad : {R"({"url":"https://x"})", R"({"version":1,"url":"https://x"})",
                          R"({"version":"1","url":"bad url"})", R"({"version":"1"})", "[]"}) {
    EXPECT_THROW(nlohmann::json::parse(bad).get<LatestRelease>(), platform::json::DecodeError) << bad;
  }
  nlohmann::json encoded = LatestRelease{"1", "https://x", std::nullopt};
  EXPECT_FALSE(encoded.contains("notes"));
}

class FakeTransport : public platform::network::HttpTransport {
 public:
  platform::network::Response response;
  std::optional<UrlError::Code> failure;
  platform::network::Request last;
  platform::network::Response send(const platform::network::Request& request) override {
    last = request;
    if (failure) throw UrlError(*failure);
    return response;
  }
};

UrlError::Code codeOf(UpdateChecking& checker) {
  try {
    checker.latest();
  } catch (const UrlError& e) {
    return e.code();
  }
  return UrlError::Code::unknown;
}

TEST(LiveUpdateCheckerTests, RequestsTheFeedAndAcceptsOnlyStatus200AndTrustedLinks) {
  auto transport = std::make_shared<FakeTransport>();
  LiveUpdateChecker checker("dev", transport);
  transport->response = {200, R"({"version":"2.0","url":"https://pommelfield.net/2.0"})"};
  EXPECT_EQ(checker.latest(), (LatestRelease{"2.0", "https://pommelfield.net/2.0", std::nullopt}));
  EXPECT_EQ(transport->last.url, "https://pommelfield.net/latest.json");
  EXPECT_EQ(transport->last.method, "GET");
  const std::vector<std::pair<std::string, std::string>> headers = {{"User-Agent", "Pommelbox/dev"},
                                                                    {"Accept", "application/json"}};
  EXPECT_EQ(transport->last.headers, headers);

  for (long status : {204L, 404L, 500L}) {
    transport->response.status = status;
    EXPECT_EQ(codeOf(checker), UrlError::Code::badServerResponse) << status;
  }
  transport->response = {200, R"({"version":"2.0","url":"http://pommelfield.net/2.0"})"};
  EXPECT_EQ(codeOf(checker), UrlError::Code::unsupportedURL);
  transport->response = {200, "<html>"};
  EXPECT_THROW(checker.latest(), platform::json::DecodeError);
  transport->failure = UrlError::Code::timedOut;
  EXPECT_EQ(codeOf(checker), UrlError::Code::timedOut);
}

TEST(NoUpdateCheckerTests, NeverConnects) {
  NoUpdateChecker checker;
  EXPECT_EQ(codeOf(checker), UrlError::Code::notConnectedToInternet);
  EXPECT_STREQ(pommelboxCoreVersion, "0.0.1-phase0");
}

}  // namespace
}  // namespace pommelbox
