/*
 * Three watchers turn system notifications into ConnectionSignal reports, each with a key, a name,
 * a bus, a present flag and an initial flag. The USB watcher listens for first-match and
 * terminated notifications of IOUSBHostDevice on a notification port bound to its queue, and keys
 * each device as "usb:" plus its registry entry ID. The Bluetooth input watcher runs a HID manager
 * for keyboards and mice on a run loop. It keeps only devices whose Transport mentions Bluetooth,
 * and remembers each signal so that a removal can repeat its key and name. The audio watcher keeps
 * the Bluetooth audio devices by UID and compares that set with a fresh read on each change to the
 * device list. A second `start` on any watcher does nothing.
 */
#include "PommelboxUI/Devices/ConnectionSources.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "Platform/Audio/AudioHardware.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Unicode.h"
#include "Platform/HID/HIDManager.h"
#include "Platform/IOKit/IORegistry.h"

namespace pommelbox {

namespace {

constexpr const char* usbDeviceClass = "IOUSBHostDevice";

}  // namespace

// USB ------------------------------------------------------------------------

USBConnectionSource::USBConnectionSource(std::shared_ptr<platform::IORegistry> registry,
                                         platform::WeakDispatchQueue queue)
    : registry_(std::move(registry)), queue_(queue) {}

USBConnectionSource::~USBConnectionSource() = default;

void USBConnectionSource::start(ConnectionReport report) {
  // `port_` is set only once a port was made, so it marks a started source.
  if (port_) return;
  auto port = registry_->createNotificationPort();
  if (!port) return;  // nothing kept: a later call may try again
  port_ = std::move(port);
  report_ = std::move(report);
  port_->setDispatchQueue(queue_);
  // The tokens go with the source, so the callbacks may hold it plainly.
  auto callback = [this](bool present) {
    // Makes one notification callback for arrivals and one for removals. Each drains the iterator
    // it receives as a later change, not as start-up state.
    return [this, present](platform::IOObject iterator) { drain(iterator, present, false); };
  };
  auto added =
      registry_->addMatchingNotification(port_, platform::firstMatchNotification, usbDeviceClass, callback(true));
  auto removed =
      registry_->addMatchingNotification(port_, platform::terminatedNotification, usbDeviceClass, callback(false));
  // The iterators are kept for the first drain below. The tokens keep the notifications alive
  // until the source dies.
  addedIterator_ = added.iterator;
  removedIterator_ = removed.iterator;
  added_ = std::move(added.token);
  removed_ = std::move(removed.token);
  // Draining both iterators is also what arms their notifications.
  drain(addedIterator_, true, true);
  // This also drains the removed iterator with the initial flag, which reports any pending
  // departures as start-up state.
  drain(removedIterator_, false, true);
}

void USBConnectionSource::drain(std::uint32_t iterator, bool present, bool initial) {
  // Walks the iterator until it yields no service. Every service it returns is released at the
  // bottom of the loop.
  while (const platform::IOObject service = registry_->iteratorNext(iterator)) {
    std::uint64_t entryID = 0;
    registry_->registryEntryID(service, entryID);
    std::string name;
    const auto productName = registry_->createCFProperty(service, "USB Product Name");
    // The "USB Product Name" property is preferred when it holds text.
    if (const std::string* text = productName ? productName->text() : nullptr) {
      name = *text;
    } else {
      char buffer[128] = {};
      registry_->registryEntryName(service, buffer);
      // The registry name is read up to its first NUL within the 128-byte buffer and repaired into
      // valid UTF-8. An empty result becomes "USB".
      name = platform::unicode::repairedUtf8(std::string_view(buffer, ::strnlen(buffer, sizeof(buffer))));
      if (name.empty()) name = "USB";
    }
    // The report may be empty, and then the devices are only walked and released.
    if (report_) {
      report_(ConnectionSignal{"usb:" + std::to_string(entryID), name, ConnectedDevice::Bus::usb, present, initial});
    }
    registry_->objectRelease(service);
  }
}

// Bluetooth input ------------------------------------------------------------

BluetoothInputConnectionSource::BluetoothInputConnectionSource(std::shared_ptr<platform::HIDSystem> system,
                                                               platform::WeakRunLoop loop)
    : system_(std::move(system)), loop_(loop) {}

BluetoothInputConnectionSource::~BluetoothInputConnectionSource() = default;

void BluetoothInputConnectionSource::start(ConnectionReport report) {
  if (manager_) return;
  report_ = std::move(report);
  auto manager = std::make_unique<platform::HIDManager>(*system_);
  manager->setDeviceMatchingMultiple({
      {{"DeviceUsagePage", 1}, {"DeviceUsage", 6}},  // keyboards
      {{"DeviceUsagePage", 1}, {"DeviceUsage", 2}},  // mice
  });
  // The manager is owned here and dies with the source, so its callbacks
  // never outlive `this`.
  manager->registerDeviceMatchingCallback([this](platform::IOReturn, const DeviceRef& device) { added(device); });
  manager->registerDeviceRemovalCallback([this](platform::IOReturn, const DeviceRef& device) { removed(device); });
  manager->scheduleWithRunLoop(loop_, platform::RunLoop::commonModes);
  (void)manager->open();
  // The manager reports the devices it holds now through the matching
  // callback too, later; this set is what tells those reports from arrivals.
  if (const auto devices = manager->copyDevices()) {
    // Holds the devices present when the manager opened. `added` uses this set to mark their later
    // matching callbacks as initial.
    initialDevices_ = std::set<DeviceRef>(devices->begin(), devices->end());
  }
  manager_ = std::move(manager);
}

void BluetoothInputConnectionSource::added(const DeviceRef& device) {
  const auto transport = device->property("Transport");
  const std::string* transportText = transport ? transport->text() : nullptr;
  // A device with no text Transport is skipped and never enters `known_`, so its removal reports
  // nothing.
  if (transportText == nullptr) return;
  std::string lowered = *transportText;
  // Lower-casing makes the match case-insensitive. For example, "Bluetooth" becomes "bluetooth"
  // and matches.
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lowered.find("bluetooth") == std::string::npos) return;
  const auto vendor = device->property("VendorID");
  const auto product = device->property("ProductID");
  const auto vendorID = vendor ? vendor->integerValue() : std::nullopt;
  const auto productID = product ? product->integerValue() : std::nullopt;
  // Both vendor and product IDs are needed to build the key. A device missing either is skipped.
  if (!vendorID || !productID) return;
  const auto serialValue = device->property("SerialNumber");
  const std::string* serial = serialValue ? serialValue->text() : nullptr;
  const auto productName = device->property("Product");
  const std::string* nameText = productName ? productName->text() : nullptr;
  const std::string name = nameText != nullptr && !nameText->empty() ? *nameText : "Bluetooth";
  // For example, vendor 76, product 620 and no serial give "bt:76:620:". With no serial, two like
  // devices share a key.
  const std::string key =
      "bt:" + std::to_string(*vendorID) + ":" + std::to_string(*productID) + ":" + (serial ? *serial : "");
  // `erase` returns 1 only the first time a start-up device shows up here. Any later match of the
  // same device counts as an arrival.
  const bool initial = initialDevices_.erase(device) == 1;
  ConnectionSignal signal{key, name, ConnectedDevice::Bus::bluetooth, true, initial};
  // Keeps the arrival signal so that `removed` can report the same key and name.
  known_[device] = signal;
  if (report_) report_(signal);
}

