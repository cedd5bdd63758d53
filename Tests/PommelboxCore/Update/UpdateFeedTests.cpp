#include <gtest/gtest.h>

#include "Platform/Foundation/JsonValue.h"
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
      // The digits of a suffix are not part of the number before it:
      // "1.2-beta3" is a pre-release of 1.2, not 1.23.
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
  for (const auto& [url, trusted] : cases)
    EXPECT_EQ((LatestRelease{"1", url, std::nullopt}.isTrustedURL()), trusted) << url;
}

TEST(LatestReleaseTests, DecodesTheFeedObject) {
  const auto release =
      nlohmann::json::parse(R"({"version":"1.2","url":"https://pommelfield.net/a","extra":1})").get<LatestRelease>();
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

// Links crafted so that a check of the decoded host passes while the link
// goes elsewhere: the check judges the host as written.
TEST(LatestReleaseTests, CraftedLinksAreNotTrusted) {
  const std::pair<const char*, bool> cases[] = {
      {"https://evil.example%2F.pommelfield.net/", false},
      {"https://evil.example%2f.pommelfield.net/", false},
      {"https://evil%2Eexample.pommelfield.net/", false},
      {"https://evil.example%00.pommelfield.net/", false},
      {"https://pommelfield.net%2F@evil.example/", false},
      {"https://pommelfield.net@evil.example/", false},
      {"https://evil.example@pommelfield.net/", false},
      {"https://user:secret@pommelfield.net/", false},
      {"https://pommelfield.net:443@evil.example/", false},
      {"https://evil.example\\.pommelfield.net/", false},
      {"https://evil.example\\@pommelfield.net/", false},
      {"https://evil.example/.pommelfield.net", false},
      {"https://evil.example?.pommelfield.net", false},
      {"https://evil.example#.pommelfield.net", false},
      {"https://pommelfield.net\t.evil.example/", false},
      {"https://[::1]/pommelfield.net", false},
      {"https://pommelfield.net./x", false},
      {"https://.pommelfield.net/x", false},
      {"https://a..pommelfield.net/x", false},
      {"https://pommelfield.net:/x", false},
      {"https://pommelfield.net:44x3/x", false},
      {"https://\xEF\xBD\x81.pommelfield.net/", false},  // a full-width letter
      {"https://pommelfield.net\xE3\x80\x82"
       "evil.example/",
       false},  // an ideographic full stop
      {"https://xn--80ak6aa92e.pommelfield.net/x", true},
      {"https://releases.pommelfield.net:8443/x", true},
      {"https://pommelfield.net", true},
      // The domain compares exactly, letter case included.
      {"https://Releases.pommelfield.net/x", true},
      {"https://POMMELFIELD.NET/x", false},
  };
  for (const auto& [url, trusted] : cases)
    EXPECT_EQ((LatestRelease{"1", url, std::nullopt}.isTrustedURL()), trusted) << url;
}

TEST(LatestReleaseTests, VersionTextsAreShortAndPlain) {
  const std::pair<std::string, bool> cases[] = {
      {"1.2.3", true},
      {"2.0-rc1", true},
      {"v2", true},
      {"", true},
      {std::string(64, '9'), true},
      {std::string(65, '9'), false},
      {"1.0 beta", false},
      {"1.0+build.5", false},
      {"1.0\xE2\x80\xAE", false},  // a right-to-left override
      {"\xEF\xBC\x91.0", false},   // a full-width digit
      {"1.0\n", false},
      {"1_0", false},
  };
  for (const auto& [version, accepted] : cases) {
    const nlohmann::json feed = {{"version", version}, {"url", "https://pommelfield.net/a"}};
    if (accepted) {
      EXPECT_EQ(feed.get<LatestRelease>().version, version);
    } else {
      EXPECT_THROW(feed.get<LatestRelease>(), platform::json::DecodeError) << version;
    }
  }
}

TEST(LatestReleaseTests, NotesLoseControlAndDirectionCharacters) {
  const nlohmann::json feed = {
      {"version", "2.0"},
      {"url", "https://pommelfield.net/a"},
      {"notes",
       "Fixes:\r\n\t- crash\x01\x1B[31m\x7F\xC2\x85 \xE2\x80\xAEtxt.exe\xE2\x81\xA6\xE2\x81\xA9 \xED\x95\x9C\xEA\xB8\x80 \xE2\x80\x8F"},
  };
  EXPECT_EQ(feed.get<LatestRelease>().notes, "Fixes:\n\t- crash[31m txt.exe \xED\x95\x9C\xEA\xB8\x80 \xE2\x80\x8F");
}

// Plays a server that streams the body in pieces through the same
// collector as the live transport, counting what it had to produce.
class StreamingTransport : public platform::network::HttpTransport {
 public:
  explicit StreamingTransport(std::size_t bodySize) : bodySize_(bodySize) {}
  std::size_t produced = 0;
  platform::network::Response send(const platform::network::Request& request) override {
    platform::network::BodyCollector body{request.maximumBodySize};
    const std::string chunk(16 * 1024, ' ');
    while (produced < bodySize_) {
      const std::size_t n = std::min(chunk.size(), bodySize_ - produced);
      produced += n;
      if (!body.append(std::string_view(chunk).substr(0, n))) throw UrlError(UrlError::Code::dataLengthExceedsMaximum);
    }
    return {200, body.take()};
  }

 private:
  std::size_t bodySize_;
};

TEST(LiveUpdateCheckerTests, AHundredMegabyteFeedFailsAtOneMebibyte) {
  auto stream = std::make_shared<StreamingTransport>(100u * 1000 * 1000);
  LiveUpdateChecker checker("dev", stream);
  EXPECT_EQ(codeOf(checker), UrlError::Code::dataLengthExceedsMaximum);
  EXPECT_LE(stream->produced, kMaximumFeedSize + 16 * 1024);

  // A transport that ignores the limit does not get a large body through.
  auto careless = std::make_shared<FakeTransport>();
  careless->response = {200, std::string(kMaximumFeedSize + 1, ' ')};
  LiveUpdateChecker second("dev", careless);
  EXPECT_EQ(codeOf(second), UrlError::Code::dataLengthExceedsMaximum);
  EXPECT_EQ(careless->last.maximumBodySize, kMaximumFeedSize);

  // A feed of exactly the limit is read.
  std::string padded = R"({"version":"2.0","url":"https://pommelfield.net/2.0"})";
  padded.resize(kMaximumFeedSize, ' ');
  careless->response = {200, padded};
  EXPECT_EQ(second.latest().version, "2.0");
}

TEST(BodyCollectorTests, StopsAtTheFirstChunkPastTheLimit) {
  platform::network::BodyCollector body{10};
  EXPECT_TRUE(body.append("12345"));
  EXPECT_TRUE(body.append("67890"));
  EXPECT_FALSE(body.exceeded());
  EXPECT_FALSE(body.append("x"));
  EXPECT_TRUE(body.exceeded());
  EXPECT_FALSE(body.append(""));  // and stays refused
  EXPECT_EQ(body.take(), "1234567890");
}

}  // namespace
}  // namespace pommelbox
