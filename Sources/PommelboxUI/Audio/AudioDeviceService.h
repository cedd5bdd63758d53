#pragma once
// The audio features' only way to the audio hardware: snapshots of the
// devices, the default output and input, output volume, and word of changes
// to the device list. Devices are named by their UID; the hardware's object
// ids never leave an implementation. Throws nothing: an unreadable device is
// left out of the state, and a refused change answers false.

#include <functional>
#include <string>

#include "PommelboxCore/Audio/AudioState.h"

namespace pommelbox {

class AudioDeviceService {
 public:
  virtual ~AudioDeviceService() = default;

  virtual AudioState state() const = 0;
  // True when the device was found and the system accepted it. A refused
  // change and a missing device look the same to the caller.
  [[nodiscard]] virtual bool setDefaultOutput(const std::string& uid) = 0;
  [[nodiscard]] virtual bool setDefaultInput(const std::string& uid) = 0;
  // `percent` is clamped into 0...100. True when the volume was set.
  [[nodiscard]] virtual bool setOutputVolume(const std::string& uid, int percent) {
    (void)uid;
    (void)percent;
    return false;
  }
  // The handler runs on the main queue on every change of the device list,
  // as long as the service lives.
  virtual void observeDeviceChanges(std::function<void()> handler) { (void)handler; }
};

// No devices, and every change refused: for code that must touch nothing of
// the system, such as a test.
class NoAudioDeviceService final : public AudioDeviceService {
 public:
  AudioState state() const override { return AudioState::empty(); }
  [[nodiscard]] bool setDefaultOutput(const std::string&) override { return false; }
  [[nodiscard]] bool setDefaultInput(const std::string&) override { return false; }
};

}  // namespace pommelbox
