#include "PommelboxCore/Update/LatestRelease.h"

#include <algorithm>
#include <string_view>

#include "Platform/Foundation/JsonValue.h"
#include "Platform/Foundation/Unicode.h"
#include "Platform/Foundation/Url.h"

namespace pommelbox {

namespace {

bool isDnsCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The host exactly as the URL writes it; none when the authority holds user
// information, an escape, or anything else than a DNS name and a port.
std::optional<std::string_view> rawDnsHost(std::string_view url) {
  constexpr std::string_view prefix = "https://";
  if (!url.starts_with(prefix)) return std::nullopt;
  std::string_view authority = url.substr(prefix.size());
  authority = authority.substr(0, authority.find_first_of("/?#"));
  std::string_view host = authority;
  if (const std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
    const std::string_view port = authority.substr(colon + 1);
    if (port.empty() || port.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    host = authority.substr(0, colon);
  }
  if (host.empty() || host.front() == '.' || host.back() == '.' || host.find("..") != std::string_view::npos) {
    return std::nullopt;
  }
  for (const char c : host) {
    if (!isDnsCharacter(c)) return std::nullopt;
  }
  return host;
}

bool isVersionCharacter(char c) { return isDnsCharacter(c); }

// Code points that must not reach a view: C0 controls except line feed and
// tab, DEL, C1 controls, and the explicit direction embeddings, overrides
// and isolates.
bool isHidden(char32_t c) {
  if (c == U'\n' || c == U'\t') return false;
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::string withoutHiddenCharacters(const std::string& text) {
  std::u32string codePoints = platform::unicode::toUtf32(text);
  std::erase_if(codePoints, isHidden);
  return platform::unicode::fromUtf32(codePoints);
}

}  // namespace

bool LatestRelease::isTrustedURL() const {
  // The scheme must be "https" as written; the parser would lower-case it.
  const std::optional<std::string_view> host = rawDnsHost(url);
  if (!host) return false;
  // What opens the link must see the host that was judged.
  const std::optional<platform::UrlComponents> parts = platform::UrlComponents::parse(url);
  if (!parts || parts->host != *host) return false;
  const std::string_view domain = kReleaseFeedDomain;
  if (*host == domain) return true;
  return host->size() > domain.size() + 1 && host->ends_with(domain) &&
         (*host)[host->size() - domain.size() - 1] == '.';
}

void to_json(platform::json::Value& j, const LatestRelease& r) {
  j = {{"version", r.version}, {"url", r.url}};
  if (r.notes) j["notes"] = *r.notes;
}

void from_json(const platform::json::Value& j, LatestRelease& r) {
  const platform::json::ObjectReader reader(j);
  r.version = reader.text("version");
  if (r.version.size() > kMaximumVersionLength ||
      !std::all_of(r.version.begin(), r.version.end(), isVersionCharacter)) {
    throw platform::json::DecodeError("version", "not a version of at most 64 letters, digits, dots and hyphens");
  }
  r.url = reader.text("url");
  if (!platform::UrlComponents::parse(r.url) || r.url.empty()) {
    throw platform::json::DecodeError("url", "not a valid URL");
  }
  r.notes = reader.optionalText("notes");
  if (r.notes) r.notes = withoutHiddenCharacters(*r.notes);
}

}  // namespace pommelbox
