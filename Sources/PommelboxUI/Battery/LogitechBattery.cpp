/*
 * Reads battery levels over HID++ from Logitech HID interfaces on the caller's run loop. read()
 * opens a HID manager matching the vendor, runs the loop briefly so devices are listed, then
 * queries each interface whose report descriptor declares the long report, at most one success per
 * product name. query opens the device, routes its input reports into a Box through
 * detail::receive, and tries each feature in turn: first it looks up the feature's index, then it
 * asks for the battery state, and the first reply that parses gives the reading. exchange sends a
 * request up to twice and runs the loop in short slices until a reply lands in the box or the
 * timeout passes.
 */
#include "PommelboxUI/Battery/LogitechBattery.h"

#include <algorithm>
#include <array>
#include <set>
#include <string>

#include "Platform/Foundation/Log.h"
#include "Platform/HID/HIDManager.h"
#include "PommelboxCore/Battery/HIDPPBattery.h"

namespace pommelbox::LogitechBattery {
namespace {

constexpr std::int64_t logitechVendorID = 0x046D;
// Seconds the loop runs after the manager opens, so that it can list the matching devices.
constexpr double enumerationTime = 0.2;
constexpr std::uint8_t deviceIndex = 0xFF;
constexpr std::size_t reportBufferSize = 64;
constexpr double leadTimes[] = {0.08, 0.25};  // before the first and the second send
// Seconds to wait for a reply after each successful send.
constexpr double replyTimeout = 0.5;
// The loop runs in slices this long while waiting, so a reply is noticed within about 20 ms of
// arriving.
constexpr double waitSlice = 0.02;

// Lower-case hexadecimal without a prefix, as status codes are logged.
std::string hex(std::uint32_t value) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  do {
    // Digits are added at the front, least significant first: 0x2c gives "c", then "2c". The
    // do-while loop makes 0 give "0".
    text.insert(text.begin(), digits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return text;
}

// The first `count` bytes as "11 FF 00 …"; "none" without a reply.
std::string hexBytes(const std::optional<std::vector<std::uint8_t>>& bytes, std::size_t count) {
  if (!bytes) return "none";
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text;
  // Stops at the shorter of `count` and the reply, so an empty reply gives "".
  for (std::size_t i = 0; i < std::min(count, bytes->size()); ++i) {
    if (i > 0) text += ' ';
    text += digits[(*bytes)[i] >> 4];
    text += digits[(*bytes)[i] & 0xF];
  }
  return text;
}

// A report-id item for report 0x11: the interface carries HID++ long reports.
bool carriesLongReports(const std::vector<std::uint8_t>& descriptor) {
  static constexpr std::array<std::uint8_t, 2> item{0x85, HIDPPBattery::longReportID};
  return std::search(descriptor.begin(), descriptor.end(), item.begin(), item.end()) != descriptor.end();
}

void runFor(platform::RunLoop& loop, double seconds) {
  // Runs the loop until a deadline measured from the loop's own clock, which is virtual under
  // ManualClock.
  loop.runUntil(loop.now() + seconds, platform::RunLoop::defaultMode);
}

std::optional<BatteryReading> query(platform::HIDDevice& device, platform::RunLoop& loop, const std::string& name) {
  // The open result is logged before it is checked, so failed opens also show their status code.
  const platform::IOReturn opened = device.open();
  log().debug("{}: long reports yes, open={}",
              {platform::pub(name), platform::pub(hex(static_cast<std::uint32_t>(opened)))});
  if (opened != platform::hidReturn::success) return std::nullopt;

  detail::Box box;
  std::array<std::uint8_t, reportBufferSize> buffer{};
  device.registerInputReportCallback(
      buffer, [&box](platform::IOReturn, platform::HIDReportType, std::uint32_t reportID, const std::uint8_t* report,
                     std::size_t length) { detail::receive(&box, reportID, report, length); });
  // Once the device is scheduled, reports reach the box only while the loop runs, that is, inside
  // exchange.
  device.scheduleWithRunLoop(loop, platform::RunLoop::defaultMode);

  std::optional<BatteryReading> reading;
  // Features are tried in allFeatures order. A missing reply, an unknown index or an unparsable
  // state moves on to the next feature.
  for (const HIDPPBattery::Feature feature : HIDPPBattery::allFeatures) {
    const auto lookup =
        detail::exchange(device, loop, HIDPPBattery::featureQuery(feature, deviceIndex), box, replyTimeout);
    log().debug("{} feature {}: reply {}",
                {platform::pub(name), platform::pub(hex(static_cast<std::uint16_t>(feature))),
                 platform::pub(hexBytes(lookup, 7))});
    if (!lookup) continue;
    const auto index = HIDPPBattery::featureIndex(*lookup);
    if (!index) continue;
    const auto reply =
        detail::exchange(device, loop, HIDPPBattery::batteryQuery(feature, *index, deviceIndex), box, replyTimeout);
    if (!reply) continue;
    log().debug("{} battery reply: {}", {platform::pub(name), platform::pub(hexBytes(reply, 8))});
    const auto state = HIDPPBattery::parseBattery(feature, *index, *reply);
    if (!state) continue;
    // The id is "hidpp:" followed by the product name, and the kind is guessed from that name.
    reading.emplace("hidpp:" + name, name, guessBatteryDeviceKind(name), state->percent, state->charging);
    break;
  }

  // Unscheduled before it is closed, so that no report reaches the box or the
  // buffer once they are gone.
  device.unscheduleFromRunLoop(loop, platform::RunLoop::defaultMode);
  device.close();
  return reading;
}

}  // namespace

const platform::Logger& log() {
  // A function-local static, made once on the first call.
  static const platform::Logger logger{"net.pommelfield.pommelbox", "hidpp"};
  return logger;
}

namespace detail {

void receive(Box* box, std::uint32_t reportID, const std::uint8_t* report, std::size_t length) {
  // Reports with another id, or a null box, are ignored.
  if (box == nullptr || reportID != HIDPPBattery::longReportID) return;
  // A null report is stored as an empty reply, which still counts as a reply for exchange.
  if (report == nullptr) length = 0;
  // Longer reports are cut to longReportLength; shorter ones are kept whole.
  box->reply.emplace(report, report + std::min(length, HIDPPBattery::longReportLength));
}

std::optional<std::vector<std::uint8_t>> exchange(platform::HIDDevice& device, platform::RunLoop& loop,
                                                  std::span<const std::uint8_t> request, Box& box, double timeout) {
  // An empty request has no report id to send, so nothing is sent.
  if (request.empty()) return std::nullopt;
  for (const double lead : leadTimes) {
    // Running the lead time also delivers any stale reports, which the reset below then discards.
    runFor(loop, lead);
    // Whatever arrived before this send answers an earlier one.
    box.reply.reset();
    // The report id is taken from the request's first byte, and the whole request, id included, is
    // sent.
    const platform::IOReturn sent = device.setReport(platform::HIDReportType::output, request[0], request);
    if (sent != platform::hidReturn::success) {
      log().notice("send failed: {}", {platform::pub(hex(static_cast<std::uint32_t>(sent)))});
      continue;
    }
    // Each attempt gets its own deadline, so with both lead times one exchange can take about 0.08
    // + 0.5 + 0.25 + 0.5 = 1.33 s.
    const double deadline = loop.now() + timeout;
    while (!box.reply && loop.now() < deadline) runFor(loop, waitSlice);
    // The box is reset before the next send, so what the move leaves behind is never taken for a
    // reply.
    if (box.reply) return std::move(box.reply);
  }
  return std::nullopt;
}

}  // namespace detail

std::vector<BatteryReading> read(platform::HIDSystem& hid, platform::RunLoop& loop) {
  platform::HIDManager manager{hid};
  // Devices are matched by vendor id only; the long-report check below then selects the
  // interfaces.
  manager.setDeviceMatching({{platform::HIDSystem::propertyVendorID, logitechVendorID}});
  manager.scheduleWithRunLoop(loop, platform::RunLoop::defaultMode);
  manager.open();
  runFor(loop, enumerationTime);

  std::vector<BatteryReading> readings;
  const auto devices = manager.copyDevices();
  if (!devices) {
    log().debug("no devices");
  } else {
    log().debug("logitech interfaces: {}", {platform::pub(devices->size())});
    std::set<std::string> answered;
    for (const auto& device : *devices) {
      const auto descriptor = device->property(platform::HIDSystem::propertyReportDescriptor);
      // Skips interfaces that have no descriptor data or whose descriptor lacks the long-report
      // item.
      if (!descriptor || descriptor->data() == nullptr || !carriesLongReports(*descriptor->data())) continue;
      const auto product = device->property(platform::HIDSystem::propertyProduct);
      if (!product || product->text() == nullptr) continue;
      const std::string name = *product->text();
      // Once one interface of a product has answered, the product's other interfaces are not
      // queried; a product that failed is tried again on its next interface.
      if (answered.contains(name)) continue;
      if (auto reading = query(*device, loop, name)) {
        answered.insert(name);
        readings.push_back(std::move(*reading));
      }
    }
  }
  // Closed before it is unscheduled, in the reverse order of scheduling and opening.
  manager.close();
  manager.unscheduleFromRunLoop(loop, platform::RunLoop::defaultMode);
  return readings;
}

}  // namespace pommelbox::LogitechBattery
