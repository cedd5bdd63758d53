/*
 * Shares the Finder request URLs' scheme and parsing: build assembles a URL from a host and query
 * items, queryItems accepts only our scheme and the expected host, and isPlainAbsolutePath screens
 * each path a request carries.
 */
#include "PommelboxCore/Pro/FinderRequestURL.h"

#include "Platform/Foundation/Unicode.h"

namespace pommelbox::FinderRequestURL {

std::optional<std::string> build(std::string_view host, const std::vector<platform::QueryItem>& items) {
  platform::UrlComponents url;
  url.scheme = scheme;
  url.host = std::string(host);
  url.queryItems = items;
  return url.string();
}

std::optional<std::vector<platform::QueryItem>> queryItems(std::string_view url, std::string_view host) {
  // The parser lower-cases the scheme; ours must be written in lower case.
  const std::string_view prefix = "pommelbox:";
  // Case-sensitive and checked before parsing, so an upper-case scheme that would parse to ours is
  // refused here.
  if (!url.starts_with(prefix)) return std::nullopt;
  std::optional<platform::UrlComponents> parts = platform::UrlComponents::parse(url);
  // The host is compared exactly, so one request's URL is never read as another's.
  if (!parts || parts->scheme != scheme || parts->host != host || !parts->queryItems) return std::nullopt;
  return std::move(*parts->queryItems);
}

std::optional<std::string> firstValue(const std::vector<platform::QueryItem>& items, std::string_view name) {
  for (const platform::QueryItem& item : items) {
    // Returns the first match even when its value is absent; a later item of the same name is
    // never consulted.
    if (item.name == name) return item.value;
  }
  return std::nullopt;
}

bool isPlainAbsolutePath(std::string_view path) {
  if (!path.starts_with('/') || !platform::unicode::isValidUtf8(path)) return false;
  // Checked per decoded code point, so multi-byte format characters are caught, not only ASCII
  // controls.
  for (const char32_t cp : platform::unicode::toUtf32(path)) {
    if (platform::unicode::isControlOrFormat(cp)) return false;
  }
  return true;
}

}  // namespace pommelbox::FinderRequestURL
