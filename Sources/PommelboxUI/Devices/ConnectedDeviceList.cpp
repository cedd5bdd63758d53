/*
 * Reads the connected USB, Thunderbolt and Bluetooth devices by running an external program
 * through a tool runner, and keeps the parsed list as observable state. LiveConnectedDeviceSource
 * runs the program with fixed arguments and parses its output. ConnectedDeviceList::refresh runs
 * the source's read on a background runner and then hops to the main queue to deliver the result,
 * holding the list only weakly. create fills in defaults: the wall clock and, when no runner is
 * given, a queue owned by the list. ConnectedDeviceText formats bus titles and a one-line detail
 * for each device.
 */
#include "PommelboxUI/Devices/ConnectedDeviceList.h"

#include <stdexcept>

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/ToolRunner.h"
#include "PommelboxUI/L10n/L10n.h"

namespace pommelbox {

std::vector<std::string> LiveConnectedDeviceSource::arguments() {
  return {"SPUSBDataType", "SPUSBHostDataType", "SPThunderboltDataType", "SPBluetoothDataType", "-json"};
}

LiveConnectedDeviceSource::LiveConnectedDeviceSource(std::shared_ptr<platform::ToolRunning> tools)
    : tools_(std::move(tools)) {
  // A null runner is refused here, so read can use tools_ without checking it.
  if (!tools_) throw std::invalid_argument("the device list's source needs its tool runner");
}

std::vector<ConnectedDevice> LiveConnectedDeviceSource::read() {
  const std::optional<std::string> output = tools_->run(program, arguments(), timeout);
  // A run that gives no output reads as an empty list, so the refresh still finishes and clears
  // loading.
  return output ? ConnectedDeviceParser::parse(*output) : std::vector<ConnectedDevice>{};
}

std::shared_ptr<ConnectedDeviceList> ConnectedDeviceList::create(Dependencies d) {
  if (!d.source || d.mainQueue.isNull()) throw std::invalid_argument("a device list needs its source and main queue");
  if (!d.now) d.now = platform::wallClockNow;
  std::shared_ptr<platform::DispatchQueue> ownQueue;
  // No read could come back to a main queue that went: then no thread.
  if (!d.background && !d.mainQueue.expired()) {
    ownQueue = std::make_shared<platform::DispatchQueue>(queueLabel);
    // The lambda holds a raw pointer to the queue. The list keeps that queue in ownQueue_ next to
    // deps_, so the queue lives as long as the lambda stored there.
    d.background = [queue = ownQueue.get()](std::function<void()> job) { queue->async(std::move(job)); };
  }
  return std::make_shared<ConnectedDeviceList>(platform::Passkey<ConnectedDeviceList>{}, std::move(d),
                                               std::move(ownQueue));
}

std::shared_ptr<ConnectedDeviceList> ConnectedDeviceList::ephemeral(platform::WeakDispatchQueue mainQueue) {
  // Its source has no devices, and jobs run at once on the caller's thread, so a refresh still
  // delivers an empty list through the main queue.
  return create({.source = std::make_shared<NoConnectedDeviceSource>(),
                 .mainQueue = mainQueue,
                 .background = [](std::function<void()> job) { job(); }});
}

ConnectedDeviceList::ConnectedDeviceList(platform::Passkey<ConnectedDeviceList>, Dependencies dependencies,
                                         std::shared_ptr<platform::DispatchQueue> ownQueue)
    : deps_(std::move(dependencies)), ownQueue_(std::move(ownQueue)) {}

ConnectedDeviceList::~ConnectedDeviceList() = default;

void ConnectedDeviceList::refresh() {
  // A read whose result nothing can take is not made.
  if (loading() || deps_.mainQueue.expired()) return;
  loading_.set(true);
  // The read holds the source, never the list.
  deps_.background([weak = weak_from_this(), source = deps_.source, mainQueue = deps_.mainQueue] {
    std::vector<ConnectedDevice> devices = source->read();
    // The result is delivered on the main queue, so the list's state only changes there.
    mainQueue.async([weak, devices = std::move(devices)]() mutable {
      if (const auto list = weak.lock()) list->deliver(std::move(devices));
    });
  });
}

void ConnectedDeviceList::deliver(std::vector<ConnectedDevice> devices) {
  // Announced also when equal: every finished refresh is news to the tab.
  const bool same = devices == devices_.get();
  devices_.set(std::move(devices));
  if (same) objectWillChange().send();
  // loading is cleared only after the new devices are in place, and the time comes from the
  // injected clock.
  loading_.set(false);
  lastChecked_.set(deps_.now());
}

std::vector<ConnectedDevice> ConnectedDeviceList::devices(ConnectedDevice::Bus bus) const {
  std::vector<ConnectedDevice> on;
  // The result is a copy that keeps the list's order.
  for (const ConnectedDevice& device : devices())
    if (device.bus == bus) on.push_back(device);
  return on;
}

std::string ConnectedDeviceText::title(ConnectedDevice::Bus bus) {
  using L10n::Key;
  switch (bus) {
    case ConnectedDevice::Bus::usb: return L10n::t(Key::devicesUSB);
    case ConnectedDevice::Bus::thunderbolt: return L10n::t(Key::devicesThunderbolt);
    case ConnectedDevice::Bus::bluetooth: return L10n::t(Key::devicesBluetooth);
  }
  // Only reached with a bus value outside the three cases, which gives an empty title.
  return {};
}

std::optional<std::string> ConnectedDeviceText::detail(const ConnectedDevice& device) {
  std::vector<std::string> parts;
  if (device.manufacturer) parts.push_back(*device.manufacturer);
  if (device.speed) parts.push_back(*device.speed);
  // The power gets a unit suffix: 500 becomes "500 mA".
  if (device.powerMilliamps) parts.push_back(std::to_string(*device.powerMilliamps) + " mA");
  if (device.kind) parts.push_back(*device.kind);
  if (parts.empty()) return std::nullopt;
  std::string joined = parts.front();
  // Parts are joined in the fixed order manufacturer, speed, power and kind; a device with only a
  // speed and a power gives "speed · 500 mA".
  for (std::size_t i = 1; i < parts.size(); ++i) joined += " \u00B7 " + parts[i];
  return joined;
}

}  // namespace pommelbox
