/*
 * Simulates an audio hardware object model: a system object that lists the devices and names the
 * default output and input, and devices whose UID, name, transport, hidden flag, stream
 * configuration and volume can be read, with the volume and the defaults also settable. Every
 * query first passes checkAddress, which decides whether the property exists for that object,
 * scope and element. It then passes any failure the control face injected for that operation,
 * object and selector, then a check of the value's kind. Changes made by setters or by the Control
 * face reach the listeners registered for the same object and selector, each on its own queue.
 */
#include "Platform/Audio/AudioHardware.h"
#include "Platform/Audio/AudioHardwareControl.h"

#include <algorithm>
#include <utility>

#include "Platform/Foundation/DispatchQueue.h"

namespace platform {

namespace {

constexpr std::uint32_t idSize = sizeof(AudioObjectID);
// Text properties report this fixed size, that of a reference to the string, never the string's
// length.
constexpr std::uint32_t referenceSize = 8;

// A 32-bit count, then the buffers.
std::uint32_t bufferListSize(const std::vector<std::uint32_t>& buffers) {
  // Two buffers, for example, give 4 + 2 × sizeof(AudioBuffer) bytes.
  return static_cast<std::uint32_t>(sizeof(std::uint32_t) + buffers.size() * sizeof(AudioBuffer));
}

bool isText(std::uint32_t selector) {
  return selector == AudioHardware::propertyDeviceUID || selector == AudioHardware::propertyName;
}

}  // namespace

AudioHardware::AudioHardware() : control_(std::make_unique<Control>(*this)) {}
AudioHardware::~AudioHardware() = default;

const AudioHardware::Device* AudioHardware::find(AudioObjectID id) const {
  auto it = std::find_if(devices_.begin(), devices_.end(), [id](const Device& d) { return d.id == id; });
  return it == devices_.end() ? nullptr : &*it;
}

AudioHardware::Device* AudioHardware::find(AudioObjectID id) {
  // Reuses the const lookup; casting away const is valid because this overload runs on a non-const
  // object.
  return const_cast<Device*>(std::as_const(*this).find(id));
}

// Injected failures are keyed by the exact operation, object and selector, not by scope. A failure
// set for stream configuration therefore hits both its output and input scopes.
std::optional<OSStatus> AudioHardware::injected(Operation op, AudioObjectID object, std::uint32_t selector) const {
  auto it = failures_.find({op, object, selector});
  if (it == failures_.end()) return std::nullopt;
  return it->second;
}

// The order of the checks decides the status: a wrong element is an unknown property even for an
// unknown device, and only a device id that passes that check and is not the system object can
// yield statusBadObject.
OSStatus AudioHardware::checkAddress(AudioObjectID object, const AudioPropertyAddress& address) const {
  if (address.element != mainElement) return statusUnknownProperty;
  const auto s = address.selector;
  if (object == systemObject) {
    bool known = s == propertyDevices || s == propertyDefaultOutputDevice || s == propertyDefaultInputDevice;
    return known && address.scope == scopeGlobal ? noErr : statusUnknownProperty;
  }
  const Device* device = find(object);
  if (!device) return statusBadObject;
  if (s == propertyStreamConfiguration)
    return address.scope == scopeOutput || address.scope == scopeInput ? noErr : statusUnknownProperty;
  // The volume exists only in output scope, and only for a device that has a volume value and at
  // least one output buffer.
  if (s == propertyVirtualMainVolume)
    return address.scope == scopeOutput && device->volume && !device->outputBuffers.empty() ? noErr
                                                                                            : statusUnknownProperty;
  if (address.scope != scopeGlobal) return statusUnknownProperty;
  // The hidden property exists only while the device's hidden value is set, which the int32 read
  // relies on when it dereferences it.
  if (s == propertyIsHidden) return device->hidden ? noErr : statusUnknownProperty;
  if (s == propertyDeviceUID || s == propertyName || s == propertyTransportType) return noErr;
  return statusUnknownProperty;
}

bool AudioHardware::hasProperty(AudioObjectID object, const AudioPropertyAddress& address) const {
  return checkAddress(object, address) == noErr;
}

// On any failure `settable` is left as the caller passed it.
OSStatus AudioHardware::isPropertySettable(AudioObjectID object, const AudioPropertyAddress& address,
                                           bool& settable) const {
  if (auto status = checkAddress(object, address); status != noErr) return status;
  if (auto status = injected(Operation::settable, object, address.selector)) return *status;
  if (object == systemObject)
    settable = address.selector != propertyDevices;
  else if (address.selector == propertyVirtualMainVolume)
    settable = find(object)->volumeSettable;
  else
    settable = false;
  return noErr;
}

AudioHardware::Kind AudioHardware::kindOf(AudioObjectID object, std::uint32_t selector) {
  // On the system object, everything but the device list is a default device id.
  if (object == systemObject) return selector == propertyDevices ? Kind::idList : Kind::uint32;
  switch (selector) {
    case propertyStreamConfiguration: return Kind::buffers;
    case propertyIsHidden: return Kind::int32;
    case propertyVirtualMainVolume: return Kind::float32;
    case propertyDeviceUID:
    case propertyName: return Kind::text;
    // Among device properties that pass checkAddress, only the transport type lands here.
    default: return Kind::uint32;
  }
}

OSStatus AudioHardware::getPropertyDataSize(AudioObjectID object, const AudioPropertyAddress& address,
                                            std::uint32_t& size) const {
  if (auto status = checkAddress(object, address); status != noErr) return status;
  if (auto status = injected(Operation::size, object, address.selector)) return *status;
  if (object == systemObject) {
    // Three devices, for example, give 3 × idSize bytes. A default device always takes one id.
    size = address.selector == propertyDevices ? static_cast<std::uint32_t>(devices_.size()) * idSize : idSize;
    return noErr;
  }
  const Device& device = *find(object);
  if (isText(address.selector))
    size = referenceSize;
  else if (address.selector == propertyStreamConfiguration)
    size = bufferListSize(address.scope == scopeOutput ? device.outputBuffers : device.inputBuffers);
  else
    size = 4;
  return noErr;
}

OSStatus AudioHardware::checkRead(AudioObjectID object, const AudioPropertyAddress& address, Kind kind) const {
  // Every read attempt is counted, even one that then fails.
  ++reads_;
  if (auto status = checkAddress(object, address); status != noErr) return status;
  const Kind actual = kindOf(object, address.selector);
  // A list or buffer read of the matching kind also fails with an injected size failure, so tests
  // can fail these reads either way.
  if (actual == kind && (kind == Kind::idList || kind == Kind::buffers)) {
    if (auto status = injected(Operation::size, object, address.selector)) return *status;
  }
  if (auto status = injected(Operation::read, object, address.selector)) return *status;
  if (actual == kind) return noErr;
  // A kind mismatch fails only after injected failures. Reading the name as uint32 gives
  // statusUnsupportedOperation; reading the volume as uint32 gives statusBadPropertySize.
  return actual == Kind::text || kind == Kind::text ? statusUnsupportedOperation : statusBadPropertySize;
}

OSStatus AudioHardware::getPropertyData(AudioObjectID object, const AudioPropertyAddress& address,
                                        std::uint32_t& value) const {
  if (auto status = checkRead(object, address, Kind::uint32); status != noErr) return status;
  if (object == systemObject) {
    // The only other uint32 property of the system object is the default input.
    value = address.selector == propertyDefaultOutputDevice ? defaultOutput_ : defaultInput_;
  } else {
    value = find(object)->transport;
  }
  return noErr;
}

OSStatus AudioHardware::getPropertyData(AudioObjectID object, const AudioPropertyAddress& address,
                                        std::int32_t& value) const {
  if (auto status = checkRead(object, address, Kind::int32); status != noErr) return status;
  value = *find(object)->hidden;
  return noErr;
}

OSStatus AudioHardware::getPropertyData(AudioObjectID object, const AudioPropertyAddress& address, float& value) const {
  if (auto status = checkRead(object, address, Kind::float32); status != noErr) return status;
  value = *find(object)->volume;
  return noErr;
}

OSStatus AudioHardware::getPropertyData(AudioObjectID object, const AudioPropertyAddress& address,
                                        std::vector<AudioObjectID>& ids) const {
  if (auto status = checkRead(object, address, Kind::idList); status != noErr) return status;
  ids.clear();
  for (const Device& device : devices_) ids.push_back(device.id);
  return noErr;
}

OSStatus AudioHardware::getPropertyData(AudioObjectID object, const AudioPropertyAddress& address,
                                        std::vector<AudioBuffer>& buffers) const {
  if (auto status = checkRead(object, address, Kind::buffers); status != noErr) return status;
  const Device& device = *find(object);
  buffers.clear();
  // Each stored channel count becomes one buffer, with 0 as its other field.
  for (std::uint32_t channels : address.scope == scopeOutput ? device.outputBuffers : device.inputBuffers) {
    buffers.push_back({channels, 0});
  }
  return noErr;
}

OSStatus AudioHardware::getPropertyString(AudioObjectID object, const AudioPropertyAddress& address,
                                          std::optional<std::string>& text) const {
  if (auto status = checkRead(object, address, Kind::text); status != noErr) return status;
  const Device& device = *find(object);
  // The UID or name may be empty (nullopt) when the device was added without one.
  text = address.selector == propertyDeviceUID ? device.uid : device.name;
  return noErr;
}

OSStatus AudioHardware::write(AudioObjectID object, const AudioPropertyAddress& address, Kind kind, float value) {
  if (auto status = checkAddress(object, address); status != noErr) return status;
  // Writes are counted only once the address exists, including those that an injected failure or a
  // refusal then stops.
  ++writes_;
  if (auto status = injected(Operation::write, object, address.selector)) return *status;
  // The same rule as isPropertySettable, except that an injected settable failure does not affect
  // writes.
  const bool settable = object == systemObject
                            ? address.selector != propertyDevices
                            : address.selector == propertyVirtualMainVolume && find(object)->volumeSettable;
  if (!settable) return statusUnsupportedOperation;
  if (kind != kindOf(object, address.selector)) return statusBadPropertySize;
  if (object != systemObject) {
    // The negated range test also rejects NaN; for example, 1.5 yields statusIllegalOperation and
    // leaves the volume unchanged.
    if (!(value >= 0.0f && value <= 1.0f)) return statusIllegalOperation;
    find(object)->volume = value;
  }
  return noErr;
}

OSStatus AudioHardware::setPropertyData(AudioObjectID object, const AudioPropertyAddress& address,
                                        AudioObjectID value) {
  // The value passed is unused: once this succeeds, the address is the system object's default
  // output or input, which stores nothing inside write.
  if (auto status = write(object, address, Kind::uint32, 0); status != noErr) return status;
  const bool output = address.selector == propertyDefaultOutputDevice;
  const Device* device = find(value);
  // The system takes only a device with streams in the wanted direction.
  if (!device || (output ? device->outputBuffers : device->inputBuffers).empty()) return statusIllegalOperation;
  AudioObjectID& current = output ? defaultOutput_ : defaultInput_;
  // Listeners hear of the default only when it actually changes.
  if (current != value) {
    current = value;
    notify(systemObject, address.selector);
  }
  return noErr;
}

OSStatus AudioHardware::setPropertyData(AudioObjectID object, const AudioPropertyAddress& address, float value) {
  // On the system object this yields statusBadPropertySize, as its settable properties are device
  // ids.
  return write(object, address, Kind::float32, value);
}

AudioHardware::Listener AudioHardware::addPropertyListenerBlock(AudioObjectID object,
                                                                const AudioPropertyAddress& address,
                                                                WeakDispatchQueue queue, ListenerBlock block) {
  // The system object is always accepted; the selector and scope are not checked here.
  if (object != systemObject && !find(object)) return {statusBadObject, {}};
  auto registration = std::make_shared<Registration>(Registration{object, address, queue, std::move(block)});
  listeners_->push_back(registration);
  // The subscription holds only weak pointers, so cancelling it after the hardware is gone does
  // nothing. Clearing `active` stops blocks already queued from running.
  return {noErr, Subscription([weakList = std::weak_ptr(listeners_), weak = std::weak_ptr(registration)] {
            const auto gone = weak.lock();
            if (!gone) return;
            gone->active = false;
            if (const auto list = weakList.lock()) std::erase(*list, gone);
          })};
}

void AudioHardware::notify(AudioObjectID object, std::uint32_t selector) {
  const AudioPropertyAddress changed{selector, scopeGlobal, mainElement};
  for (const auto& listener : *listeners_) {
    // Matching ignores scope and element; the address handed to the block is always global scope
    // and the main element.
    if (listener->object != object || listener->address.selector != selector) continue;
    // The queued block keeps the registration alive and checks `active` only when it runs.
    listener->queue.async([listener, changed] {
      if (listener->active) listener->block({changed});
    });
  }
}

AudioObjectID AudioHardware::Control::addDevice(DeviceDescription description) {
  Device device;
  // Ids come from a counter and are never reused after a removal.
  device.id = hardware_.nextID_++;
  device.uid = std::move(description.uid);
  device.name = std::move(description.name);
  device.hidden = description.hidden;
  device.transport = description.transport;
  device.outputBuffers = std::move(description.outputBuffers);
  device.inputBuffers = std::move(description.inputBuffers);
  device.volume = description.volume;
  device.volumeSettable = description.volumeSettable;
  hardware_.devices_.push_back(std::move(device));
  hardware_.notify(systemObject, propertyDevices);
  return hardware_.devices_.back().id;
}

void AudioHardware::Control::removeDevice(AudioObjectID id) {
  auto& devices = hardware_.devices_;
  auto it = std::find_if(devices.begin(), devices.end(), [id](const Device& d) { return d.id == id; });
  if (it == devices.end()) return;
  devices.erase(it);
  hardware_.notify(systemObject, propertyDevices);
  // The device list is announced before the default changes. Losing a default leaves unknownObject
  // rather than choosing another device.
  if (hardware_.defaultOutput_ == id) setDefaultOutput(unknownObject);
  if (hardware_.defaultInput_ == id) setDefaultInput(unknownObject);
}

void AudioHardware::Control::setDefaultOutput(AudioObjectID id) {
  // Unlike setPropertyData, this accepts any id, even one without streams or with no device.
  if (hardware_.defaultOutput_ == id) return;
  hardware_.defaultOutput_ = id;
  hardware_.notify(systemObject, propertyDefaultOutputDevice);
}

void AudioHardware::Control::setDefaultInput(AudioObjectID id) {
  if (hardware_.defaultInput_ == id) return;
  hardware_.defaultInput_ = id;
  hardware_.notify(systemObject, propertyDefaultInputDevice);
}

void AudioHardware::Control::fail(Operation op, AudioObjectID object, std::uint32_t selector,
                                  std::optional<OSStatus> status) {
  // A status installs or replaces the failure; nullopt clears it.
  if (status)
    hardware_.failures_[{op, object, selector}] = *status;
  else
    hardware_.failures_.erase({op, object, selector});
}

void AudioHardware::Control::failSize(AudioObjectID object, std::uint32_t selector, std::optional<OSStatus> status) {
  fail(Operation::size, object, selector, status);
}
void AudioHardware::Control::failRead(AudioObjectID object, std::uint32_t selector, std::optional<OSStatus> status) {
  fail(Operation::read, object, selector, status);
}
void AudioHardware::Control::failWrite(AudioObjectID object, std::uint32_t selector, std::optional<OSStatus> status) {
  fail(Operation::write, object, selector, status);
}
void AudioHardware::Control::failSettable(AudioObjectID object, std::uint32_t selector,
                                          std::optional<OSStatus> status) {
  fail(Operation::settable, object, selector, status);
}

std::optional<float> AudioHardware::Control::volume(AudioObjectID id) const {
  const Device* device = hardware_.find(id);
  // None for an unknown device or for one without a volume.
  return device ? device->volume : std::nullopt;
}

}  // namespace platform
