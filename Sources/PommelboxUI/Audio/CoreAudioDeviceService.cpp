#include "PommelboxUI/Audio/CoreAudioDeviceService.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Platform/Foundation/DispatchQueue.h"

namespace pommelbox {

namespace {

using platform::AudioHardware;
using platform::AudioObjectID;
using platform::AudioPropertyAddress;

constexpr std::uint32_t textReferenceSize = 8;

AudioPropertyAddress global(std::uint32_t selector) {
  return {selector, AudioHardware::scopeGlobal, AudioHardware::mainElement};
}

}  // namespace

CoreAudioDeviceService::CoreAudioDeviceService(std::shared_ptr<platform::AudioHardware> hardware,
                                               platform::DispatchQueue& mainQueue)
    : hardware_(std::move(hardware)), mainQueue_(mainQueue) {}

std::vector<AudioObjectID> CoreAudioDeviceService::deviceIDs() const {
  const auto address = global(AudioHardware::propertyDevices);
  std::uint32_t size = 0;
  if (hardware_->getPropertyDataSize(AudioHardware::systemObject, address, size) != AudioHardware::noErr ||
      size == 0)
    return {};
  std::vector<AudioObjectID> ids(size / sizeof(AudioObjectID), 0);
  if (hardware_->getPropertyData(AudioHardware::systemObject, address, size, ids.data()) != AudioHardware::noErr)
    return {};
  // The list can shrink between the two calls; keep only what was written.
  ids.resize(std::min<std::size_t>(ids.size(), size / sizeof(AudioObjectID)));
  return ids;
}

std::uint32_t CoreAudioDeviceService::channelCount(AudioObjectID device, std::uint32_t scope) const {
  const AudioPropertyAddress address{AudioHardware::propertyStreamConfiguration, scope, AudioHardware::mainElement};
  std::uint32_t size = 0;
  if (hardware_->getPropertyDataSize(device, address, size) != AudioHardware::noErr || size == 0) return 0;
  std::vector<unsigned char> buffer(size);
  if (hardware_->getPropertyData(device, address, size, buffer.data()) != AudioHardware::noErr) return 0;
  if (size < sizeof(platform::AudioBufferListHeader)) return 0;
  platform::AudioBufferListHeader header;
  std::memcpy(&header, buffer.data(), sizeof header);
  // Never walk past what the system actually wrote, whatever count it claims.
  const std::size_t room = size < platform::audioBufferListFirstBufferOffset
                               ? 0
                               : (size - platform::audioBufferListFirstBufferOffset) / sizeof(platform::AudioBuffer);
  const std::size_t count = std::min<std::size_t>(header.numberBuffers, room);
  std::uint32_t channels = 0;
  for (std::size_t i = 0; i < count; ++i) {
    platform::AudioBuffer audioBuffer;
    std::memcpy(&audioBuffer,
                buffer.data() + platform::audioBufferListFirstBufferOffset + i * sizeof(platform::AudioBuffer),
                sizeof audioBuffer);
    channels += audioBuffer.numberChannels;
  }
  return channels;
}

std::optional<std::string> CoreAudioDeviceService::string(AudioObjectID object, std::uint32_t selector) const {
  std::optional<std::string> text;
  if (hardware_->getPropertyString(object, global(selector), textReferenceSize, text) != AudioHardware::noErr)
    return std::nullopt;
  if (!text || text->empty()) return std::nullopt;
  return text;
}

std::optional<std::string> CoreAudioDeviceService::defaultUID(std::uint32_t selector) const {
  AudioObjectID id = AudioHardware::unknownObject;
  std::uint32_t size = sizeof id;
  if (hardware_->getPropertyData(AudioHardware::systemObject, global(selector), size, &id) != AudioHardware::noErr ||
      id == AudioHardware::unknownObject)
    return std::nullopt;
  return string(id, AudioHardware::propertyDeviceUID);
}

AudioState CoreAudioDeviceService::state() const {
  AudioState result;
  for (AudioObjectID id : deviceIDs()) {
    const auto hidden = global(AudioHardware::propertyIsHidden);
    if (hardware_->hasProperty(id, hidden)) {
      std::int32_t flag = 0;
      std::uint32_t size = sizeof flag;
      if (hardware_->getPropertyData(id, hidden, size, &flag) == AudioHardware::noErr && flag != 0) continue;
    }
    auto uid = string(id, AudioHardware::propertyDeviceUID);
    if (!uid) continue;
    auto name = string(id, AudioHardware::propertyName);
    if (!name) continue;
    const auto outputs = channelCount(id, AudioHardware::scopeOutput);
    const auto inputs = channelCount(id, AudioHardware::scopeInput);
    if (outputs == 0 && inputs == 0) continue;
    result.devices.push_back(AudioDevice{std::move(*uid), std::move(*name), outputs > 0, inputs > 0});
  }
  result.defaultOutputUID = defaultUID(AudioHardware::propertyDefaultOutputDevice);
  result.defaultInputUID = defaultUID(AudioHardware::propertyDefaultInputDevice);
  return result;
}

std::optional<AudioObjectID> CoreAudioDeviceService::deviceWithUID(const std::string& uid) const {
  // Every device object counts here, hidden or without channels included.
  for (AudioObjectID id : deviceIDs())
    if (string(id, AudioHardware::propertyDeviceUID) == uid) return id;
  return std::nullopt;
}

bool CoreAudioDeviceService::setDefault(std::uint32_t selector, const std::string& uid) {
  const auto id = deviceWithUID(uid);
  if (!id) return false;
  return hardware_->setPropertyData(AudioHardware::systemObject, global(selector), sizeof *id, &*id) ==
         AudioHardware::noErr;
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
  if (!hardware_->hasProperty(*id, address)) return false;
  bool settable = false;
  if (hardware_->isPropertySettable(*id, address, settable) != AudioHardware::noErr || !settable) return false;
  const float volume = static_cast<float>(std::clamp(percent, 0, 100)) / 100.0f;
  return hardware_->setPropertyData(*id, address, sizeof volume, &volume) == AudioHardware::noErr;
}

void CoreAudioDeviceService::observeDeviceChanges(std::function<void()> handler) {
  hardware_->addPropertyListenerBlock(
      AudioHardware::systemObject, global(AudioHardware::propertyDevices), mainQueue_,
      [handler = std::move(handler)](const std::vector<AudioPropertyAddress>&) {
        if (handler) handler();
      });
}

}  // namespace pommelbox
