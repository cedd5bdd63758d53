/*
 * Fetches the release feed and turns its answer into a LatestRelease, refusing anything the
 * UpdateChecking contract does not allow. LiveUpdateChecker falls back to a curl transport and the
 * maker's endpoint when given neither. Its latest() sends one bounded GET, checks status and size,
 * decodes the JSON and only then vets the decoded link. NoUpdateChecker stands in when checking is
 * off.
 */
#include "PommelboxCore/Update/UpdateChecking.h"

#include "Platform/Foundation/JsonValue.h"
#include "Platform/Network/HttpTransport.h"

namespace pommelbox {

using platform::network::UrlError;

LatestRelease NoUpdateChecker::latest() { throw UrlError(UrlError::Code::notConnectedToInternet); }

bool isAcceptableFeedURL(const std::string& url) {
  // Reuses the release-link rule on a throwaway entry; the empty version plays no part in
  // isTrustedURL.
  return LatestRelease{"", url, std::nullopt}.isTrustedURL() || platform::network::isLoopbackHTTP(url);
}

LiveUpdateChecker::LiveUpdateChecker(std::string currentVersion,
                                     std::shared_ptr<platform::network::HttpTransport> transport, std::string feed)
    : currentVersion_(std::move(currentVersion)),
      transport_(transport ? std::move(transport) : platform::network::makeCurlTransport()),
      feed_(feed.empty() ? std::string(endpoint()) : std::move(feed)) {}

const std::string& LiveUpdateChecker::endpoint() {
  static const std::string url = std::string("https://") + kReleaseFeedDomain + "/latest.json";
  return url;
}

LatestRelease LiveUpdateChecker::latest() {
  platform::network::Request request;
  request.url = feed_;
  request.method = "GET";
  request.headers = {{"User-Agent", "Pommelbox/" + currentVersion_}, {"Accept", "application/json"}};
  request.timeout = 60;
  request.idleTimeout = 10;
  request.maximumBodySize = kMaximumFeedSize;
  const platform::network::Response response = transport_->send(request);
  if (response.status != 200) throw UrlError(UrlError::Code::badServerResponse);
  // Whatever the transport let through, a feed this large is not one.
  if (response.body.size() > kMaximumFeedSize) throw UrlError(UrlError::Code::dataLengthExceedsMaximum);
  const platform::Result<platform::json::Value> body = platform::json::parse(response.body);
  if (!body) throw platform::json::DecodeError("", "the feed is not JSON");
  LatestRelease release = body->get<LatestRelease>();
  // Checked after decoding, so a well-formed entry whose url fails isTrustedURL still throws.
  if (!release.isTrustedURL()) throw UrlError(UrlError::Code::unsupportedURL);
  return release;
}

}  // namespace pommelbox