void BluetoothInputConnectionSource::removed(const DeviceRef& device) {
  const auto found = known_.find(device);
  // A device that was filtered out, or never reported, is ignored on removal.
  if (found == known_.end()) return;
  ConnectionSignal signal{found->second.key, found->second.name, ConnectedDevice::Bus::bluetooth, false, false};
  known_.erase(found);
  if (report_) report_(signal);
}

// Bluetooth audio --------------------------------------------------------------

BluetoothAudioConnectionSource::BluetoothAudioConnectionSource(std::shared_ptr<platform::AudioHardware> hardware,
                                                               platform::WeakDispatchQueue queue)
    : hardware_(std::move(hardware)), queue_(queue) {}

BluetoothAudioConnectionSource::~BluetoothAudioConnectionSource() = default;

void BluetoothAudioConnectionSource::start(ConnectionReport report) {
  // A set `report_` marks a started source.
  if (report_) return;
  report_ = std::move(report);
  // The devices present at start are reported at once, each flagged as initial.
  present_ = bluetoothDevices(*hardware_);
  for (const auto& [uid, name] : present_) {
    report_(ConnectionSignal{"bta:" + uid, name, ConnectedDevice::Bus::bluetooth, true, true});
  }
  const platform::AudioPropertyAddress devices{platform::AudioHardware::propertyDevices,
                                               platform::AudioHardware::scopeGlobal,
                                               platform::AudioHardware::mainElement};
  // The listener goes with the source, and a change already queued is not
  // delivered after it, so it may hold the source plainly.
  listener_ = hardware_
                  ->addPropertyListenerBlock(platform::AudioHardware::systemObject, devices, queue_,
                                             [this](const std::vector<platform::AudioPropertyAddress>&) { changed(); })
                  .token;
}

