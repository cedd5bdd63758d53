// Device profiles are read back from the settings file, which the user or an
// older version may have written: any JSON decodes to a profile or throws the reader's DecodeError,
// and a decoded profile encodes to JSON that decodes to the same profile.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "Platform/Foundation/JsonValue.h"
#include "PommelboxCore/Devices/DeviceProfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto document = platform::json::parse(text);
  if (!document) return 0;
  std::optional<pommelbox::DeviceProfile> profile;
  try {
    profile = pommelbox::deviceProfileFromJSON(platform::json::ObjectReader(*document));
  } catch (const platform::json::DecodeError&) {
    return 0;
  }
  const auto reread = platform::json::parse(platform::json::encode(nlohmann::json(*profile)));
  if (!reread || !(pommelbox::deviceProfileFromJSON(platform::json::ObjectReader(*reread)) == *profile)) std::abort();
  (void)pommelbox::DeviceProfilePlanner::resolve({profile->device}, {*profile}, {}, std::nullopt);
  return 0;
}
