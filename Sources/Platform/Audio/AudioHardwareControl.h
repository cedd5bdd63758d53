#pragma once
// The control face of the simulated AudioHardware: how tests play the world
// around it. Included by tests and by the stand-in itself, never by
// product code.

#include "Platform/Audio/AudioHardware.h"

namespace platform {

class AudioHardware::Control {
 public:
  // The control face of `hardware`.
  static Control& of(AudioHardware& hardware) { return *hardware.control_; }
  explicit Control(AudioHardware& hardware) : hardware_(hardware) {}

  struct DeviceDescription {
    std::optional<std::string> uid;
    std::optional<std::string> name;
    std::vector<std::uint32_t> outputBuffers;  // channels per buffer; empty: no output stream
    std::vector<std::uint32_t> inputBuffers;
    std::uint32_t transport = transportBuiltIn;
    std::optional<std::int32_t> hidden;  // none: the device has no hidden flag
    std::optional<float> volume = 0.5f;  // none: no virtual main volume; only with an output stream
    bool volumeSettable = true;
  };

  // Plugs a device in (announced on 'dev#') and answers its object id.
  AudioObjectID addDevice(DeviceDescription description);
  // Unplugs a device; a default on it falls to none, announced as well.
  void removeDevice(AudioObjectID id);
  // The user picks a default; any id, also 0 or one that names no device.
  void setDefaultOutput(AudioObjectID id);
  void setDefaultInput(AudioObjectID id);

  // Makes one kind of query of one property of one object answer `status`
  // (none: work again). For the system object's defaults, a refused write
  // leaves the default as it was.
  void failSize(AudioObjectID object, std::uint32_t selector, std::optional<OSStatus> status);
  void failRead(AudioObjectID object, std::uint32_t selector, std::optional<OSStatus> status);
  void failWrite(AudioObjectID object, std::uint32_t selector, std::optional<OSStatus> status);
  void failSettable(AudioObjectID object, std::uint32_t selector, std::optional<OSStatus> status);

  AudioObjectID defaultOutput() const { return hardware_.defaultOutput_; }
  AudioObjectID defaultInput() const { return hardware_.defaultInput_; }
  std::optional<float> volume(AudioObjectID id) const;
  // Property writes that reached the hardware (refused ones included).
  int writes() const { return hardware_.writes_; }
  // Property reads that reached the hardware (refused ones included).
  int reads() const { return hardware_.reads_; }
  std::size_t listenerCount() const { return hardware_.listeners_->size(); }

 private:
  void fail(Operation op, AudioObjectID object, std::uint32_t selector, std::optional<OSStatus> status);
  AudioHardware& hardware_;
};

// The control face of `hardware`, for tests.
inline AudioHardware::Control& controlOf(AudioHardware& hardware) { return AudioHardware::Control::of(hardware); }

}  // namespace platform
