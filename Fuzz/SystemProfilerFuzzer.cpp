// The system profiler's USB, Thunderbolt and Bluetooth reports are JSON whose
// names and nesting come from whatever is plugged in. Any bytes must give a
// device list with each id once, sorted by bus, and powers above zero.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "PommelboxCore/Devices/ConnectedDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto devices = pommelbox::ConnectedDeviceParser::parse(bytes);
  std::set<std::string> ids;
  for (std::size_t i = 0; i < devices.size(); ++i) {
    if (!ids.insert(devices[i].id).second) std::abort();
    if (devices[i].powerMilliamps && *devices[i].powerMilliamps <= 0) std::abort();
    if (i > 0 && devices[i].bus < devices[i - 1].bus) std::abort();
  }
  return 0;
}
