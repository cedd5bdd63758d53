/*
 * Tests the mapping between bus names and raw strings. Also tests ConnectedDeviceParser, which
 * turns profiler JSON with USB, Thunderbolt and Bluetooth sections into a sorted device list.
 * Checks cover a fixture report against a full expected list, small JSON shapes compared by id
 * only, and parsing of the power-used value. Garbled, wrongly typed and deeply nested input must
 * keep the invariants that no non-Bluetooth device is unnamed and that any power is positive. Ids
 * are a bus prefix, then identifying fields, then the name.
 */
#include <gtest/gtest.h>

#include <random>

#include "PommelboxCore/Devices/ConnectedDevice.h"
#include "Support/FixtureFiles.h"
#include "Support/Garbling.h"

using namespace pommelbox;
using testing_support::fixture;
using Bus = ConnectedDevice::Bus;

namespace {

// Reduces devices to their ids in parse order, so a case can assert both which devices appear and
// how they are sorted.
std::vector<std::string> ids(const std::vector<ConnectedDevice>& devices) {
  std::vector<std::string> out;
  for (const auto& d : devices) out.push_back(d.id);
  return out;
}

}  // namespace

TEST(ConnectedDevice, BusRawValues) {
  // Raw values are lowercase, and fromRaw is case-sensitive: "USB" gives an empty optional.
  EXPECT_EQ(toRaw(Bus::thunderbolt), "thunderbolt");
  EXPECT_EQ(fromRaw<Bus>("usb"), Bus::usb);
  EXPECT_EQ(fromRaw<Bus>("bluetooth"), Bus::bluetooth);
  EXPECT_FALSE(fromRaw<Bus>("USB"));
}

TEST(ConnectedDeviceParser, Sample) {
  const auto devices = ConnectedDeviceParser::parse(fixture("profiler-sample.json"));
  // The order is USB, then Thunderbolt, then Bluetooth, and by name ignoring case within a bus. So
  // " Spaced Name " sorts first, keeping its spaces, and "Under No Ids" precedes "USB3.1 Hub".
  const std::vector<ConnectedDevice> expected{
      {"usb:0x1/Behind Nameless", "Behind Nameless", Bus::usb, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"usb:L9/0x9/beta drive", "beta drive", Bus::usb, "Beta Co", "480 Mb/s", std::nullopt, std::nullopt},
      {"usb:0x01140000 / 3/KC123/0x024f/Keychron K2", "Keychron K2", Bus::usb, "Keychron", "Up to 12 Mb/s", 500,
       std::nullopt},
      {"usb:Under No Ids", "Under No Ids", Bus::usb, std::nullopt, std::nullopt, 1500, std::nullopt},
      {"usb:0x01100000 / 1/0x0817/USB3.1 Hub", "USB3.1 Hub", Bus::usb, "VIA Labs, Inc.", "Up to 5 Gb/s", 96,
       std::nullopt},
      {"tb:0x000D", "CalDigit TS4", Bus::thunderbolt, "CalDigit, Inc.", "Up to 40 Gb/s", std::nullopt, std::nullopt},
      {"tb:0xABC", "Dock Two", Bus::thunderbolt, std::nullopt, "20 Gb/s", std::nullopt, std::nullopt},
      {"tb:Plain Device", "Plain Device", Bus::thunderbolt, std::nullopt, "10 Gb/s", std::nullopt, std::nullopt},
      {"bt: Spaced Name ", " Spaced Name ", Bus::bluetooth, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"bt:AA:BB", "Alpha", Bus::bluetooth, "Apple", std::nullopt, std::nullopt, "Mouse"},
      {"bt:NoAddress", "NoAddress", Bus::bluetooth, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  // Every field of every device is compared, not just the ids.
  EXPECT_EQ(devices, expected);
}

TEST(ConnectedDeviceParser, Shapes) {
  struct Case {
    const char* name;
    const char* json;
    std::vector<std::string> ids;
  };
  // Empty, invalid or non-object input gives no devices rather than an error. A nameless node
  // still has its children walked. An array holding any non-object is dropped whole. A serial
  // number goes into the id. The sort is stable for names that are equal when lower-cased.
  const Case cases[] = {
      {"empty", "", {}},
      {"not JSON", "{", {}},
      {"array", "[]", {}},
      {"ids but no name: children still walked",
       R"({"SPUSBDataType": [{"vendor_id": 1, "_items": [{"_name": "kid", "vendor_id": 2}]}]})",
       {"usb:kid"}},
      {"an item array with one non-object is ignored",
       R"({"SPUSBDataType": [{"_name": "a", "vendor_id": 1, "_items": [{"_name": "b", "vendor_id": 1}, 3]}, 4]})",
       {}},
      {"id keys are enough even when null",
       R"({"SPUSBDataType": [{"_name": "n", "USBDeviceKeyVendorID": null}]})",
       {"usb:n"}},
      {"name of spaces only gives no device", R"({"SPUSBDataType": [{"_name": "  ", "vendor_id": 1}]})", {}},
      {"thunderbolt top-level entries never give a device", R"({"SPThunderboltDataType": [{"_name": "bus"}]})", {}},
      {"bluetooth device_connected with a non-object",
       R"({"SPBluetoothDataType": [{"device_connected": [{"A": {}}, 1]}, {"device_connected": [{"B": {}}]}]})",
       {"bt:B"}},
      {"bus order, then name without regard to case",
       R"({"SPUSBDataType": [{"_name": "beta", "vendor_id": 1}, {"_name": "alpha", "vendor_id": 1}],
           "SPBluetoothDataType": [{"device_connected": [{"Alpha": {}}]}]})",
       {"usb:alpha", "usb:beta", "bt:Alpha"}},
      {"equal lower-cased names keep their order",
       R"({"SPUSBDataType": [{"_name": "B", "vendor_id": 1, "serial_num": "1"}, {"_name": "b", "vendor_id": 1}]})",
       {"usb:1/B", "usb:b"}},
  };
  // The case name is streamed into the failure message to show which shape failed.
  for (const Case& c : cases) EXPECT_EQ(ids(ConnectedDeviceParser::parse(c.json)), c.ids) << c.name;
}

