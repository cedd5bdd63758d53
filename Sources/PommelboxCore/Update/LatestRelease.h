#pragma once
// One entry of the update feed: {"version", "url", "notes"}.

#include <cstddef>
#include <optional>
#include <string>

#include "Platform/Foundation/Json.h"

namespace pommelbox {

// The maker's domain: the feed's host and the only links opened.
inline constexpr const char* kReleaseFeedDomain = "pommelfield.net";

// What a feed's version text may be: at most this long, of ASCII letters,
// digits, dots and hyphens.
inline constexpr std::size_t kMaximumVersionLength = 64;

struct LatestRelease {
  std::string version;
  std::string url;
  std::optional<std::string> notes;

  // "https" exactly, on the maker's domain or one of its subdomains, judged
  // on the host as written: a plain DNS name (letters, digits, hyphens,
  // dots) with no escapes and no user information before it.
  bool isTrustedURL() const;

  bool operator==(const LatestRelease&) const = default;
};

// The feed's JSON form. Decoding throws platform::json::DecodeError when
// "version" or "url" is missing or not a string, "version" is not a version
// text as above, or "url" is not a URL. Control characters other than line
// breaks and tabs, and the characters that override the direction of text,
// are removed from "notes" (they could make the notes show other text).
void to_json(platform::json::Value& j, const LatestRelease& release);
void from_json(const platform::json::Value& j, LatestRelease& release);

}  // namespace pommelbox
