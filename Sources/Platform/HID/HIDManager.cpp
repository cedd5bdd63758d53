/*
 * Models HID devices, device managers and the system parameter service, all driven by
 * HIDSystem::Control, which attaches and detaches devices, scripts replies and refusals, and reads
 * counters. A single mutex, created in HIDSystemState, is shared by the state, every manager and
 * every device, so all of them are guarded together. attach and detach call each registered
 * manager under that lock. Managers turn arrivals, removals and enumeration into zero-delay timers
 * on their run loop, so user callbacks run on the loop and outside the lock. A device's replies
 * and input reports likewise become timers that copy bytes into the registered buffer.
 */
#include "Platform/HID/HIDManager.h"
#include "Platform/HID/HIDSystemControl.h"

#include <algorithm>
#include <cstring>

namespace platform {

// MARK: Device

HIDDevice::HIDDevice(PrivateTag, std::shared_ptr<std::mutex> lock, PlistValue::Dictionary properties,
                     Responder responder)
    : lock_(std::move(lock)),
      properties_(std::move(properties)),
      responder_(responder ? std::make_shared<Responder>(std::move(responder)) : nullptr) {}

// No lock: nobody else holds the device any more, and the last reference
// may go while the lock is held (with a notice that carried it).
HIDDevice::~HIDDevice() { cancelPending(); }

std::optional<PlistValue> HIDDevice::property(const std::string& name) const {
  const auto it = properties_.find(name);
  if (it == properties_.end()) return std::nullopt;
  return it->second;
}

// A refusal set through Control::refuseOpen wins and leaves the device closed. Opening an already
// open device only counts another open.
IOReturn HIDDevice::open() {
  std::lock_guard lock(*lock_);
  if (openRefusal_) return *openRefusal_;
  open_ = true;
  ++opens_;
  return hidReturn::success;
}

// Cancels pending deliveries and clears the callback and buffer, so a reopened device stays silent
// until a callback is registered again. dropped is destroyed after the guard releases the lock.
IOReturn HIDDevice::close() {
  InputReportCallback dropped;  // goes after the lock
  std::lock_guard lock(*lock_);
  if (!open_) return hidReturn::notOpen;
  open_ = false;
  ++closes_;
  cancelPending();
  dropped = std::move(callback_);
  callback_ = nullptr;
  buffer_ = {};
  return hidReturn::success;
}

// The swap leaves the previous callback in the parameter, which is destroyed only after the lock
// is released.
void HIDDevice::registerInputReportCallback(std::span<std::uint8_t> buffer, InputReportCallback callback) {
  std::lock_guard lock(*lock_);
  buffer_ = buffer;
  std::swap(callback_, callback);
}

void HIDDevice::scheduleWithRunLoop(WeakRunLoop loop, const RunLoopMode& mode) {
  if (loop.isNull()) return;
  std::lock_guard lock(*lock_);
  loop_ = loop;
  mode_ = mode;
}

// Only the exact loop and mode that were scheduled undo it; any other call is ignored.
void HIDDevice::unscheduleFromRunLoop(WeakRunLoop loop, const RunLoopMode& mode) {
  std::lock_guard lock(*lock_);
  if (loop_.isNull() || loop_ != loop || mode_ != mode) return;
  loop_ = {};
  cancelPending();
}

IOReturn HIDDevice::setReport(HIDReportType type, std::uint32_t reportID, std::span<const std::uint8_t> report) {
  std::unique_lock lock(*lock_);
  if (!open_) return hidReturn::notOpen;
  // Order of the scripted faults: each refused send uses up one count and is not recorded in
  // sent_. A dropped reply is recorded, uses up one count, and returns success with no reply.
  if (refusedSends_ > 0) {
    --refusedSends_;
    return sendRefusal_;
  }
  sent_.push_back({type, reportID, {report.begin(), report.end()}});
  if (droppedReplies_ > 0) {
    --droppedReplies_;
    return hidReturn::success;
  }
  // The responder is the test's: it keeps its own state, and may play the
  // world in turn.
  const std::shared_ptr<Responder> responder = responder_;
  if (!responder) return hidReturn::success;
  lock.unlock();
  std::vector<HIDInputReport> replies = (*responder)(report);
  lock.lock();
  // Replies pass through schedule, which discards them if the device was closed or unscheduled
  // while the lock was released.
  for (HIDInputReport& reply : replies) schedule(std::move(reply));
  return hidReturn::success;
}

// Called with the shared lock held. On the loop's own thread it adds a one-shot timer at
// report.after plus replyDelay_, clamped at 0. From another thread it posts to the loop and
// retries there only if the device still exists and is still on the same loop.
void HIDDevice::schedule(HIDInputReport report) {
  // A device nobody listens to on a run loop talks into the void.
  if (loop_.isNull() || !open_) return;
  std::weak_ptr<HIDDevice> weak = weak_from_this();
  const WeakRunLoop loop = loop_;
  if (!loop.isCurrent()) {
    // From another thread: the loop makes the timer itself (one over a
    // manual clock takes timers from its own thread only).
    loop.post([weak, loop, report = std::move(report)]() mutable {
      const auto self = weak.lock();
      if (!self) return;
      std::lock_guard lock(*self->lock_);
      if (self->loop_ == loop) self->schedule(std::move(report));
    });
    return;
  }
  // Fired or cancelled timers are pruned first, so pending_ does not grow with every report.
  std::erase_if(pending_, [](const std::shared_ptr<Timer>& t) { return !t->isValid(); });
  pending_.push_back(loop.addTimer(
      std::max(0.0, report.after + replyDelay_), false,
      [weak, bytes = std::move(report.bytes)] {
        if (auto self = weak.lock()) self->deliver(bytes);
      },
      mode_));
}

// Copies at most the buffer's size: an 8-byte report into a 4-byte buffer passes a length of 4.
// The report ID is the first byte, or 0 for an empty report.
void HIDDevice::deliver(const std::vector<std::uint8_t>& bytes) {
  std::unique_lock lock(*lock_);
  if (!open_ || loop_.isNull() || !callback_) return;
  const std::size_t length = std::min(bytes.size(), buffer_.size());
  if (length > 0) std::memcpy(buffer_.data(), bytes.data(), length);
  const std::uint32_t reportID = bytes.empty() ? 0 : bytes[0];
  std::uint8_t* const report = buffer_.data();
  // The callback may close the device and drop itself.
  const InputReportCallback callback = callback_;
  lock.unlock();
  callback(hidReturn::success, HIDReportType::input, reportID, report, length);
}

void HIDDevice::cancelPending() {
  for (const auto& timer : pending_) timer->invalidate();
  pending_.clear();
}

// MARK: System state

// What a system's managers and connections find while it lives; guarded by
// the system's lock.
struct HIDSystemState {
  // This one mutex is handed to every device and manager, so all of them share the same lock.
  std::shared_ptr<std::mutex> lock = std::make_shared<std::mutex>();
  std::vector<std::shared_ptr<HIDDevice>> devices;
  // The system service and its parameters; a fresh machine has the special
  // features on its top row.
  bool systemServicePresent = true;
  std::map<std::string, std::uint32_t> parameters{{HIDSystem::parameterFunctionKeyMode, 0}};
  // When set, these make openParameterConnection, getParameter and setParameter return the given
  // code.
  std::optional<IOReturn> connectionRefusal;
  std::optional<IOReturn> readRefusal;
  std::optional<IOReturn> writeRefusal;
  int openConnections = 0;
  int parameterWrites = 0;
  // Raw pointers: each HIDManager adds itself in its constructor and removes itself in its
  // destructor.
  std::vector<HIDManager*> managers;
  double enumerationDelay = 0;
  int openManagers = 0;
  int scheduledManagers = 0;
};

// MARK: Manager

HIDManager::HIDManager(HIDSystem& system) : lock_(system.state_->lock), system_(system.state_) {
  std::lock_guard lock(*lock_);
  system.state_->managers.push_back(this);
}

// Cancels its timers before deregistering, because those timers capture this. The system counters
// are undone only if the system still exists.
HIDManager::~HIDManager() {
  std::lock_guard lock(*lock_);
  for (const auto& notice : notices_) notice->invalidate();
  if (enumeration_) enumeration_->invalidate();
  const auto system = system_.lock();
  if (!system) return;
  std::erase(system->managers, this);
  if (open_) --system->openManagers;
  if (!loop_.isNull()) --system->scheduledManagers;
}

void HIDManager::setDeviceMatching(PlistValue::Dictionary matching) {
  std::lock_guard lock(*lock_);
  matchings_ = {std::move(matching)};
}

void HIDManager::setDeviceMatchingMultiple(std::vector<PlistValue::Dictionary> matchings) {
  std::lock_guard lock(*lock_);
  matchings_ = std::move(matchings);
}

void HIDManager::registerDeviceMatchingCallback(DeviceCallback callback) {
  std::lock_guard lock(*lock_);
  std::swap(matchingCallback_, callback);
}

void HIDManager::registerDeviceRemovalCallback(DeviceCallback callback) {
  std::lock_guard lock(*lock_);
  std::swap(removalCallback_, callback);
}

// With no matching dictionaries, every device matches. Otherwise a device matches when any one
// dictionary has all its entries equal to the device's properties, with DeviceUsagePage and
// DeviceUsage read as the primary usage page and usage.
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

// Called with the lock held. From another thread, the posted work first checks alive_, which has
// expired once the manager is gone, before it touches this.
void HIDManager::post(std::function<void()> work) {
  const WeakRunLoop loop = loop_;
  if (!loop.isCurrent()) {
    // From another thread: the loop makes the notice itself, unless the
    // manager has gone or stopped listening by then.
    loop.post([alive = std::weak_ptr<int>(alive_), this, loop, work = std::move(work)]() mutable {
      if (alive.expired()) return;
      std::lock_guard lock(*lock_);
      if (loop_ == loop && listening()) post(std::move(work));
    });
    return;
  }
  std::erase_if(notices_, [](const std::shared_ptr<Timer>& t) { return !t->isValid(); });
  notices_.push_back(loop.addTimer(0, false, std::move(work), mode_));
}

// Runs under the system lock, called from Control::attach. The notice checks again when it fires,
// because by then the device may have been detached, or already listed by enumeration, which would
// otherwise report it twice.
void HIDManager::deviceAttached(const std::shared_ptr<HIDDevice>& device) {
  if (!listening() || !matches(*device)) return;
  post([this, device] {
    DeviceCallback callback;
    {
      std::lock_guard lock(*lock_);
      // Unplugged again before the loop got to it.
      const auto system = system_.lock();
      if (!system || std::find(system->devices.begin(), system->devices.end(), device) == system->devices.end()) return;
      if (std::find(devices_.begin(), devices_.end(), device) != devices_.end()) return;
      devices_.push_back(device);
      callback = matchingCallback_;
    }
    // Called outside the lock, so the callback may call back into the manager or the system.
    if (callback) callback(hidReturn::success, device);
  });
}

// Only devices this manager has reported get a removal callback. A device detached before its
// arrival notice fired gets neither callback.
void HIDManager::deviceDetached(const std::shared_ptr<HIDDevice>& device) {
  if (!listening()) return;
  post([this, device] {
    DeviceCallback callback;
    {
      std::lock_guard lock(*lock_);
      const auto it = std::find(devices_.begin(), devices_.end(), device);
      if (it == devices_.end()) return;
      devices_.erase(it);
      callback = removalCallback_;
    }
    if (callback) callback(hidReturn::success, device);
  });
}

// Counts the manager as scheduled only when it goes from no loop to a loop. Enumeration starts
// once the manager is both open and scheduled, whichever happens first.
void HIDManager::scheduleWithRunLoop(WeakRunLoop loop, const RunLoopMode& mode) {
  if (loop.isNull()) return;
  std::lock_guard lock(*lock_);
  const auto system = system_.lock();
  if (loop_.isNull() && system) ++system->scheduledManagers;
  loop_ = loop;
  mode_ = mode;
  startEnumeration();
}

void HIDManager::unscheduleFromRunLoop(WeakRunLoop loop, const RunLoopMode& mode) {
  std::lock_guard lock(*lock_);
  if (loop_.isNull() || loop_ != loop || mode_ != mode) return;
  loop_ = {};
  if (const auto system = system_.lock()) --system->scheduledManagers;
  dropPending();
}

IOReturn HIDManager::open() {
  std::lock_guard lock(*lock_);
  const auto system = system_.lock();
  if (!open_ && system) ++system->openManagers;
  open_ = true;
  startEnumeration();
  return hidReturn::success;
}

IOReturn HIDManager::close() {
  std::lock_guard lock(*lock_);
  if (!open_) return hidReturn::notOpen;
  open_ = false;
  if (const auto system = system_.lock()) --system->openManagers;
  dropPending();
  return hidReturn::success;
}

// Clearing enumerated_ lets the next open or schedule enumerate again and report every device
// afresh.
void HIDManager::dropPending() {
  if (enumeration_) enumeration_->invalidate();
  enumeration_.reset();
  enumerated_ = false;
  // Arrivals and removals not yet delivered are lost with the connection.
  for (const auto& notice : notices_) notice->invalidate();
  notices_.clear();
}

// With a delay of 0, collect runs at once under the caller's lock; otherwise a timer runs it after
// the delay.
void HIDManager::startEnumeration() {
  if (!open_ || loop_.isNull() || enumerated_ || enumeration_) return;
  const auto system = system_.lock();
  if (!system) return;
  if (system->enumerationDelay == 0) {
    collect();
    return;
  }
  enumeration_ = loop_.addTimer(
      system->enumerationDelay, false,
      [this] {
        std::lock_guard lock(*lock_);
        collect();
      },
      mode_);
}

// Caller holds the lock. Rebuilds devices_ from the system's current devices, so a device whose
// arrival notice is still pending is already listed.
void HIDManager::collect() {
  devices_.clear();
  if (const auto system = system_.lock()) {
    for (const auto& device : system->devices) {
      if (matches(*device)) devices_.push_back(device);
    }
  }
  enumerated_ = true;
  // The collected devices are reported on the loop, like later arrivals.
  post([this, collected = devices_] {
    DeviceCallback callback;
    {
      std::lock_guard lock(*lock_);
      callback = matchingCallback_;
    }
    // The callback may attach or detach devices; report from the copy.
    if (!callback) return;
    for (const auto& device : collected) callback(hidReturn::success, device);
  });
}

// Gives none, rather than an empty list, when no device has been collected.
std::optional<std::vector<std::shared_ptr<HIDDevice>>> HIDManager::copyDevices() const {
  std::lock_guard lock(*lock_);
  if (devices_.empty()) return std::nullopt;
  return devices_;
}

// MARK: System

HIDSystem::HIDSystem() : HIDSystem(Options{}) {}

HIDSystem::HIDSystem(Options options)
    : state_(std::make_shared<HIDSystemState>()), control_(std::make_unique<Control>(*this)) {
  state_->readRefusal = options.parameterReadRefusal;
}

HIDSystem::~HIDSystem() = default;

bool HIDSystem::hasSystemService() const {
  std::lock_guard lock(*state_->lock);
  return state_->systemServicePresent;
}

// When status is given, it receives the result even on success. A missing system service gives
// notFound before any connection refusal is considered.
std::unique_ptr<HIDParameterConnection> HIDSystem::openParameterConnection(IOReturn* status) {
  std::lock_guard lock(*state_->lock);
  IOReturn result = hidReturn::success;
  if (!state_->systemServicePresent)
    result = hidReturn::notFound;
  else if (state_->connectionRefusal)
    result = *state_->connectionRefusal;
  if (status != nullptr) *status = result;
  if (result != hidReturn::success) return nullptr;
  ++state_->openConnections;
  return std::unique_ptr<HIDParameterConnection>(new HIDParameterConnection(state_));
}

// MARK: Parameters

HIDParameterConnection::HIDParameterConnection(const std::shared_ptr<HIDSystemState>& system) : system_(system) {}

HIDParameterConnection::~HIDParameterConnection() {
  const auto system = system_.lock();
  if (!system) return;
  std::lock_guard lock(*system->lock);
  --system->openConnections;
}

// An unknown name gives badArgument. value is left unchanged on every failure.
IOReturn HIDParameterConnection::getParameter(const std::string& name, std::uint32_t& value) const {
  const auto system = system_.lock();
  if (!system) return hidReturn::notOpen;
  std::lock_guard lock(*system->lock);
  if (system->readRefusal) return *system->readRefusal;
  const auto it = system->parameters.find(name);
  if (it == system->parameters.end()) return hidReturn::badArgument;
  value = it->second;
  return hidReturn::success;
}

// Any name is accepted and created if new. parameterWrites counts only writes made here, not
// Control::setParameter.
IOReturn HIDParameterConnection::setParameter(const std::string& name, std::uint32_t value) {
  const auto system = system_.lock();
  if (!system) return hidReturn::notOpen;
  std::lock_guard lock(*system->lock);
  if (system->writeRefusal) return *system->writeRefusal;
  system->parameters[name] = value;
  ++system->parameterWrites;
  return hidReturn::success;
}

// MARK: Control

std::shared_ptr<HIDDevice> HIDSystem::Control::attach(PlistValue::Dictionary properties,
                                                      HIDDevice::Responder responder) {
  auto device =
      std::make_shared<HIDDevice>(HIDDevice::PrivateTag{}, system_.lock, std::move(properties), std::move(responder));
  std::lock_guard lock(*system_.lock);
  system_.devices.push_back(device);
  // Each manager only posts a notice here; the callbacks run later on its loop.
  for (HIDManager* manager : system_.managers) manager->deviceAttached(device);
  return device;
}

void HIDSystem::Control::detach(const std::shared_ptr<HIDDevice>& device) {
  std::lock_guard lock(*system_.lock);
  const auto it = std::find(system_.devices.begin(), system_.devices.end(), device);
  if (it == system_.devices.end()) return;
  system_.devices.erase(it);
  for (HIDManager* manager : system_.managers) manager->deviceDetached(device);
}

void HIDSystem::Control::setResponder(HIDDevice& device, HIDDevice::Responder responder) {
  // Built before the lock is taken. The swapped-out responder is released after the lock is
  // released, or later if a setReport call still holds it.
  auto replaced = responder ? std::make_shared<HIDDevice::Responder>(std::move(responder)) : nullptr;
  std::lock_guard lock(*system_.lock);
  std::swap(device.responder_, replaced);
}

void HIDSystem::Control::setEnumerationDelay(double seconds) {
  std::lock_guard lock(*system_.lock);
  system_.enumerationDelay = std::max(0.0, seconds);
}

void HIDSystem::Control::refuseOpen(HIDDevice& device, std::optional<IOReturn> status) {
  std::lock_guard lock(*system_.lock);
  device.openRefusal_ = status;
}

void HIDSystem::Control::refuseSends(HIDDevice& device, IOReturn status, int count) {
  std::lock_guard lock(*system_.lock);
  device.sendRefusal_ = status;
  device.refusedSends_ = std::max(0, count);
}

void HIDSystem::Control::dropReplies(HIDDevice& device, int count) {
  std::lock_guard lock(*system_.lock);
  device.droppedReplies_ = std::max(0, count);
}

void HIDSystem::Control::setReplyDelay(HIDDevice& device, double seconds) {
  std::lock_guard lock(*system_.lock);
  device.replyDelay_ = seconds;
}

void HIDSystem::Control::sendInputReport(HIDDevice& device, std::vector<std::uint8_t> bytes, double after) {
  std::lock_guard lock(*system_.lock);
  // schedule adds replyDelay_ back, so the report arrives after exactly after: with after 0.5 and
  // a reply delay of 0.2, schedule receives 0.3 and the timer fires at 0.5.
  device.schedule({std::move(bytes), after - device.replyDelay_});
}

int HIDSystem::Control::opens(const HIDDevice& device) const {
  std::lock_guard lock(*system_.lock);
  return device.opens_;
}

int HIDSystem::Control::closes(const HIDDevice& device) const {
  std::lock_guard lock(*system_.lock);
  return device.closes_;
}

bool HIDSystem::Control::isOpen(const HIDDevice& device) const {
  std::lock_guard lock(*system_.lock);
  return device.open_;
}

bool HIDSystem::Control::isScheduled(const HIDDevice& device) const {
  std::lock_guard lock(*system_.lock);
  return !device.loop_.isNull();
}

bool HIDSystem::Control::hasCallback(const HIDDevice& device) const {
  std::lock_guard lock(*system_.lock);
  return static_cast<bool>(device.callback_);
}

int HIDSystem::Control::openManagers() const {
  std::lock_guard lock(*system_.lock);
  return system_.openManagers;
}

void HIDSystem::Control::setSystemServicePresent(bool present) {
  std::lock_guard lock(*system_.lock);
  system_.systemServicePresent = present;
}

void HIDSystem::Control::refuseParameterConnection(std::optional<IOReturn> status) {
  std::lock_guard lock(*system_.lock);
  system_.connectionRefusal = status;
}

void HIDSystem::Control::refuseParameterReads(std::optional<IOReturn> status) {
  std::lock_guard lock(*system_.lock);
  system_.readRefusal = status;
}

void HIDSystem::Control::refuseParameterWrites(std::optional<IOReturn> status) {
  std::lock_guard lock(*system_.lock);
  system_.writeRefusal = status;
}

void HIDSystem::Control::setParameter(const std::string& name, std::uint32_t value) {
  std::lock_guard lock(*system_.lock);
  // Sets the value directly, ignoring any write refusal and without counting in parameterWrites.
  system_.parameters[name] = value;
}

std::optional<std::uint32_t> HIDSystem::Control::parameter(const std::string& name) const {
  std::lock_guard lock(*system_.lock);
  const auto it = system_.parameters.find(name);
  if (it == system_.parameters.end()) return std::nullopt;
  return it->second;
}

int HIDSystem::Control::parameterWrites() const {
  std::lock_guard lock(*system_.lock);
  return system_.parameterWrites;
}

int HIDSystem::Control::openParameterConnections() const {
  std::lock_guard lock(*system_.lock);
  return system_.openConnections;
}

int HIDSystem::Control::scheduledManagers() const {
  std::lock_guard lock(*system_.lock);
  return system_.scheduledManagers;
}

}  // namespace platform