// A whole-number power value beyond the signed 64-bit range gives none, as
// the text form already did, instead of overflowing.
TEST(ConnectedDeviceParser, PowerValues) {
  // The value is raw JSON text spliced in as bus_power_used.
  struct Case {
    const char* value;
    std::optional<std::int64_t> milliamps;
  };
  // Text needs the number before "mA", and spaces inside the digits are dropped, so "1 500 mA"
  // gives 1500. Zero and negatives give none. A fraction counts only when whole, as with 500.0.
  // INT64_MAX is accepted, and any larger value gives none.
  const Case cases[] = {
      {"\"500 mA\"", 500},
      {"\"1 500 mA\"", 1500},
      {"\"mA 500\"", std::nullopt},
      {"\"0\"", std::nullopt},
      {"0", std::nullopt},
      {"-5", std::nullopt},
      {"500", 500},
      {"500.0", 500},
      {"500.5", std::nullopt},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", std::nullopt},
      {"18446744073709551615", std::nullopt},
      {"1e19", std::nullopt},
      {"1e300", std::nullopt},
      {"\"99999999999999999999 mA\"", std::nullopt},
      {"true", std::nullopt},
      {"[500]", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::string json =
        std::string(R"({"SPUSBDataType": [{"_name": "d", "vendor_id": 1, "bus_power_used": )") + c.value + "}]}";
    const auto devices = ConnectedDeviceParser::parse(json);
    // The device must still be listed when its power value is rejected.
    ASSERT_EQ(devices.size(), 1u) << c.value;
    EXPECT_EQ(devices[0].powerMilliamps, c.milliamps) << c.value;
  }
  // When the first key gives none the second is consulted.
  const auto fallback = ConnectedDeviceParser::parse(
      R"({"SPUSBDataType": [{"_name": "d", "vendor_id": 1, "bus_power_used": 0, "USBDeviceKeyPowerUsed": "100 mA"}]})");
  // bus_power_used of 0 gives none, so the "100 mA" from USBDeviceKeyPowerUsed is used.
  EXPECT_EQ(fallback.at(0).powerMilliamps, 100);
}

TEST(ConnectedDeviceParser, Robustness) {
  const std::string sample = fixture("profiler-sample.json");
  // Holds for any input: a device off Bluetooth always has a name, and a power value, when
  // present, is positive.
  auto check = [](const std::string& bytes) {
    for (const auto& d : ConnectedDeviceParser::parse(bytes)) {
      EXPECT_FALSE(d.name.empty() && d.bus != Bus::bluetooth);
      if (d.powerMilliamps) {
        EXPECT_GT(*d.powerMilliamps, 0);
      }
    }
  };
  // Runs the invariant check over many truncated, byte-replaced and random variants of the
  // fixture, using the listed step and counts.
  testing_support::forEachGarbling(sample, 9, {.truncationStep = 3, .replacedCopies = 1500, .randomInputs = 300},
                                   check);
  // Wrong JSON types at each level, and a top-level null, must not break the invariants.
  for (const char* typed :
       {R"({"SPUSBDataType": {}})", R"({"SPUSBDataType": [{"_name": 5, "vendor_id": 1}]})",
        R"({"SPThunderboltDataType": [{"_items": {"_name": "x"}}]})", R"({"SPBluetoothDataType": "x"})", "null"})
    check(typed);
  // Nesting within the reader's limit is walked in full; beyond it the report is refused.
  auto nested = [](int depth) {
    // Each level is a named USB device whose _items holds the next level, and the innermost is an
    // empty object.
    std::string deep;
    for (int i = 0; i < depth; ++i) deep += R"({"_name": "n", "vendor_id": 1, "_items": [)";
    deep += "{}";
    for (int i = 0; i < depth; ++i) deep += "]}";
    return R"({"SPUSBDataType": [)" + deep + "]}";
  };
  // At depth 200 the parse still yields one entry; at 20000 the result is empty rather than
  // partial.
  EXPECT_EQ(ConnectedDeviceParser::parse(nested(200)).size(), 1u);
  EXPECT_TRUE(ConnectedDeviceParser::parse(nested(20000)).empty());
}
