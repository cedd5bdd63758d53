#pragma once
// HTTP for the few requests the product makes (the update feed). Every
// request is ephemeral: no cookies, no cache, no stored credentials, no
// connection kept for the next one. HTTPS only, with the peer's certificate
// and host name verified against the system's trust store; the one
// exception is plain HTTP to a loopback address written as such
// (`isLoopbackHTTP`), a feed served on this machine for tests, which never
// goes through a proxy and follows no redirect.

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::network {

struct Request {
  std::string url;
  std::string method = "GET";
  std::vector<std::pair<std::string, std::string>> headers;
  double timeout = 60;      // the whole request
  double idleTimeout = 10;  // no byte received for this long
  // A longer body is not read to its end: the transfer stops and fails with
  // dataLengthExceedsMaximum.
  std::size_t maximumBodySize = 1024 * 1024;
};

struct Response {
  long status = 0;
  std::string body;
};

// The failure of a transfer, with the platform URL-loading error codes.
class UrlError : public std::runtime_error {
 public:
  enum class Code : int {
    unknown = -1,
    cancelled = -999,
    badURL = -1000,
    timedOut = -1001,
    unsupportedURL = -1002,
    cannotFindHost = -1003,
    cannotConnectToHost = -1004,
    networkConnectionLost = -1005,
    notConnectedToInternet = -1009,
    badServerResponse = -1011,
    dataLengthExceedsMaximum = -1103,
    secureConnectionFailed = -1200,
  };
  explicit UrlError(Code code, const std::string& detail = {});
  Code code() const { return code_; }

 private:
  Code code_;
};

// The receiving side of a transfer: collects the body as it arrives and
// refuses the first chunk that would take it past the limit, so that a
// transport stops reading there.
class BodyCollector {
 public:
  explicit BodyCollector(std::size_t limit) : limit_(limit) {}
  // False (nothing kept of the chunk) once the body would pass the limit.
  bool append(std::string_view chunk);
  bool exceeded() const { return exceeded_; }
  std::string take() { return std::move(body_); }

 private:
  std::size_t limit_;
  std::string body_;
  bool exceeded_ = false;
};

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  // Blocks until the response has arrived; throws UrlError.
  virtual Response send(const Request& request) = 0;
};

// "http://" to 127.0.0.0/8 or [::1], as an address, without user
// information: the plain HTTP the live transport carries.
bool isLoopbackHTTP(const std::string& url);

// The live transport over libcurl, which is loaded by the first request or
// loopback check (CurlLibrary.h).
std::shared_ptr<HttpTransport> makeCurlTransport();
// A machine without a network: every request fails with
// notConnectedToInternet and nothing leaves the process.
std::shared_ptr<HttpTransport> makeOfflineTransport();

}  // namespace platform::network
