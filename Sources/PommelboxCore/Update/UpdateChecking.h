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

class UpdateChecking {
 public:
  virtual ~UpdateChecking() = default;
  // Blocks the calling (background) thread until the feed answered. Throws
  // platform::network::UrlError for transfer failures, a status other than
  // 200 (badServerResponse), a body over kMaximumFeedSize
  // (dataLengthExceedsMaximum) and an untrusted link (unsupportedURL), and
  // platform::json::DecodeError for a body that is not a release entry.
  virtual LatestRelease latest() = 0;
};

class NoUpdateChecker final : public UpdateChecking {
 public:
  LatestRelease latest() override;  // always notConnectedToInternet
};

class LiveUpdateChecker final : public UpdateChecking {
 public:
  explicit LiveUpdateChecker(std::string currentVersion,
                             std::shared_ptr<platform::network::HttpTransport> transport = nullptr);

  const std::string& currentVersion() const { return currentVersion_; }
  static const std::string& endpoint();

  LatestRelease latest() override;

 private:
  std::string currentVersion_;
  std::shared_ptr<platform::network::HttpTransport> transport_;
};

}  // namespace pommelbox
