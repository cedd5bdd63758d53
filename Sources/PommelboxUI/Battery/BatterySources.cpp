/*
 * Gathers battery levels for the monitor. read() calls the five source methods in a fixed order,
 * joins their readings and passes them to merged, which keeps only the first reading for each
 * normalised id or name. Each source turns one system interface (power sources, the I/O registry,
 * two command-line tools, HID++) into BatteryReading values and returns an empty list when that
 * interface gives nothing usable. normalised lower-cases the text and keeps only letters and
 * numeric characters, so differently punctuated ids compare equal.
 */
#include "PommelboxUI/Battery/BatterySources.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <set>

#include "Platform/Foundation/CharacterProperties.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/ToolRunner.h"
#include "Platform/Foundation/Unicode.h"
#include "Platform/IOKit/IORegistry.h"
#include "Platform/Power/PowerManagement.h"
#include "PommelboxCore/Battery/BluetoothBatteryParser.h"
#include "PommelboxCore/Battery/PowerAccessoryParser.h"
#include "PommelboxUI/Battery/LogitechBattery.h"
#include "PommelboxUI/L10n/L10n.h"

namespace pommelbox {

namespace {

using platform::PlistValue;

// The registry class whose services carry the Apple accessories' "BatteryPercent" and "Product"
// properties.
constexpr const char* hidEventServiceClass = "AppleDeviceManagementHIDEventService";

// "Current Capacity" × 100 / "Max Capacity", truncated, within 0...100. The
// product is taken in 128 bits: a registry's 64-bit value times 100 does not
// fit in 64.
std::int64_t capacityPercent(std::int64_t current, std::int64_t max) {
  // `max` must be positive; macBattery skips descriptions whose max is 0 or below, so the division
  // is always defined. Example: 4200 and 5000 give 420000 / 5000 = 84.
  __extension__ using Wide = __int128;
  const Wide percent = static_cast<Wide>(current) * 100 / max;
  // The clamp covers a negative current or one above max: 5100 of 5000 gives 102, which is drawn
  // as 100.
  return static_cast<std::int64_t>(std::clamp<Wide>(percent, 0, 100));
}

// A null result means the key is missing or its value is not text; the pointer points into
// `dictionary` and is valid only while it lives.
const std::string* textMember(const PlistValue::Dictionary& dictionary, const std::string& key) {
  const auto found = dictionary.find(key);
  return found == dictionary.end() ? nullptr : found->second.text();
}

// A missing key gives nullopt; otherwise the result is whatever integerValue gives for that value.
std::optional<std::int64_t> integerMember(const PlistValue::Dictionary& dictionary, const std::string& key) {
  const auto found = dictionary.find(key);
  return found == dictionary.end() ? std::nullopt : found->second.integerValue();
}

}  // namespace

LiveBatterySource::LiveBatterySource(Dependencies dependencies) : deps_(std::move(dependencies)) {}

// The order decides which source wins a duplicate: merged keeps the first reading, so the power
// sources and the registry take precedence over pmset, system_profiler and HID++.
std::vector<BatteryReading> LiveBatterySource::read() {
  std::vector<BatteryReading> all;
  for (auto part :
       {&LiveBatterySource::macBattery, &LiveBatterySource::appleDevices, &LiveBatterySource::powerAccessories,
        &LiveBatterySource::bluetoothProfiler, &LiveBatterySource::logitechDevices}) {
    // Calls each member function through its pointer on this object, then moves its readings onto
    // the end of `all`.
    std::vector<BatteryReading> readings = (this->*part)();
    all.insert(all.end(), std::make_move_iterator(readings.begin()), std::make_move_iterator(readings.end()));
  }
  return BatterySources::merged(all);
}

std::vector<BatteryReading> LiveBatterySource::macBattery() const {
  // No power-source info or no description list means no Mac reading at all.
  const std::optional<platform::PowerSourcesInfo> info = deps_.power->copyPowerSourcesInfo();
  if (!info) return {};
  const auto& sources = platform::PowerManagement::powerSourceDescriptions(*info);
  if (!sources) return {};
  // Only the first description that is an internal battery with usable capacity numbers gives a
  // reading; the loop returns as soon as it finds one.
  for (const std::optional<PlistValue>& source : *sources) {
    const PlistValue::Dictionary* description = source ? source->dictionary() : nullptr;
    if (description == nullptr || description->empty()) continue;
    const std::string* type = textMember(*description, "Type");
    if (type == nullptr || *type != "InternalBattery") continue;
    const auto current = integerMember(*description, "Current Capacity");
    const auto max = integerMember(*description, "Max Capacity");
    // Rejecting a max of 0 or below keeps capacityPercent from dividing by zero.
    if (!current || !max || *max <= 0) continue;
    const std::string* state = textMember(*description, "Power Source State");
    // The id is always "mac", and charging is true only when the state reads exactly "AC Power"; a
    // missing state counts as not charging.
    return {BatteryReading("mac", L10n::t(L10n::Key::batteryThisMac), BatteryDeviceKind::mac,
                           capacityPercent(*current, *max), state != nullptr && *state == "AC Power")};
  }
  return {};
}

std::vector<BatteryReading> LiveBatterySource::appleDevices() const {
  platform::IORegistry& registry = *deps_.registry;
  platform::IOObject iterator = 0;
  // When the match fails, the iterator was never filled, so nothing is released.
  if (registry.getMatchingServices(hidEventServiceClass, iterator) != platform::ioReturn::success) return {};
  std::vector<BatteryReading> readings;
  // The loop ends when iteratorNext returns 0. Each service is released as soon as its properties
  // are copied out; the dictionary is held by value, so it stays usable afterwards.
  while (const platform::IOObject service = registry.iteratorNext(iterator)) {
    const std::optional<PlistValue::Dictionary> properties = registry.createCFProperties(service);
    registry.objectRelease(service);
    if (!properties) continue;
    const auto level = integerMember(*properties, "BatteryPercent");
    const std::string* product = textMember(*properties, "Product");
    if (!level || product == nullptr) continue;
    // The kind comes from the lower-cased product name, tested in order, so a name with both
    // "mouse" and "keyboard" counts as a mouse; a product matching none of the three words is
    // skipped.
    const std::string lower = platform::unicode::lowercased(*product);
    BatteryDeviceKind kind;
    if (lower.find("trackpad") != std::string::npos)
      kind = BatteryDeviceKind::trackpad;
    else if (lower.find("mouse") != std::string::npos)
      kind = BatteryDeviceKind::mouse;
    else if (lower.find("keyboard") != std::string::npos)
      kind = BatteryDeviceKind::keyboard;
    else
      continue;
    const std::string* address = textMember(*properties, "DeviceAddress");
    // The id is the device address when there is one, else the product name; charging is always
    // false from this source.
    readings.emplace_back(address != nullptr ? *address : *product, *product, kind, *level, false);
  }
  registry.objectRelease(iterator);
  return readings;
}

std::vector<BatteryReading> LiveBatterySource::powerAccessories() const {
  // The output is repaired to valid UTF-8 before parsing; no output, including a run stopped after
  // toolTimeout, gives no readings.
  const std::optional<std::string> output = deps_.tools->run(pmsetPath, {"-g", "accps"}, toolTimeout);
  if (!output) return {};
  return PowerAccessoryParser::parse(platform::unicode::repairedUtf8(*output));
}

std::vector<BatteryReading> LiveBatterySource::bluetoothProfiler() const {
  const std::optional<std::string> output =
      deps_.tools->run(systemProfilerPath, {"SPBluetoothDataType", "-json"}, toolTimeout);
  if (!output) return {};
  // The JSON output goes to the parser as it is, without the UTF-8 repair pmset's output gets.
  return BluetoothBatteryParser::parse(*output);
}

std::vector<BatteryReading> LiveBatterySource::logitechDevices() const {
  // With virtual time, the run loop is driven by a ManualClock of this read's own; otherwise a
  // real run loop is made on the calling thread. Either way, the loop lives only for this one
  // read.
  if (deps_.exchangeInVirtualTime) {
    platform::ManualClock clock;
    platform::RunLoop loop(clock);
    return LogitechBattery::read(*deps_.hid, loop);
  }
  platform::RunLoop loop;
  return LogitechBattery::read(*deps_.hid, loop);
}

namespace BatterySources {

std::string normalised(std::string_view text) {
  std::u32string kept;
  // Lower-cased before it is split into code points, so "AA:BB:CC" becomes "aabbcc".
  for (const char32_t c : platform::unicode::toUtf32(platform::unicode::lowercased(text))) {
    if (platform::unicode::isLetter(c) || platform::unicode::hasNumericValue(c)) kept.push_back(c);
  }
  return platform::unicode::fromUtf32(kept);
}

// Ids and names are tracked in separate sets, so an id never matches a name.
std::vector<BatteryReading> merged(const std::vector<BatteryReading>& readings) {
  std::set<std::string> ids;
  std::set<std::string> names;
  std::vector<BatteryReading> kept;
  for (const BatteryReading& reading : readings) {
    // Names of symbols or emoji alone all normalise to nothing; they would
    // otherwise count as one device.
    if (std::string id = normalised(reading.id()); !id.empty() && !ids.insert(std::move(id)).second) continue;
    // The id was already recorded on the line above, so a reading dropped here for its name still
    // blocks any later reading with the same id.
    if (std::string name = normalised(reading.name()); !name.empty() && !names.insert(std::move(name)).second) continue;
    // Kept readings are copied in their input order.
    kept.push_back(reading);
  }
  return kept;
}

}  // namespace BatterySources

}  // namespace pommelbox
