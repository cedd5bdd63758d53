// The rule file is edited by hand, copied from the earlier product and read
// back after crashes: any text must decode or be refused with the designed
// error, and a Config that decodes must encode to a text that decodes to the
// same Config and encodes to the same text again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "PommelboxCore/Config/ConfigCoding.h"

namespace coding = pommelbox::ConfigCoding;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  pommelbox::Config config;
  try {
    config = coding::decode(text);
  } catch (const coding::DecodingError&) {
    return 0;
  }
  if (coding::probeSchemaVersion(text) != config.schemaVersion) std::abort();
  const std::string encoded = coding::encode(config);
  pommelbox::Config again;
  try {
    again = coding::decode(encoded);
  } catch (const coding::DecodingError&) {
    std::abort();
  }
  if (!(again == config)) std::abort();
  if (coding::encode(again) != encoded) std::abort();
  return 0;
}
