#pragma once
// One entry of the update feed: {"version", "url", "notes"}.

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace pommelbox {

// The maker's domain: the feed's host and the only links opened.
inline constexpr const char* kReleaseFeedDomain = "pommelfield.net";

struct LatestRelease {
  std::string version;
  std::string url;
  std::optional<std::string> notes;

  // "https" exactly, on the maker's domain or one of its subdomains.
  bool isTrustedURL() const;

  bool operator==(const LatestRelease&) const = default;
};

// The feed's JSON form. Decoding throws platform::json::DecodeError when
// "version" or "url" is missing or not a string, or "url" is not a URL.
void to_json(nlohmann::json& j, const LatestRelease& release);
void from_json(const nlohmann::json& j, LatestRelease& release);

}  // namespace pommelbox
