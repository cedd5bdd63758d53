/*
 * Carries HTTP requests over libcurl, which is loaded the first time it is needed.
 * CurlTransport::send builds one easy handle per request with protocol, TLS, timeout and size
 * limits, then streams the body into a BodyCollector through appendBody. Failures are mapped to
 * UrlError codes with codeFor. isLoopbackHTTP reads the URL with libcurl's own parser, so the
 * plain-HTTP exception is decided by the same reading that libcurl connects by. send uses it to
 * choose between local HTTP (no redirect, no proxy) and HTTPS only. makeOfflineTransport returns a
 * transport whose every send throws notConnectedToInternet.
 */
#include "Platform/Network/HttpTransport.h"

#include <cmath>
#include <optional>

#include "Platform/Network/CurlLibrary.h"

namespace platform::network {

// The message is the numeric code plus any detail: timedOut with detail "x" reads "URL error
// -1001: x", and with no detail just "URL error -1001".
UrlError::UrlError(Code code, const std::string& detail)
    : std::runtime_error("URL error " + std::to_string(static_cast<int>(code)) + (detail.empty() ? "" : ": " + detail)),
      code_(code) {}

namespace {

// Several TLS failures collapse into secureConnectionFailed, and any CURLcode not listed here
// becomes unknown.
UrlError::Code codeFor(CURLcode c) {
  using C = UrlError::Code;
  switch (c) {
    case CURLE_UNSUPPORTED_PROTOCOL: return C::unsupportedURL;
    case CURLE_URL_MALFORMAT: return C::badURL;
    case CURLE_COULDNT_RESOLVE_HOST: return C::cannotFindHost;
    case CURLE_COULDNT_CONNECT: return C::cannotConnectToHost;
    case CURLE_OPERATION_TIMEDOUT: return C::timedOut;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR: return C::secureConnectionFailed;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE: return C::networkConnectionLost;
    case CURLE_ABORTED_BY_CALLBACK: return C::cancelled;
    case CURLE_WEIRD_SERVER_REPLY: return C::badServerResponse;
    default: return C::unknown;
  }
}

// size * count is the chunk's length in bytes. A refused chunk fails the transfer, and send then
// reports it through body.exceeded() rather than through this code.
std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* out) {
  // Anything but the whole chunk makes libcurl end the transfer.
  return static_cast<BodyCollector*>(out)->append(std::string_view(data, size * count)) ? size * count : 0;
}

// "127.a.b.c", each part a decimal byte without leading zeros.
bool isLoopbackIPv4(const std::string& host) {
  std::size_t start = 0;
  for (int part = 0; part < 4; ++part) {
    // The last part runs to the end of the string, so trailing text such as "1.5" in "127.0.0.1.5"
    // reaches the digit check and fails there.
    const std::size_t end = part < 3 ? host.find('.', start) : host.size();
    // A missing dot fails here: "127.1" has no third dot, so find returns npos.
    if (end == std::string::npos || end == start || end - start > 3) return false;
    const std::string digits = host.substr(start, end - start);
    if (digits.find_first_not_of("0123456789") != std::string::npos) return false;
    if (digits.size() > 1 && digits[0] == '0') return false;
    const int value = std::stoi(digits);
    if (value > 255 || (part == 0 && value != 127)) return false;
    start = end + 1;
  }
  return true;
}

// A part of `url` as libcurl reads it, so that what is judged is what it
// would connect to.
std::optional<std::string> urlPart(const CurlLibrary& curl, CURLU* url, CURLUPart part) {
  char* text = nullptr;
  // An absent part (no user, for example) makes urlGet fail, which this reports as none.
  if (curl.urlGet(url, part, &text, 0) != CURLUE_OK || text == nullptr) return std::nullopt;
  std::string result(text);
  // The text is allocated by libcurl, so it is copied first and then handed back to curl_free.
  curl.freeText(text);
  return result;
}

class CurlTransport final : public HttpTransport {
 public:
  Response send(const Request& request) override {
    std::string failure;
    const CurlLibrary* library = CurlLibrary::load(&failure);
    // A library that cannot be loaded surfaces as unknown, with load's reason as the detail.
    if (library == nullptr) throw UrlError(UrlError::Code::unknown, failure);
    const CurlLibrary& lib = *library;
    CURL* curl = lib.easyInit();
    if (curl == nullptr) throw UrlError(UrlError::Code::unknown, "no transfer handle");
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.headers) headers = lib.slistAppend(headers, (name + ": " + value).c_str());
    Response response;
    lib.easySetopt(curl, CURLOPT_URL, request.url.c_str());
    lib.easySetopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    lib.easySetopt(curl, CURLOPT_HTTPHEADER, headers);
    // Only HTTPS, for the request and for any redirect it follows; a local
    // feed stays on this machine.
    const bool local = isLoopbackHTTP(request.url);
    lib.easySetopt(curl, CURLOPT_PROTOCOLS_STR, local ? "http" : "https");
    lib.easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // Redirects stay off for a local feed. Otherwise up to five are followed, and each must be
    // https.
    lib.easySetopt(curl, CURLOPT_FOLLOWLOCATION, local ? 0L : 1L);
    if (local) lib.easySetopt(curl, CURLOPT_NOPROXY, "*");
    lib.easySetopt(curl, CURLOPT_MAXREDIRS, 5L);
    lib.easySetopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    lib.easySetopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    lib.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Closes the connection after this transfer, so nothing is kept for the next request.
    lib.easySetopt(curl, CURLOPT_FORBID_REUSE, 1L);
    // Seconds to milliseconds: the default 60 becomes 60000.
    lib.easySetopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(std::lround(request.timeout * 1000)));
    lib.easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::lround(request.idleTimeout * 1000)));
    // Less than one byte a second for the idle time counts as stalled.
    lib.easySetopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Rounded up, so an idleTimeout of 2.5 gives 3 seconds and a fraction never becomes 0.
    lib.easySetopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::ceil(request.idleTimeout)));
    BodyCollector body{request.maximumBodySize};
    // A body announced as too large is refused before it comes.
    lib.easySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maximumBodySize));
    lib.easySetopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    lib.easySetopt(curl, CURLOPT_WRITEDATA, &body);
    // The buffer is on this frame, so it outlives easyPerform, which is the only call that writes
    // to it.
    char error[CURL_ERROR_SIZE] = {0};
    lib.easySetopt(curl, CURLOPT_ERRORBUFFER, error);
    const CURLcode result = lib.easyPerform(curl);
    // Read even when the transfer failed; status stays 0 if no response arrived.
    lib.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    // Both are freed before any throw below, so a failed transfer releases them too.
    lib.slistFreeAll(headers);
    lib.easyCleanup(curl);
    // Checked before the CURLcode: a chunk refused by appendBody ends the transfer with a write
    // error, which codeFor would turn into unknown.
    if (body.exceeded() || result == CURLE_FILESIZE_EXCEEDED) {
      throw UrlError(UrlError::Code::dataLengthExceedsMaximum,
                     "the body is longer than " + std::to_string(request.maximumBodySize) + " bytes");
    }
    // libcurl's own detail is preferred when it wrote one; otherwise the generic text for the code
    // is used.
    if (result != CURLE_OK) throw UrlError(codeFor(result), error[0] ? error : lib.easyStrerror(result));
    response.body = body.take();
    return response;
  }
};

}  // namespace

