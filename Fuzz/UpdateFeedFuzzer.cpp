// The update feed is a server's answer read over the network: any body must
// decode to a release or be refused with the JSON reader's errors, and a
// release that decodes must survive its own JSON form unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string_view>

#include "Platform/Foundation/JsonValue.h"
#include "PommelboxCore/Update/LatestRelease.h"

using pommelbox::LatestRelease;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto body = platform::json::parse(text);
  if (!body) return 0;
  LatestRelease release;
  try {
    release = body->get<LatestRelease>();
  } catch (const platform::json::DecodeError&) {
    return 0;
  }
  (void)release.isTrustedURL();
  const nlohmann::json encoded = release;
  const auto reread = platform::json::parse(encoded.dump());
  if (!reread) std::abort();
  try {
    if (!(reread->get<LatestRelease>() == release)) std::abort();
  } catch (const std::exception&) {
    std::abort();
  }
  return 0;
}
