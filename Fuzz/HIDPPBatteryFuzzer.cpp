// HID++ replies come from a USB receiver or a Bluetooth device, i.e. from
// hardware we do not control: any bytes must decode to nothing or to a level
// within 0...100, and only from a reply of the feature asked about.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "PommelboxCore/Battery/HIDPPBattery.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pommelbox::HIDPPBattery;
  if (size < 1) return 0;
  const std::uint8_t index = data[0];
  const std::span<const std::uint8_t> reply(data + 1, size - 1);
  if (auto found = featureIndex(reply); found && *found == 0) std::abort();
  for (Feature feature : allFeatures) {
    if (auto state = parseBattery(feature, index, reply)) {
      if (state->percent < 0 || state->percent > 100) std::abort();
      if (reply.size() < 3 || reply[0] != longReportID || reply[2] != index) std::abort();
    }
  }
  return 0;
}
