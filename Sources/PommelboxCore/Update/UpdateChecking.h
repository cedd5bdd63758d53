#pragma once
// Where the app learns about a newer release: the live checker reads the
// maker's feed over HTTPS; the null checker never finds one.

#include <cstddef>
#include <memory>
#include <string>

#include "PommelboxCore/Update/LatestRelease.h"

namespace platform::network {
class HttpTransport;
}

namespace pommelbox {

// The core library's own version.
inline constexpr const char* pommelboxCoreVersion = "0.0.1-phase0";

// A feed body longer than this is not read to its end.
inline constexpr std::size_t kMaximumFeedSize = 1024 * 1024;

// Points the app's update check elsewhere, for tests and a feed served
// locally: "off" turns the check off (nothing is sent), and a URL is read
// as the feed when it is https on the maker's domain or plain http to a
// loopback address (127.0.0.0/8, [::1]); anything else is refused, and
// then nothing is checked either. Unset or empty: the maker's feed.
inline constexpr const char* kUpdateFeedVariable = "POMMELBOX_UPDATE_FEED";
inline constexpr const char* kUpdateFeedOff = "off";

// Whether `url` may be read as the feed in the maker's place (see above).
bool isAcceptableFeedURL(const std::string& url);

class UpdateChecking {
 public:
  virtual ~UpdateChecking() = default;
  // Blocks the calling (background) thread until the feed answered. Throws
  // platform::network::UrlError for transfer failures, a status other than
  // 200 (badServerResponse), a body over kMaximumFeedSize
  // (dataLengthExceedsMaximum) and an untrusted link (unsupportedURL), and
  // platform::json::DecodeError for a body that is not a release entry.
  // Nothing else: callers treat any other exception as a fault.
  virtual LatestRelease latest() = 0;
};

class NoUpdateChecker final : public UpdateChecking {
 public:
  LatestRelease latest() override;  // always notConnectedToInternet
};

class LiveUpdateChecker final : public UpdateChecking {
 public:
  // Reads `feed` (an acceptable feed URL; empty: the maker's endpoint()).
  explicit LiveUpdateChecker(std::string currentVersion,
                             std::shared_ptr<platform::network::HttpTransport> transport = nullptr,
                             std::string feed = {});

  const std::string& currentVersion() const { return currentVersion_; }
  const std::string& feed() const { return feed_; }
  static const std::string& endpoint();

  LatestRelease latest() override;

 private:
  std::string currentVersion_;
  std::shared_ptr<platform::network::HttpTransport> transport_;
  std::string feed_;
};

}  // namespace pommelbox
