/*
 * Checks the three connection sources: USB over an IO registry, Bluetooth input over a HID system,
 * and Bluetooth audio over audio hardware, each driven through its control object. Each source is
 * started with a report callback from Recorded and appends ConnectionSignal values to it. Devices
 * already present at start are reported with the last field true, while later arrivals and
 * removals carry false and arrive once the main loop runs. Each fixture runs the loop once more
 * when torn down, so work posted during a test is not left pending. The tests also pin key
 * formats, name fallbacks, filtering and that a second start is ignored.
 */
#include "PommelboxUI/Devices/ConnectionSources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Platform/Audio/AudioHardware.h"
#include "Platform/Audio/AudioHardwareControl.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/HID/HIDManager.h"
#include "Platform/HID/HIDSystemControl.h"
#include "Platform/IOKit/IORegistry.h"
#include "Platform/IOKit/IORegistryControl.h"

namespace pommelbox::connection_sources_tests {
namespace {

using Bus = ConnectedDevice::Bus;
using platform::PlistValue;

// The callback captures this, so the Recorded must stay alive as long as any source holding its
// report.
struct Recorded {
  std::vector<ConnectionSignal> signals;
  ConnectionReport report() {
    return [this](const ConnectionSignal& signal) { signals.push_back(signal); };
  }
};

// The sources report on the main loop and queue of the test.
class MainLoop : public ::testing::Test {
 protected:
  void runMain() { loop.runPending(); }
  platform::RunLoop loop;
  platform::DispatchQueue main{"test.main", loop};
};

// USB ------------------------------------------------------------------------

class USBSource : public MainLoop {
 protected:
  ~USBSource() override { runMain(); }
  // A USB device entry is added to the registry. The returned registry ID is what its key is built
  // from, as "usb:<id>".
  std::uint64_t plug(std::string name, PlistValue::Dictionary properties = {}) {
    return controlOf(*registry).plug({"IOUSBHostDevice", std::move(name), std::move(properties)});
  }
  const std::shared_ptr<platform::IORegistry> registry = std::make_shared<platform::IORegistry>();
  USBConnectionSource source{registry, main};
  Recorded recorded;
};

TEST_F(USBSource, ReportsAttachedDevicesAtStartThenArrivalsAndRemovals) {
  const auto hub = plug("USB2.0 Hub");
  // This second device entry is one of the two initial reports. The interface entry, added and
  // removed before start, is not reported.
  plug("Ignored", {});
  controlOf(*registry).unplug(controlOf(*registry).plug({"IOUSBHostInterface", "Not a device", {}}));
  source.start(recorded.report());
  // Initial reports come synchronously, before any run of the loop.
  ASSERT_EQ(recorded.signals.size(), 2u);
  // With no product name property, the entry name is used. The last field is true for a device
  // already present at start.
  EXPECT_EQ(recorded.signals[0], (ConnectionSignal{"usb:" + std::to_string(hub), "USB2.0 Hub", Bus::usb, true, true}));
  // A string product name property takes the place of the entry name.
  const auto stick = plug("Stick", {{"USB Product Name", "Flash Drive"}});
  runMain();
  controlOf(*registry).unplug(hub);
  runMain();
  ASSERT_EQ(recorded.signals.size(), 4u);
  EXPECT_EQ(recorded.signals[2],
            (ConnectionSignal{"usb:" + std::to_string(stick), "Flash Drive", Bus::usb, true, false}));
  EXPECT_EQ(recorded.signals[3],
            (ConnectionSignal{"usb:" + std::to_string(hub), "USB2.0 Hub", Bus::usb, false, false}));
  // Once the hub is gone, the source holds no registry references.
  EXPECT_EQ(controlOf(*registry).heldReferences(), 0u);
}

TEST_F(USBSource, NamesFallBackFromProductNameToEntryNameToUSB) {
  struct Case {
    std::string entryName;
    PlistValue::Dictionary properties;
    std::string expected;
  };
  // An empty product name is kept as is. A non-string one falls back to the entry name, and an
  // empty entry name falls back to "USB". An invalid byte is replaced by the UTF-8 replacement
  // character, and a 200-character name is cut to 127 characters.
  const std::vector<Case> cases{
      {"Entry", {{"USB Product Name", ""}}, ""},      // an empty product name is still used
      {"Entry", {{"USB Product Name", 7}}, "Entry"},  // not a string
      {"", {}, "USB"},
      {"Bad\xff", {}, "Bad\xef\xbf\xbd"},
      {std::string(200, 'x'), {}, std::string(127, 'x')},
  };
  source.start(recorded.report());
  for (const auto& c : cases) plug(c.entryName, c.properties);
  runMain();
  ASSERT_EQ(recorded.signals.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(recorded.signals[i].name, cases[i].expected) << i;
}

TEST_F(USBSource, ReplugGetsANewKeyAndAFailedIDReadGivesZero) {
  source.start(recorded.report());
  const auto mouse = plug("Mouse");
  runMain();
  controlOf(*registry).unplug(mouse);
  runMain();
  plug("Mouse");
  runMain();
  ASSERT_EQ(recorded.signals.size(), 3u);
  // A removal carries the same key as its arrival. A replug under the same name gets a new
  // registry ID, so it gets a new key.
  EXPECT_EQ(recorded.signals[0].key, recorded.signals[1].key);
  EXPECT_NE(recorded.signals[0].key, recorded.signals[2].key);
  // When entry ID reads fail, the key is built from 0.
  controlOf(*registry).failEntryIDReads(true);
  plug("Pen");
  runMain();
  EXPECT_EQ(recorded.signals.back().key, "usb:0");
}

// With ports refused, start registers no notifications and reports nothing. A later start with a
// new callback does work: it reports the Keyboard already present as initial, and the first
// callback never hears of it.
TEST_F(USBSource, RefusedPortLeavesItUnstartedSoALaterStartMayWork) {
  controlOf(*registry).refusePorts(true);
  source.start(recorded.report());
  EXPECT_EQ(controlOf(*registry).notifications(), 0u);
  controlOf(*registry).refusePorts(false);
  plug("Keyboard");
  Recorded second;
  source.start(second.report());
  EXPECT_EQ(second.signals.size(), 1u);
  EXPECT_TRUE(recorded.signals.empty());
}

TEST_F(USBSource, SecondStartAddsNothingAndKeepsTheFirstReport) {
  source.start(recorded.report());
  Recorded second;
  source.start(second.report());
  // The count stays at what the first start registered.
  EXPECT_EQ(controlOf(*registry).notifications(), 2u);
  plug("Keyboard");
  runMain();
  // The arrival goes only to the first callback.
  EXPECT_EQ(recorded.signals.size(), 1u);
  EXPECT_TRUE(second.signals.empty());
}

// Bluetooth input ---------------------------------------------------------------

PlistValue::Dictionary keyboard(std::string transport, std::int64_t vendor, std::int64_t product) {
  // The transport and IDs come from the caller. Usage page 1 with usage 6 is what the accepted
  // cases share, and each case varies one field of this.
  return {{"Transport", std::move(transport)},
          {"VendorID", vendor},
          {"ProductID", product},
          {"PrimaryUsagePage", 1},
          {"PrimaryUsage", 6}};
}

class BluetoothInput : public MainLoop {
 protected:
  // The source tells present devices from arrivals by what the manager
  // lists right after opening; the system is left as the process has it.
  ~BluetoothInput() override { runMain(); }
  const std::shared_ptr<platform::HIDSystem> system = std::make_shared<platform::HIDSystem>();
  // Unlike the other sources, this one is built on the run loop rather than the main queue.
  BluetoothInputConnectionSource source{system, loop};
  Recorded recorded;
};

TEST_F(BluetoothInput, InitialDevicesArriveLaterAndOnlyOnceAsInitial) {
  // With a serial number set, the key is "bt:<vendor>:<product>:<serial>".
  auto properties = keyboard("Bluetooth", 1452, 615);
  properties["SerialNumber"] = "AB-12";
  properties["Product"] = "Magic Keyboard";
  auto device = controlOf(*system).attach(properties);
  source.start(recorded.report());
  // Unlike USB and audio, devices already present are reported only once the loop runs.
  EXPECT_TRUE(recorded.signals.empty());
  runMain();
  controlOf(*system).detach(device);
  // Reattaching the same properties gives the same key: a removal, then an arrival that is not
  // initial.
  controlOf(*system).attach(properties);
  runMain();
  const ConnectionSignal present{"bt:1452:615:AB-12", "Magic Keyboard", Bus::bluetooth, true, true};
  ASSERT_EQ(recorded.signals.size(), 3u);
  EXPECT_EQ(recorded.signals[0], present);
  EXPECT_EQ(recorded.signals[1], (ConnectionSignal{present.key, present.name, Bus::bluetooth, false, false}));
  EXPECT_EQ(recorded.signals[2], (ConnectionSignal{present.key, present.name, Bus::bluetooth, true, false}));
}

TEST_F(BluetoothInput, FiltersOnTransportAndIdentity) {
  struct Case {
    PlistValue::Dictionary properties;
    std::optional<std::string> key;
    std::string name = "Bluetooth";
  };
  auto noVendor = keyboard("Bluetooth", 1, 2);
  noVendor.erase("VendorID");
  auto textVendor = keyboard("Bluetooth", 1, 2);
  textVendor["VendorID"] = "1";
  auto noTransport = keyboard("Bluetooth", 1, 2);
  noTransport.erase("Transport");
  auto numericSerial = keyboard("Bluetooth", 3, 4);
  numericSerial["SerialNumber"] = 9;
  numericSerial["Product"] = "";
  auto mouse = keyboard("Bluetooth Low Energy", 76, 617);
  mouse["PrimaryUsage"] = 2;
  mouse["Product"] = "Trackpad";
  auto gamepad = keyboard("Bluetooth", 5, 6);
  gamepad["PrimaryUsage"] = 5;
  // Transports "Bluetooth", "BLUETOOTH" and "Bluetooth Low Energy" pass, while "USB", "Built-In"
  // and a missing one do not. A missing or text vendor ID fails, and so does usage 5, while usage
  // 2 passes. A numeric serial leaves the last key segment empty, and an empty product name falls
  // back to "Bluetooth".
  const std::vector<Case> cases{
      {keyboard("USB", 1, 2), std::nullopt},
      {keyboard("Built-In", 1, 2), std::nullopt},
      {noTransport, std::nullopt},
      {noVendor, std::nullopt},
      {textVendor, std::nullopt},
      {gamepad, std::nullopt},
      {numericSerial, "bt:3:4:"},
      {mouse, "bt:76:617:", "Trackpad"},
      {keyboard("BLUETOOTH", 7, 8), "bt:7:8:"},
  };
  source.start(recorded.report());
  std::vector<std::shared_ptr<platform::HIDDevice>> devices;
  for (const auto& c : cases) devices.push_back(controlOf(*system).attach(c.properties));
  runMain();
  for (const auto& device : devices) controlOf(*system).detach(device);
  runMain();
  // All arrivals come first, in attach order, then all removals in the same order.
  std::vector<ConnectionSignal> expected;
  for (const auto& c : cases)
    if (c.key) expected.push_back({*c.key, c.name, Bus::bluetooth, true, false});
  for (const auto& c : cases)
    if (c.key) expected.push_back({*c.key, c.name, Bus::bluetooth, false, false});
  EXPECT_EQ(recorded.signals, expected);
}

TEST_F(BluetoothInput, OneKeyboardAsSeveralInterfacesGivesOneKeyPerInterface) {
  const auto properties = keyboard("Bluetooth", 1, 2);
  auto first = controlOf(*system).attach(properties);
  auto second = controlOf(*system).attach(properties);
  source.start(recorded.report());
  runMain();
  controlOf(*system).detach(first);
  controlOf(*system).detach(second);
  runMain();
  // Two interfaces with the same properties each report an arrival and a removal, all four under
  // the one key.
  ASSERT_EQ(recorded.signals.size(), 4u);
  for (const auto& signal : recorded.signals) EXPECT_EQ(signal.key, "bt:1:2:");
  EXPECT_EQ(std::count_if(recorded.signals.begin(), recorded.signals.end(), [](auto& s) { return s.present; }), 2);
}

TEST_F(BluetoothInput, SecondStartOpensNoSecondManagerAndKeepsTheFirstReport) {
  source.start(recorded.report());
  Recorded second;
  source.start(second.report());
  // A second start opens no further HID manager.
  EXPECT_EQ(controlOf(*system).openManagers(), 1);
  controlOf(*system).attach(keyboard("Bluetooth", 1, 2));
  runMain();
  EXPECT_EQ(recorded.signals.size(), 1u);
  EXPECT_TRUE(second.signals.empty());
}

// Bluetooth audio -----------------------------------------------------------------

class BluetoothAudio : public MainLoop {
 protected:
  ~BluetoothAudio() override { runMain(); }
  // Each added device has one output buffer of 2 channels and the given transport. The returned
  // object ID is what removeDevice takes.
  platform::AudioObjectID add(std::string uid, std::string name, std::uint32_t transport) {
    platform::AudioHardware::Control::DeviceDescription description;
    description.uid = std::move(uid);
    description.name = std::move(name);
    description.outputBuffers = {2};
    description.transport = transport;
    return controlOf(*hardware).addDevice(description);
  }
  std::shared_ptr<platform::AudioHardware> hardware = std::make_shared<platform::AudioHardware>();
  Recorded recorded;
};

constexpr auto bluetooth = platform::AudioHardware::transportBluetooth;
// Devices with this transport are reported as Bluetooth too, as the "Buds" case shows.
constexpr auto bluetoothLE = platform::fourCharCode("blea");

TEST_F(BluetoothAudio, ReportsInitialDevicesThenArrivalsBeforeDepartures) {
  const auto headset = add("AA-BB", "Headphones", bluetooth);
  // Built-in and USB devices are never reported.
  add("speakers", "Speakers", platform::AudioHardware::transportBuiltIn);
  BluetoothAudioConnectionSource source{hardware, main};
  source.start(recorded.report());
  ASSERT_EQ(recorded.signals.size(), 1u);
  EXPECT_EQ(recorded.signals[0], (ConnectionSignal{"bta:AA-BB", "Headphones", Bus::bluetooth, true, true}));
  // One change: two arrive and one leaves before the listener runs.
  add("CC", "Buds", bluetoothLE);
  add("DD", "Speaker", bluetooth);
  controlOf(*hardware).removeDevice(headset);
  runMain();
  // Arrivals come in the order they were added and before the departure. The exact count
  // afterwards rules out extra reports.
  ASSERT_GE(recorded.signals.size(), 4u);
  EXPECT_EQ(recorded.signals[1], (ConnectionSignal{"bta:CC", "Buds", Bus::bluetooth, true, false}));
  EXPECT_EQ(recorded.signals[2], (ConnectionSignal{"bta:DD", "Speaker", Bus::bluetooth, true, false}));
  EXPECT_EQ(recorded.signals[3], (ConnectionSignal{"bta:AA-BB", "Headphones", Bus::bluetooth, false, false}));
  EXPECT_EQ(recorded.signals.size(), 4u);
}

TEST_F(BluetoothAudio, AFailedScanReportsEveryDeviceGoneAndBackAgain) {
  add("AA", "Headphones", bluetooth);
  BluetoothAudioConnectionSource source{hardware, main};
  source.start(recorded.report());
  const auto devices = platform::AudioHardware::propertyDevices;
  // While the system's device list cannot be read, the scan sees nothing, so the headset is
  // reported gone. The next good scan reports it back as not initial.
  controlOf(*hardware).failRead(platform::AudioHardware::systemObject, devices,
                                platform::AudioHardware::statusBadObject);
  add("EE", "Other", platform::AudioHardware::transportUSB);
  runMain();
  controlOf(*hardware).failRead(platform::AudioHardware::systemObject, devices, std::nullopt);
  add("FF", "Another", platform::AudioHardware::transportUSB);
  runMain();
  ASSERT_EQ(recorded.signals.size(), 3u);
  EXPECT_FALSE(recorded.signals[1].present);
  EXPECT_EQ(recorded.signals[2], (ConnectionSignal{"bta:AA", "Headphones", Bus::bluetooth, true, false}));
}

TEST_F(BluetoothAudio, SecondStartAndDestroyedSourceStaySilent) {
  Recorded second;
  {
    // Once the source leaves this scope, a new device reaches neither callback.
    BluetoothAudioConnectionSource source{hardware, main};
    source.start(recorded.report());
    source.start(second.report());
    add("AA", "Headphones", bluetooth);
    runMain();
    EXPECT_EQ(recorded.signals.size(), 1u);
  }
  add("BB", "Buds", bluetooth);
  runMain();
  EXPECT_EQ(recorded.signals.size(), 1u);
  EXPECT_TRUE(second.signals.empty());
}

}  // namespace
}  // namespace pommelbox::connection_sources_tests
