// The Bluetooth report is the system profiler's JSON output, whose shape
// changes between system versions and with whatever accessories are paired:
// any bytes must give readings (or none) with levels in range, sorted by name
// (names compare in their canonical composed form).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Platform/Foundation/Unicode.h"
#include "PommelboxCore/Battery/BluetoothBatteryParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto readings = pommelbox::BluetoothBatteryParser::parse(bytes);
  for (std::size_t i = 0; i < readings.size(); ++i) {
    if (readings[i].percent() < 0 || readings[i].percent() > 100) std::abort();
    if (i > 0 && platform::unicode::nfc(readings[i].name()) < platform::unicode::nfc(readings[i - 1].name())) {
      std::abort();
    }
  }
  (void)pommelbox::BluetoothBatteryParser::kind(bytes);
  return 0;
}
