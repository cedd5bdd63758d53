// The accessory list is the text a power-management tool prints; its lines
// carry accessory names chosen by their makers. Any text must give readings
// with levels in range, never more than one per line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Platform/Foundation/Unicode.h"
#include "PommelboxCore/Battery/PowerAccessoryParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto readings = pommelbox::PowerAccessoryParser::parse(text);
  if (readings.size() > platform::unicode::lines(text).size()) std::abort();
  for (const auto& reading : readings) {
    if (reading.percent() < 0 || reading.percent() > 100) std::abort();
  }
  return 0;
}
