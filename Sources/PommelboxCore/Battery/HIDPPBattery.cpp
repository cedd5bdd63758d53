/*
 * Builds and checks the HID++ long reports used to find a battery feature's index and then query
 * it. The caller sends featureQuery and reads the index from the reply with featureIndex. It then
 * sends batteryQuery with that index and decodes the reply with parseBattery. The software id is
 * ORed into every function byte.
 */
#include "PommelboxCore/Battery/HIDPPBattery.h"

namespace pommelbox::HIDPPBattery {

namespace {
constexpr std::uint8_t kSoftwareID = 0x01;
}

std::optional<Feature> featureFromRaw(std::uint16_t raw) {
  for (Feature f : allFeatures) {
    // A linear match over allFeatures; an unknown id gives none.
    if (static_cast<std::uint16_t>(f) == raw) return f;
  }
  return std::nullopt;
}

Report featureQuery(Feature feature, std::uint8_t deviceIndex) {
  const auto id = static_cast<std::uint16_t>(feature);
  Report r{};
  r[0] = longReportID;
  r[1] = deviceIndex;
  r[2] = 0x00;                // root feature
  r[3] = 0x00 | kSoftwareID;  // function 0: get feature
  // The 16-bit feature id is written high byte first, so 0x1004 becomes 0x10 then 0x04.
  r[4] = static_cast<std::uint8_t>(id >> 8);
  r[5] = static_cast<std::uint8_t>(id & 0xFF);
  return r;
}

Report batteryQuery(Feature feature, std::uint8_t index, std::uint8_t deviceIndex) {
  Report r{};
  r[0] = longReportID;
  r[1] = deviceIndex;
  r[2] = index;
  // Unified battery reads its status with function 1; battery status with function 0.
  r[3] = static_cast<std::uint8_t>((feature == Feature::unified ? 0x10 : 0x00) | kSoftwareID);
  return r;
}

std::optional<std::uint8_t> featureIndex(std::span<const std::uint8_t> reply) {
  // Byte 2 must be the root feature's index 0, so a reply to another request is not taken for the
  // lookup.
  if (reply.size() < 5 || reply[0] != longReportID || reply[2] != 0x00 || reply[4] == 0x00) return std::nullopt;
  return reply[4];
}

std::optional<BatteryState> parseBattery(Feature feature, std::uint8_t index, std::span<const std::uint8_t> reply) {
  // Matching byte 2 against the queried index ties the reply to this feature.
  if (reply.size() < 7 || reply[0] != longReportID || reply[2] != index || reply[4] > 100) return std::nullopt;
  const std::uint8_t status = reply[6];
  const bool charging =
      feature == Feature::unified ? (status == 1 || status == 2) : (status == 1 || status == 2 || status == 4);
  return BatteryState{reply[4], charging};
}

}  // namespace pommelbox::HIDPPBattery
