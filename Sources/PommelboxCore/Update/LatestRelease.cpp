#include "PommelboxCore/Update/LatestRelease.h"

#include <nlohmann/json.hpp>

#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/Url.h"

namespace pommelbox {

bool LatestRelease::isTrustedURL() const {
  // The parser lower-cases the scheme; the scheme must be "https" as written.
  if (url.compare(0, 6, "https:") != 0) return false;
  const std::optional<platform::UrlComponents> parts = platform::UrlComponents::parse(url);
  if (!parts || !parts->host) return false;
  const std::string& host = *parts->host;
  const std::string domain = kReleaseFeedDomain;
  if (host == domain) return true;
  return host.size() > domain.size() + 1 && host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
         host[host.size() - domain.size() - 1] == '.';
}

void to_json(nlohmann::json& j, const LatestRelease& r) {
  j = {{"version", r.version}, {"url", r.url}};
  if (r.notes) j["notes"] = *r.notes;
}

void from_json(const nlohmann::json& j, LatestRelease& r) {
  const platform::json::ObjectReader reader(j);
  r.version = reader.text("version");
  r.url = reader.text("url");
  if (!platform::UrlComponents::parse(r.url) || r.url.empty()) {
    throw platform::json::DecodeError("url", "not a valid URL");
  }
  r.notes = reader.optionalText("notes");
}

}  // namespace pommelbox