void BluetoothAudioConnectionSource::changed() {
  // Compares a fresh read with the last one. UIDs only in the fresh read are reported as arrivals,
  // and UIDs only in the old one as departures, under the name they had before.
  auto current = bluetoothDevices(*hardware_);
  for (const auto& [uid, name] : current) {
    if (!present_.contains(uid)) {
      report_(ConnectionSignal{"bta:" + uid, name, ConnectedDevice::Bus::bluetooth, true, false});
    }
  }
  for (const auto& [uid, name] : present_) {
    if (!current.contains(uid)) {
      report_(ConnectionSignal{"bta:" + uid, name, ConnectedDevice::Bus::bluetooth, false, false});
    }
  }
  // The fresh read becomes the baseline for the next change.
  present_ = std::move(current);
}

std::map<std::string, std::string> BluetoothAudioConnectionSource::bluetoothDevices(
    const platform::AudioHardware& hardware) {
  using platform::AudioHardware;
  auto address = [](std::uint32_t selector) {
    return platform::AudioPropertyAddress{selector, AudioHardware::scopeGlobal, AudioHardware::mainElement};
  };
  std::map<std::string, std::string> devices;
  std::vector<platform::AudioObjectID> ids;
  // A status other than 0 means the read failed, and the function returns an empty map.
  if (hardware.getPropertyData(AudioHardware::systemObject, address(AudioHardware::propertyDevices), ids) != 0) {
    return devices;
  }
  for (const platform::AudioObjectID id : ids) {
    std::uint32_t transport = 0;
    if (hardware.getPropertyData(id, address(AudioHardware::propertyTransportType), transport) != 0) continue;
    // Either of two transport codes counts as Bluetooth. Devices with any other transport are
    // skipped.
    if (transport != AudioHardware::transportBluetooth && transport != platform::fourCharCode("blea")) continue;
    std::optional<std::string> uid;
    std::optional<std::string> name;
    if (hardware.getPropertyString(id, address(AudioHardware::propertyDeviceUID), uid) != 0 || !uid || uid->empty())
      continue;
    if (hardware.getPropertyString(id, address(AudioHardware::propertyName), name) != 0 || !name || name->empty())
      continue;
    // A device needs both a non-empty UID and a non-empty name to be kept. A repeated UID keeps
    // the last name read.
    devices[*uid] = *name;
  }
  return devices;
}

}  // namespace pommelbox
