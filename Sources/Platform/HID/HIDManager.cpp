#include "Platform/HID/HIDManager.h"
#include "Platform/HID/HIDSystemControl.h"

#include <algorithm>
#include <cstring>

namespace platform {

// MARK: Device

HIDDevice::HIDDevice(PrivateTag, PlistValue::Dictionary properties, Responder responder)
    : properties_(std::move(properties)), responder_(std::move(responder)) {}

HIDDevice::~HIDDevice() { cancelPending(); }

std::optional<PlistValue> HIDDevice::property(const std::string& name) const {
  const auto it = properties_.find(name);
  if (it == properties_.end()) return std::nullopt;
  return it->second;
}

IOReturn HIDDevice::open() {
  if (openRefusal_) return *openRefusal_;
  open_ = true;
  ++opens_;
  return hidReturn::success;
}

IOReturn HIDDevice::close() {
  if (!open_) return hidReturn::notOpen;
  open_ = false;
  ++closes_;
  cancelPending();
  callback_ = nullptr;
  buffer_ = {};
  return hidReturn::success;
}

void HIDDevice::registerInputReportCallback(std::span<std::uint8_t> buffer, InputReportCallback callback) {
  buffer_ = buffer;
  callback_ = std::move(callback);
}

void HIDDevice::scheduleWithRunLoop(RunLoop& loop, const RunLoopMode& mode) {
  loop_ = &loop;
  mode_ = mode;
}

void HIDDevice::unscheduleFromRunLoop(RunLoop& loop, const RunLoopMode& mode) {
  if (loop_ != &loop || mode_ != mode) return;
  loop_ = nullptr;
  cancelPending();
}

IOReturn HIDDevice::setReport(HIDReportType type, std::uint32_t reportID, std::span<const std::uint8_t> report) {
  if (!open_) return hidReturn::notOpen;
  if (refusedSends_ > 0) {
    --refusedSends_;
    return sendRefusal_;
  }
  sent_.push_back({type, reportID, {report.begin(), report.end()}});
  if (droppedReplies_ > 0) {
    --droppedReplies_;
    return hidReturn::success;
  }
  if (responder_) {
    for (HIDInputReport& reply : responder_(report)) schedule(std::move(reply));
  }
  return hidReturn::success;
}

void HIDDevice::schedule(HIDInputReport report) {
  // A device nobody listens to on a run loop talks into the void.
  if (loop_ == nullptr || !open_) return;
  std::erase_if(pending_, [](const std::shared_ptr<Timer>& t) { return !t->isValid(); });
  std::weak_ptr<HIDDevice> weak = weak_from_this();
  pending_.push_back(loop_->addTimer(
      std::max(0.0, report.after + replyDelay_), false,
      [weak, bytes = std::move(report.bytes)] {
        if (auto self = weak.lock()) self->deliver(bytes);
      },
      mode_));
}

void HIDDevice::deliver(const std::vector<std::uint8_t>& bytes) {
  if (!open_ || loop_ == nullptr || !callback_) return;
  const std::size_t length = std::min(bytes.size(), buffer_.size());
  if (length > 0) std::memcpy(buffer_.data(), bytes.data(), length);
  const std::uint32_t reportID = bytes.empty() ? 0 : bytes[0];
  // The callback may close the device and drop itself.
  const InputReportCallback callback = callback_;
  callback(hidReturn::success, HIDReportType::input, reportID, buffer_.data(), length);
}

void HIDDevice::cancelPending() {
  for (const auto& timer : pending_) timer->invalidate();
  pending_.clear();
}

// MARK: Manager

HIDManager::HIDManager(HIDSystem& system) : system_(system) { system_.managers_.push_back(this); }

HIDManager::~HIDManager() {
  std::erase(system_.managers_, this);
  for (const auto& notice : notices_) notice->invalidate();
  if (enumeration_) enumeration_->invalidate();
  if (open_) --system_.openManagers_;
  if (loop_ != nullptr) --system_.scheduledManagers_;
}

void HIDManager::setDeviceMatching(PlistValue::Dictionary matching) { matchings_ = {std::move(matching)}; }

void HIDManager::setDeviceMatchingMultiple(std::vector<PlistValue::Dictionary> matchings) {
  matchings_ = std::move(matchings);
}

void HIDManager::registerDeviceMatchingCallback(DeviceCallback callback) { matchingCallback_ = std::move(callback); }

void HIDManager::registerDeviceRemovalCallback(DeviceCallback callback) { removalCallback_ = std::move(callback); }

bool HIDManager::matches(const HIDDevice& device) const {
  if (matchings_.empty()) return true;
  return std::any_of(matchings_.begin(), matchings_.end(), [&](const PlistValue::Dictionary& matching) {
    return std::all_of(matching.begin(), matching.end(), [&](const auto& criterion) {
      std::string key = criterion.first;
      if (key == "DeviceUsagePage") key = HIDSystem::propertyPrimaryUsagePage;
      if (key == "DeviceUsage") key = HIDSystem::propertyPrimaryUsage;
      const auto value = device.property(key);
      return value && *value == criterion.second;
    });
  });
}

void HIDManager::post(std::function<void()> work) {
  std::erase_if(notices_, [](const std::shared_ptr<Timer>& t) { return !t->isValid(); });
  notices_.push_back(loop_->addTimer(0, false, std::move(work), mode_));
}

void HIDManager::deviceAttached(const std::shared_ptr<HIDDevice>& device) {
  if (!listening() || !matches(*device)) return;
  post([this, device] {
    // Unplugged again before the loop got to it.
    if (std::find(system_.devices_.begin(), system_.devices_.end(), device) == system_.devices_.end()) return;
    if (std::find(devices_.begin(), devices_.end(), device) != devices_.end()) return;
    devices_.push_back(device);
    if (matchingCallback_) matchingCallback_(hidReturn::success, device);
  });
}

void HIDManager::deviceDetached(const std::shared_ptr<HIDDevice>& device) {
  if (!listening()) return;
  post([this, device] {
    const auto it = std::find(devices_.begin(), devices_.end(), device);
    if (it == devices_.end()) return;
    devices_.erase(it);
    if (removalCallback_) removalCallback_(hidReturn::success, device);
  });
}

void HIDManager::scheduleWithRunLoop(RunLoop& loop, const RunLoopMode& mode) {
  if (loop_ == nullptr) ++system_.scheduledManagers_;
  loop_ = &loop;
  mode_ = mode;
  startEnumeration();
}

void HIDManager::unscheduleFromRunLoop(RunLoop& loop, const RunLoopMode& mode) {
  if (loop_ != &loop || mode_ != mode) return;
  loop_ = nullptr;
  --system_.scheduledManagers_;
  dropPending();
}

IOReturn HIDManager::open() {
  if (!open_) ++system_.openManagers_;
  open_ = true;
  startEnumeration();
  return hidReturn::success;
}

IOReturn HIDManager::close() {
  if (!open_) return hidReturn::notOpen;
  open_ = false;
  --system_.openManagers_;
  dropPending();
  return hidReturn::success;
}

void HIDManager::dropPending() {
  if (enumeration_) enumeration_->invalidate();
  enumeration_.reset();
  enumerated_ = false;
  // Arrivals and removals not yet delivered are lost with the connection.
  for (const auto& notice : notices_) notice->invalidate();
  notices_.clear();
}

void HIDManager::startEnumeration() {
  if (!open_ || loop_ == nullptr || enumerated_ || enumeration_) return;
  if (system_.enumerationDelay_ == 0) {
    collect();
    return;
  }
  enumeration_ = loop_->addTimer(
      system_.enumerationDelay_, false, [this] { collect(); }, mode_);
}

void HIDManager::collect() {
  devices_.clear();
  for (const auto& device : system_.devices_) {
    if (matches(*device)) devices_.push_back(device);
  }
  enumerated_ = true;
  // The collected devices are reported on the loop, like later arrivals.
  post([this, collected = devices_] {
    // The callback may attach or detach devices; report from the copy.
    const DeviceCallback callback = matchingCallback_;
    for (const auto& device : collected) {
      if (!callback) break;
      callback(hidReturn::success, device);
    }
  });
}

std::optional<std::vector<std::shared_ptr<HIDDevice>>> HIDManager::copyDevices() const {
  if (devices_.empty()) return std::nullopt;
  return devices_;
}

// MARK: System

HIDSystem::HIDSystem() : control_(std::make_unique<Control>(*this)) {}
HIDSystem::~HIDSystem() = default;

std::unique_ptr<HIDParameterConnection> HIDSystem::openParameterConnection(IOReturn* status) {
  IOReturn result = hidReturn::success;
  if (!systemServicePresent_)
    result = hidReturn::notFound;
  else if (connectionRefusal_)
    result = *connectionRefusal_;
  if (status != nullptr) *status = result;
  if (result != hidReturn::success) return nullptr;
  ++openConnections_;
  return std::unique_ptr<HIDParameterConnection>(new HIDParameterConnection(*this));
}

// MARK: Parameters

HIDParameterConnection::~HIDParameterConnection() { --system_.openConnections_; }

IOReturn HIDParameterConnection::getParameter(const std::string& name, std::uint32_t& value) const {
  if (system_.readRefusal_) return *system_.readRefusal_;
  const auto it = system_.parameters_.find(name);
  if (it == system_.parameters_.end()) return hidReturn::badArgument;
  value = it->second;
  return hidReturn::success;
}

IOReturn HIDParameterConnection::setParameter(const std::string& name, std::uint32_t value) {
  if (system_.writeRefusal_) return *system_.writeRefusal_;
  system_.parameters_[name] = value;
  ++system_.parameterWrites_;
  return hidReturn::success;
}

std::shared_ptr<HIDDevice> HIDSystem::Control::attach(PlistValue::Dictionary properties,
                                                      HIDDevice::Responder responder) {
  auto device = std::make_shared<HIDDevice>(HIDDevice::PrivateTag{}, std::move(properties), std::move(responder));
  system_.devices_.push_back(device);
  for (HIDManager* manager : system_.managers_) manager->deviceAttached(device);
  return device;
}

void HIDSystem::Control::detach(const std::shared_ptr<HIDDevice>& device) {
  const auto it = std::find(system_.devices_.begin(), system_.devices_.end(), device);
  if (it == system_.devices_.end()) return;
  system_.devices_.erase(it);
  for (HIDManager* manager : system_.managers_) manager->deviceDetached(device);
}

void HIDSystem::Control::setResponder(HIDDevice& device, HIDDevice::Responder responder) {
  device.responder_ = std::move(responder);
}

void HIDSystem::Control::setEnumerationDelay(double seconds) { system_.enumerationDelay_ = std::max(0.0, seconds); }

void HIDSystem::Control::refuseOpen(HIDDevice& device, std::optional<IOReturn> status) { device.openRefusal_ = status; }

void HIDSystem::Control::refuseSends(HIDDevice& device, IOReturn status, int count) {
  device.sendRefusal_ = status;
  device.refusedSends_ = std::max(0, count);
}

void HIDSystem::Control::dropReplies(HIDDevice& device, int count) { device.droppedReplies_ = std::max(0, count); }

void HIDSystem::Control::setReplyDelay(HIDDevice& device, double seconds) { device.replyDelay_ = seconds; }

void HIDSystem::Control::sendInputReport(HIDDevice& device, std::vector<std::uint8_t> bytes, double after) {
  device.schedule({std::move(bytes), after - device.replyDelay_});
}

}  // namespace platform
