/*
 * Implements the device service over platform::AudioHardware property calls. state() lists device
 * IDs from the system object. It skips hidden devices, devices without a UID or name, and devices
 * with no channels either way, then reads the default output and input UIDs. The setters look up
 * the device object by UID among all device IDs, then set the system's default-device property or
 * the device's virtual main volume. observeDeviceChanges listens to the system's device list on
 * the main queue and keeps the listener token.
 */
#include "PommelboxUI/Audio/CoreAudioDeviceService.h"

#include <algorithm>
#include <utility>

#include "Platform/Foundation/DispatchQueue.h"

namespace pommelbox {

namespace {

using platform::AudioHardware;
using platform::AudioObjectID;
using platform::AudioPropertyAddress;

// The address of a global property on the main element.
AudioPropertyAddress global(std::uint32_t selector) {
  return {selector, AudioHardware::scopeGlobal, AudioHardware::mainElement};
}

}  // namespace

CoreAudioDeviceService::CoreAudioDeviceService(std::shared_ptr<platform::AudioHardware> hardware,
                                               platform::WeakDispatchQueue mainQueue)
    : hardware_(std::move(hardware)), mainQueue_(mainQueue) {}

std::vector<AudioObjectID> CoreAudioDeviceService::deviceIDs() const {
  std::vector<AudioObjectID> ids;
  // A failed read gives an empty list, so state() lists no devices and every UID lookup fails.
  if (hardware_->getPropertyData(AudioHardware::systemObject, global(AudioHardware::propertyDevices), ids) !=
      AudioHardware::noErr)
    return {};
  return ids;
}

// Channels are summed over all buffers in that scope: buffers of 2 and 1 give 3. A failed read
// gives 0.
std::uint32_t CoreAudioDeviceService::channelCount(AudioObjectID device, std::uint32_t scope) const {
  const AudioPropertyAddress address{AudioHardware::propertyStreamConfiguration, scope, AudioHardware::mainElement};
  std::vector<platform::AudioBuffer> buffers;
  if (hardware_->getPropertyData(device, address, buffers) != AudioHardware::noErr) return 0;
  std::uint32_t channels = 0;
  for (const platform::AudioBuffer& buffer : buffers) channels += buffer.numberChannels;
  return channels;
}

std::optional<std::string> CoreAudioDeviceService::string(AudioObjectID object, std::uint32_t selector) const {
  std::optional<std::string> text;
  if (hardware_->getPropertyString(object, global(selector), text) != AudioHardware::noErr) return std::nullopt;
  // An empty string is treated the same as a missing one.
  if (!text || text->empty()) return std::nullopt;
  return text;
}

std::optional<std::string> CoreAudioDeviceService::defaultUID(std::uint32_t selector) const {
  AudioObjectID id = AudioHardware::unknownObject;
  // A failed read and unknownObject both mean there is no default.
  if (hardware_->getPropertyData(AudioHardware::systemObject, global(selector), id) != AudioHardware::noErr ||
      id == AudioHardware::unknownObject)
    return std::nullopt;
  return string(id, AudioHardware::propertyDeviceUID);
}

AudioState CoreAudioDeviceService::state() const {
  AudioState result;
  for (AudioObjectID id : deviceIDs()) {
    const auto hidden = global(AudioHardware::propertyIsHidden);
    // Hidden is checked only when the device has the property. A failed read counts as visible.
    if (hardware_->hasProperty(id, hidden)) {
      std::int32_t flag = 0;
      if (hardware_->getPropertyData(id, hidden, flag) == AudioHardware::noErr && flag != 0) continue;
    }
    auto uid = string(id, AudioHardware::propertyDeviceUID);
    if (!uid) continue;
    auto name = string(id, AudioHardware::propertyName);
    if (!name) continue;
    const auto outputs = channelCount(id, AudioHardware::scopeOutput);
    const auto inputs = channelCount(id, AudioHardware::scopeInput);
    // A device is skipped when it has no channels in either scope.
    if (outputs == 0 && inputs == 0) continue;
    // One device can be both an output and an input.
    result.devices.push_back(AudioDevice{std::move(*uid), std::move(*name), outputs > 0, inputs > 0});
  }
  result.defaultOutputUID = defaultUID(AudioHardware::propertyDefaultOutputDevice);
  result.defaultInputUID = defaultUID(AudioHardware::propertyDefaultInputDevice);
  return result;
}

// Returns the first device whose UID matches, or nullopt.
std::optional<AudioObjectID> CoreAudioDeviceService::deviceWithUID(const std::string& uid) const {
  // Every device object counts here, hidden or without channels included.
  for (AudioObjectID id : deviceIDs())
    if (string(id, AudioHardware::propertyDeviceUID) == uid) return id;
  return std::nullopt;
}

bool CoreAudioDeviceService::setDefault(std::uint32_t selector, const std::string& uid) {
  const auto id = deviceWithUID(uid);
  if (!id) return false;
  return hardware_->setPropertyData(AudioHardware::systemObject, global(selector), *id) == AudioHardware::noErr;
}

bool CoreAudioDeviceService::setDefaultOutput(const std::string& uid) {
  return setDefault(AudioHardware::propertyDefaultOutputDevice, uid);
}

bool CoreAudioDeviceService::setDefaultInput(const std::string& uid) {
  return setDefault(AudioHardware::propertyDefaultInputDevice, uid);
}

bool CoreAudioDeviceService::setOutputVolume(const std::string& uid, int percent) {
  const auto id = deviceWithUID(uid);
  if (!id) return false;
  const AudioPropertyAddress address{AudioHardware::propertyVirtualMainVolume, AudioHardware::scopeOutput,
                                     AudioHardware::mainElement};
  // The volume property must exist and be settable, or the call fails without writing.
  if (!hardware_->hasProperty(*id, address)) return false;
  bool settable = false;
  if (hardware_->isPropertySettable(*id, address, settable) != AudioHardware::noErr || !settable) return false;
  // The percent is clamped and scaled: 35 becomes 0.35.
  const float volume = static_cast<float>(std::clamp(percent, 0, 100)) / 100.0f;
  return hardware_->setPropertyData(*id, address, volume) == AudioHardware::noErr;
}

void CoreAudioDeviceService::observeDeviceChanges(std::function<void()> handler) {
  auto listener = hardware_->addPropertyListenerBlock(
      AudioHardware::systemObject, global(AudioHardware::propertyDevices), mainQueue_,
      [handler = std::move(handler)](const std::vector<AudioPropertyAddress>&) {
        // An empty handler is skipped.
        if (handler) handler();
      });
  // Only a successful listener's token is kept in listeners_. A failed one is dropped and not
  // retried.
  if (listener.status == AudioHardware::noErr) listeners_.push_back(std::move(listener.token));
}

}  // namespace pommelbox
