#pragma once
// Battery levels of Logitech receivers and devices that speak HID++ 2.0,
// read synchronously on the calling thread, whose run loop runs while the
// devices answer. One read takes 0.2 s to enumerate plus up to about 5.3 s
// per interface that is slow to answer, so it never runs on the main thread.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "PommelboxCore/Battery/BatteryReading.h"

namespace platform {
class HIDDevice;
class HIDSystem;
class Logger;
class RunLoop;
}  // namespace platform

namespace pommelbox::LogitechBattery {

// The readings of every answering device, in the order the HID manager lists
// the devices; empty when nothing answers. `loop` is the calling thread's.
std::vector<BatteryReading> read(platform::HIDSystem& hid, platform::RunLoop& loop);

const platform::Logger& log();

// The one request/reply step of a read, open for tests.
namespace detail {

// The last long report the input-report callback received for the device
// being queried; the callback's context.
struct Box {
  std::optional<std::vector<std::uint8_t>> reply;
};

// Stores a report delivered to the input-report callback in `box`: only long
// reports, at most their first 20 bytes.
void receive(Box* box, std::uint32_t reportID, const std::uint8_t* report, std::size_t length);

// Sends `request` (its first byte is its report id) to an open device whose
// input reports go to `box` on `loop`, and waits up to `timeout` seconds for
// a reply; sends once more when the send fails or nothing came back.
std::optional<std::vector<std::uint8_t>> exchange(platform::HIDDevice& device, platform::RunLoop& loop,
                                                  std::span<const std::uint8_t> request, Box& box, double timeout);

}  // namespace detail

}  // namespace pommelbox::LogitechBattery