bool BodyCollector::append(std::string_view chunk) {
  // body_ never grows past limit_, so the subtraction cannot wrap. With limit 10 and 8 bytes kept,
  // a 3-byte chunk exceeds the 2 left. Once exceeded, every later chunk is refused too.
  if (exceeded_ || chunk.size() > limit_ - body_.size()) {
    exceeded_ = true;
    return false;
  }
  body_.append(chunk);
  return true;
}

bool isLoopbackHTTP(const std::string& url) {
  // Judged as libcurl reads it; without the library nothing is carried.
  const CurlLibrary* curl = CurlLibrary::load();
  if (curl == nullptr) return false;
  // With a URL handle, failure at any step leaves loopback false.
  CURLU* parsed = curl->url();
  if (parsed == nullptr) return false;
  bool loopback = false;
  if (curl->urlSet(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
      urlPart(*curl, parsed, CURLUPART_SCHEME) == "http" && !urlPart(*curl, parsed, CURLUPART_USER) &&
      !urlPart(*curl, parsed, CURLUPART_PASSWORD)) {
    const auto host = urlPart(*curl, parsed, CURLUPART_HOST);
    // libcurl reports an IPv6 host in brackets, hence "[::1]". Names such as "localhost" are never
    // accepted.
    loopback = host && (*host == "[::1]" || isLoopbackIPv4(*host));
  }
  curl->urlCleanup(parsed);
  return loopback;
}

// Each call makes a new transport, and the transport keeps no state between sends.
std::shared_ptr<HttpTransport> makeCurlTransport() { return std::make_shared<CurlTransport>(); }

std::shared_ptr<HttpTransport> makeOfflineTransport() {
  class Offline final : public HttpTransport {
   public:
    Response send(const Request&) override { throw UrlError(UrlError::Code::notConnectedToInternet); }
  };
  return std::make_shared<Offline>();
}

}  // namespace platform::network
