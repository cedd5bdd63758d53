// "battery-history.json" sits in the user's folder and may be damaged or
// written by another version: decoding any JSON gives the entries or throws,
// and what decodes encodes back to a document that decodes the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Platform/Foundation/Json.h"
#include "PommelboxCore/Battery/BatteryHistory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto document = platform::json::parse(text);
  if (!document) return 0;
  std::vector<pommelbox::BatteryHistoryEntry> entries;
  try {
    entries = pommelbox::BatteryHistory::decodeFile(*document);
  } catch (const std::exception&) {
    return 0;
  }
  const auto encoded = platform::json::encode(pommelbox::BatteryHistory::encodeFile(entries));
  const auto reread = platform::json::parse(encoded);
  if (!reread || pommelbox::BatteryHistory::decodeFile(*reread) != entries) std::abort();
  return 0;
}
