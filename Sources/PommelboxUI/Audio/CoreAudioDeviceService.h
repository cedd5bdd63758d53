#pragma once
// The audio device service over the system's audio hardware objects. It
// keeps nothing between calls: every snapshot reads every property afresh,
// so callers take one per event rather than polling.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Audio/AudioHardware.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "PommelboxUI/Audio/AudioDeviceService.h"

namespace pommelbox {

class CoreAudioDeviceService final : public AudioDeviceService {
 public:
  // Device changes are announced on `mainQueue`.
  CoreAudioDeviceService(std::shared_ptr<platform::AudioHardware> hardware, platform::WeakDispatchQueue mainQueue);

  AudioState state() const override;
  [[nodiscard]] bool setDefaultOutput(const std::string& uid) override;
  [[nodiscard]] bool setDefaultInput(const std::string& uid) override;
  [[nodiscard]] bool setOutputVolume(const std::string& uid, int percent) override;
  void observeDeviceChanges(std::function<void()> handler) override;

 private:
  std::vector<platform::AudioObjectID> deviceIDs() const;
  std::uint32_t channelCount(platform::AudioObjectID device, std::uint32_t scope) const;
  std::optional<std::string> string(platform::AudioObjectID object, std::uint32_t selector) const;
  std::optional<platform::AudioObjectID> deviceWithUID(const std::string& uid) const;
  std::optional<std::string> defaultUID(std::uint32_t selector) const;
  bool setDefault(std::uint32_t selector, const std::string& uid);

  std::shared_ptr<platform::AudioHardware> hardware_;
  platform::WeakDispatchQueue mainQueue_;
  std::vector<platform::Subscription> listeners_;  // dropped with the service
};

}  // namespace pommelbox
