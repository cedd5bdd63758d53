/*
 * Reads the system profiler's JSON report into a list of connected devices with no repeated id,
 * sorted by bus and name. parse reads the bytes once, then hands the USB, USB host, Thunderbolt
 * and Bluetooth sections to their walkers, which all append to one shared vector. walkItems gives
 * the USB and Thunderbolt walkers a depth-first visit of nested "_items" arrays. Each walker
 * prefixes its ids with its bus, and only the first device seen under an id is kept, in section
 * order. Text fields go through text(), so blank strings count as absent.
 */
#include "PommelboxCore/Devices/ConnectedDevice.h"

#include <array>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Platform/Foundation/JsonValue.h"
#include "Platform/Foundation/Unicode.h"
#include "PommelboxCore/Battery/JSONHelpers.h"
#include "PommelboxCore/Battery/NumericText.h"

namespace pommelbox {

namespace {

using platform::json::elements;
using platform::json::findMember;
using platform::json::isArrayOfObjects;
using platform::json::textValue;
using platform::json::Value;
using Bus = ConnectedDevice::Bus;

// Indexed by the Bus value in toRaw, so its order must stay that of the enum: usb 0, thunderbolt
// 1, bluetooth 2.
constexpr std::array<std::string_view, 3> kTransportRaw{"usb", "thunderbolt", "bluetooth"};

// A string value trimmed of white space and newlines; none when it is not a
// string or nothing is left.
std::optional<std::string> text(const Value* value) {
  const std::string* raw = textValue(value);
  if (raw == nullptr) return std::nullopt;
  // Trims on code points, so each white-space test sees a whole character rather than one byte of
  // a multi-byte sequence.
  std::u32string cps = platform::unicode::toUtf32(*raw);
  std::size_t b = 0;
  std::size_t e = cps.size();
  while (b < e && platform::unicode::isWhitespace(cps[b])) ++b;
  while (e > b && platform::unicode::isWhitespace(cps[e - 1])) --e;
  // An empty or all-white-space string gives none, so callers treat blank fields like missing
  // ones.
  if (b == e) return std::nullopt;
  return platform::unicode::fromUtf32(std::u32string_view(cps).substr(b, e - b));
}

std::optional<std::string> text(const Value& entry, const char* key) { return text(findMember(entry, key)); }

// The primary key wins only when it holds non-blank text; e.g. a "manufacturer" of "  " with
// "USBDeviceKeyVendorName" "X" gives "X".
std::optional<std::string> firstText(const Value& entry, const char* key, const char* fallback) {
  if (auto t = text(entry, key)) return t;
  return text(entry, fallback);
}

// Accepts a JSON number or a string; a string contributes only the run that leadingNumericRun
// returns.
std::optional<std::int64_t> milliamps(const Value* value) {
  if (value == nullptr) return std::nullopt;
  std::optional<std::int64_t> n;
  if (platform::json::isNumber(*value)) {
    // Whole numbers only, and only those a signed 64-bit integer holds.
    n = platform::json::wholeNumber(*value);
  } else if (const std::string* raw = textValue(value)) {
    n = integerFromNumericCharacters(leadingNumericRun(*raw));
  }
  // Zero, negatives and unreadable values all give none, which keeps powerMilliamps above 0
  // whenever it is present.
  if (!n || *n <= 0) return std::nullopt;
  return n;
}

void appendUSB(const Value& entry, std::vector<ConnectedDevice>& out) {
  auto name = text(entry, "_name");
  if (!name) return;
  ConnectedDevice d;
  d.manufacturer = firstText(entry, "manufacturer", "USBDeviceKeyVendorName");
  d.speed = firstText(entry, "speed", "USBDeviceKeyLinkSpeed");
  const auto serial = firstText(entry, "serial_num", "USBDeviceKeySerialNumber");
  const auto location = firstText(entry, "location_id", "USBKeyLocationID");
  const auto product = firstText(entry, "product_id", "USBDeviceKeyProductID");
  // The id joins the present parts with '/', in the order location, serial, product, name; e.g.
  // location "0x1400" and name "Hub" with no serial or product give "usb:0x1400/Hub". The name is
  // always present, so the id never stops at the bare prefix.
  d.id = "usb:";
  bool first = true;
  // std::as_const gives the non-const name the same pointer type as the three const parts, so the
  // braced list deduces one element type.
  for (const std::optional<std::string>* part : {&location, &serial, &product, &std::as_const(name)}) {
    if (!*part) continue;
    if (!first) d.id += '/';
    d.id += **part;
    first = false;
  }
  d.powerMilliamps = milliamps(findMember(entry, "bus_power_used"));
  // The second key is read only when the first gives no positive value.
  if (!d.powerMilliamps) d.powerMilliamps = milliamps(findMember(entry, "USBDeviceKeyPowerUsed"));
  // Moved only after the id loop has finished reading it.
  d.name = std::move(*name);
  d.bus = Bus::usb;
  out.push_back(std::move(d));
}

// Depth-first, each entry before its children. Walked with an explicit stack
// so that a deeply nested report cannot exhaust the call stack.
template <class Visit>
void walkItems(const Value* root, Visit visit) {
  // entries are the members of one array; next is the index of the first one not yet visited.
  struct Level {
    std::vector<const Value*> entries;
    std::size_t next;
  };
  std::vector<Level> stack;
  if (isArrayOfObjects(root)) stack.push_back({elements(root), 0});
  while (!stack.empty()) {
    Level& top = stack.back();
    if (top.next == top.entries.size()) {
      stack.pop_back();
      continue;
    }
    // entry refers to the JSON value itself, not to the stack, so it stays valid after the push
    // below moves the Level objects.
    const Value& entry = *top.entries[top.next++];
    visit(entry);
    const Value* children = findMember(entry, "_items");
    // Pushing the children right after their parent makes them the next level processed, so the
    // following siblings wait until this whole subtree is done.
    if (isArrayOfObjects(children)) stack.push_back({elements(children), 0});
  }
}

void walkUSB(const Value* value, std::vector<ConnectedDevice>& out) {
  walkItems(value, [&](const Value& entry) {
    const auto has = [&entry](const char* key) { return findMember(entry, key) != nullptr; };
    // Only entries with a product or vendor id become devices; the others are still descended
    // into, so devices nested under them are found.
    if (has("product_id") || has("vendor_id") || has("USBDeviceKeyProductID") || has("USBDeviceKeyVendorID"))
      appendUSB(entry, out);
  });
}

// Unlike USB, every named entry is kept; the id prefers device_id_key, then switch_uid_key, then
// the name.
void walkThunderbolt(const Value* value, std::vector<ConnectedDevice>& out) {
  walkItems(value, [&](const Value& entry) {
    auto name = text(entry, "_name");
    if (!name) return;
    ConnectedDevice d;
    auto key = text(entry, "device_id_key");
    if (!key) key = text(entry, "switch_uid_key");
    d.id = "tb:" + (key ? *key : *name);
    // The port object supplies the speed when it has one; a port without current_speed_key, or no
    // port, falls back to the entry's own key.
    const Value* port = findMember(entry, "receptacle_upstream_ambiguous_tag");
    if (port == nullptr) port = findMember(entry, "receptacle_1_tag");
    d.manufacturer = text(entry, "vendor_name_key");
    if (port != nullptr) d.speed = text(*port, "current_speed_key");
    if (!d.speed) d.speed = text(entry, "current_speed_key");
    d.name = std::move(*name);
    d.bus = Bus::thunderbolt;
    out.push_back(std::move(d));
  });
}

// Only the "device_connected" arrays are read. Each object in them maps device names to
// properties, and each member becomes one device; with no device_address the id falls back to the
// name, e.g. "bt:Name".
void bluetooth(const Value* value, std::vector<ConnectedDevice>& out) {
  if (!isArrayOfObjects(value)) return;
  for (const Value* entry : elements(value)) {
    const Value* connected = findMember(*entry, "device_connected");
    if (!isArrayOfObjects(connected)) continue;
    for (const Value* object : elements(connected)) {
      // A device whose properties are no object is still listed, under its name.
      for (const auto& [name, properties] : platform::json::members(object)) {
        ConnectedDevice d;
        const auto address = text(*properties, "device_address");
        d.id = "bt:" + (address ? *address : std::string(name));
        d.name = name;
        d.bus = Bus::bluetooth;
        d.manufacturer = text(*properties, "device_manufacturer");
        d.kind = text(*properties, "device_minorType");
        out.push_back(std::move(d));
      }
    }
  }
}

}  // namespace

// bus must be one of the three enum values, as it indexes kTransportRaw directly.
std::string_view toRaw(ConnectedDevice::Bus bus) { return kTransportRaw[static_cast<std::size_t>(bus)]; }

template <>
std::optional<ConnectedDevice::Bus> fromRaw<ConnectedDevice::Bus>(std::string_view raw) {
  return fromRawAmong(allBuses, raw);
}

std::vector<ConnectedDevice> ConnectedDeviceParser::parse(std::string_view bytes) {
  const platform::Result<Value> root = platform::json::parse(bytes);
  // A report that fails to parse gives an empty list rather than an error.
  if (!root) return {};
  std::vector<ConnectedDevice> found;
  walkUSB(findMember(*root, "SPUSBDataType"), found);
  walkUSB(findMember(*root, "SPUSBHostDataType"), found);
  if (const Value* tb = findMember(*root, "SPThunderboltDataType"); isArrayOfObjects(tb)) {
    // Thunderbolt starts one level down: each top-level entry's _items is walked, so the top-level
    // entries themselves are not listed.
    for (const Value* entry : elements(tb)) walkThunderbolt(findMember(*entry, "_items"), found);
  }
  bluetooth(findMember(*root, "SPBluetoothDataType"), found);

  std::vector<ConnectedDevice> devices;
  std::unordered_set<std::string> seen;
  for (ConnectedDevice& d : found) {
    // Keeps the first device with each id, so an id found under SPUSBDataType wins over the same
    // id under SPUSBHostDataType.
    if (seen.insert(d.id).second) devices.push_back(std::move(d));
  }
  // Bus first, then the lower-cased name in code-point order; both stable.
  std::vector<ConnectedDevice> sorted;
  sorted.reserve(devices.size());
  // Each pass moves its bus's devices out; moved-from entries keep their bus value, so later
  // passes never match them again.
  for (Bus bus : allBuses) {
    std::vector<ConnectedDevice> group;
    for (ConnectedDevice& d : devices) {
      if (d.bus == bus) group.push_back(std::move(d));
    }
    // Keys on the lower-cased name so case does not split equal names; equal keys keep their
    // first-seen order.
    sortStablyByCanonicalText(group, [](const ConnectedDevice& d) { return platform::unicode::lowercased(d.name); });
    for (ConnectedDevice& d : group) sorted.push_back(std::move(d));
  }
  return sorted;
}

}  // namespace pommelbox
