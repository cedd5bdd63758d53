#pragma once
// URL components (RFC 3986): parsing a URL text into decoded parts, building
// one from parts with percent-encoding, and file URLs for local paths.
//
// Parsing is strict and never throws: a text with spaces, control or
// non-ASCII characters, a bad percent escape, an unparsable port, parts
// that do not decode to UTF-8, or a path without a host that decodes to
// start with "//" gives none. Components are kept decoded, so
// `string()` is the canonical encoding of the parts, not necessarily the
// text that was parsed ("%7e" comes back as "~", "%2F" in a path as "/").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct QueryItem {
  std::string name;
  std::optional<std::string> value;  // none for "?flag", "" for "?flag="
  bool operator==(const QueryItem&) const = default;
};

// Which characters a component keeps as they are; all others are
// percent-encoded as UTF-8 bytes.
enum class UrlPart { user, password, host, path, query, queryItem, fragment };

std::string percentEncoded(std::string_view text, UrlPart part);
// None when an escape is not "%" and two hexadecimal digits, or the decoded
// bytes are not UTF-8.
std::optional<std::string> percentDecoded(std::string_view text);

struct UrlComponents {
  std::string scheme;  // lower case; empty for a relative reference
  std::optional<std::string> user;
  std::optional<std::string> password;
  std::optional<std::string> host;  // present (maybe empty) when there is an authority ("//")
  std::optional<std::uint16_t> port;
  std::string path;
  // None when there is no "?". Items are split at "&" and at the first "=".
  std::optional<std::vector<QueryItem>> queryItems;
  std::optional<std::string> fragment;

  static std::optional<UrlComponents> parse(std::string_view text);

  // None when the parts cannot form a URL: an invalid scheme, user, password
  // or port without a host, a path not starting with "/" after a host, or a
  // path starting with "//" without one.
  std::optional<std::string> string() const;

  // The value of the first query item named `name` (none when absent or
  // without a value).
  std::optional<std::string> queryValue(std::string_view name) const;

  bool operator==(const UrlComponents&) const = default;
};

// "file:///..." for an absolute path ("/" appended for a directory); none for
// a relative or empty path, or one that is not UTF-8 or holds NUL.
std::optional<UrlComponents> fileUrl(std::string_view absolutePath, bool isDirectory = false);
// The local path of a "file:" URL whose host is empty or "localhost", with
// any trailing "/" removed (except for "/" itself); none for other URLs and
// for paths that contain NUL.
std::optional<std::string> filePath(const UrlComponents& url);

}  // namespace platform
