/*
 * Classifies a bundle identifier by lower-casing it once and testing the guest prefixes before the
 * screen prefixes; the first match decides.
 */
#include "PommelboxCore/Focus/RemoteApps.h"

#include <string>

#include "Platform/Foundation/Unicode.h"

namespace pommelbox::RemoteApps {

std::optional<Kind> kind(std::string_view bundleID) {
  // An empty identifier answers none before any lower-casing.
  if (bundleID.empty()) return std::nullopt;
  const std::string id = platform::unicode::lowercased(bundleID);
  for (std::string_view prefix : guestPrefixes) {
    if (id.starts_with(prefix)) return Kind::guestOS;
  }
  for (std::string_view prefix : screenPrefixes) {
    if (id.starts_with(prefix)) return Kind::remoteScreen;
  }
  return std::nullopt;
}

}  // namespace pommelbox::RemoteApps
