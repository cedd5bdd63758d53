#pragma once
// The audio hardware's object model: a system object (id 1) that lists the
// devices and names the default output and input, and device objects with
// properties addressed by selector, scope and element. Every read and write
// names the value's type, as the system's property calls name its size: the
// device list is a list of object ids, a stream configuration a list of
// buffers, the defaults are object ids, the hidden flag a signed and the
// transport type an unsigned 32-bit number, the volume a float. A read or
// write in another type answers statusBadPropertySize, as a wrong size does
// on the system. Text properties hand out a text reference, which here is an
// optional string (none: the system gave a null reference).
//
// The simulated system keeps its devices in the order they were added, gives
// each a fresh object id, and answers every query from the current devices.
// The control face plays the hardware and the user: plugs devices in and out,
// switches the defaults, and makes a chosen query of an object fail with a
// status. Property listeners run on the queue given at registration, one job
// per change; device-list changes are announced on 'dev#', default changes on
// 'dOut' / 'dIn '. A listener stays while the token its registration answered
// lives; once the token is gone (on the listener's queue) it is not called
// again, a change already queued included.
//
// Threads: used on the main thread.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Subscription.h"

namespace platform {

using AudioObjectID = std::uint32_t;
using OSStatus = std::int32_t;

constexpr std::uint32_t fourCharCode(const char (&code)[5]) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(code[3]));
}

struct AudioPropertyAddress {
  std::uint32_t selector = 0;
  std::uint32_t scope = 0;
  std::uint32_t element = 0;
  auto operator<=>(const AudioPropertyAddress&) const = default;
};

// One buffer of a stream configuration; a configuration lists them.
struct AudioBuffer {
  std::uint32_t numberChannels = 0;
  std::uint32_t dataByteSize = 0;
  bool operator==(const AudioBuffer&) const = default;
};

class AudioHardware {
 public:
  class Control;  // the face tests play the world with: AudioHardwareControl.h

  static constexpr AudioObjectID systemObject = 1;
  static constexpr AudioObjectID unknownObject = 0;
  static constexpr std::uint32_t mainElement = 0;

  static constexpr std::uint32_t scopeGlobal = fourCharCode("glob");
  static constexpr std::uint32_t scopeOutput = fourCharCode("outp");
  static constexpr std::uint32_t scopeInput = fourCharCode("inpt");

  static constexpr std::uint32_t propertyDevices = fourCharCode("dev#");
  static constexpr std::uint32_t propertyDefaultOutputDevice = fourCharCode("dOut");
  static constexpr std::uint32_t propertyDefaultInputDevice = fourCharCode("dIn ");
  static constexpr std::uint32_t propertyIsHidden = fourCharCode("hidn");
  static constexpr std::uint32_t propertyDeviceUID = fourCharCode("uid ");
  static constexpr std::uint32_t propertyName = fourCharCode("lnam");
  static constexpr std::uint32_t propertyTransportType = fourCharCode("tran");
  static constexpr std::uint32_t propertyStreamConfiguration = fourCharCode("slay");
  static constexpr std::uint32_t propertyVirtualMainVolume = fourCharCode("vmvc");

  static constexpr std::uint32_t transportBuiltIn = fourCharCode("bltn");
  static constexpr std::uint32_t transportUSB = fourCharCode("usb ");
  static constexpr std::uint32_t transportBluetooth = fourCharCode("blue");
  static constexpr std::uint32_t transportVirtual = fourCharCode("virt");
  static constexpr std::uint32_t transportAggregate = fourCharCode("grup");

  static constexpr OSStatus noErr = 0;
  static constexpr OSStatus statusBadObject = static_cast<OSStatus>(fourCharCode("!obj"));
  static constexpr OSStatus statusUnknownProperty = static_cast<OSStatus>(fourCharCode("who?"));
  static constexpr OSStatus statusBadPropertySize = static_cast<OSStatus>(fourCharCode("!siz"));
  static constexpr OSStatus statusIllegalOperation = static_cast<OSStatus>(fourCharCode("nope"));
  static constexpr OSStatus statusUnsupportedOperation = static_cast<OSStatus>(fourCharCode("unop"));

  using ListenerBlock = std::function<void(const std::vector<AudioPropertyAddress>&)>;

  AudioHardware();
  ~AudioHardware();
  AudioHardware(const AudioHardware&) = delete;
  AudioHardware& operator=(const AudioHardware&) = delete;

  struct [[nodiscard]] Listener {
    OSStatus status = noErr;
    Subscription token;  // removes the listener when dropped; empty on failure; may outlive the hardware
  };

  bool hasProperty(AudioObjectID object, const AudioPropertyAddress& address) const;
  OSStatus isPropertySettable(AudioObjectID object, const AudioPropertyAddress& address, bool& settable) const;
  // The value's size in bytes as the system gives it (a list: its count
  // times the size of one element, after a 32-bit count for buffers).
  OSStatus getPropertyDataSize(AudioObjectID object, const AudioPropertyAddress& address, std::uint32_t& size) const;
  // `value` is left alone on failure. A list read asks for the size first,
  // then for the data, as the system's callers do, so a failure of either
  // fails it.
  OSStatus getPropertyData(AudioObjectID object, const AudioPropertyAddress& address, std::uint32_t& value) const;
  OSStatus getPropertyData(AudioObjectID object, const AudioPropertyAddress& address, std::int32_t& value) const;
  OSStatus getPropertyData(AudioObjectID object, const AudioPropertyAddress& address, float& value) const;
  OSStatus getPropertyData(AudioObjectID object, const AudioPropertyAddress& address,
                           std::vector<AudioObjectID>& ids) const;
  OSStatus getPropertyData(AudioObjectID object, const AudioPropertyAddress& address,
                           std::vector<AudioBuffer>& buffers) const;
  // A text property.
  OSStatus getPropertyString(AudioObjectID object, const AudioPropertyAddress& address,
                             std::optional<std::string>& text) const;
  // A default device (an object id) or a volume.
  OSStatus setPropertyData(AudioObjectID object, const AudioPropertyAddress& address, AudioObjectID value);
  OSStatus setPropertyData(AudioObjectID object, const AudioPropertyAddress& address, float value);
  // The queue is held weakly: once it is gone, the listener hears nothing.
  Listener addPropertyListenerBlock(AudioObjectID object, const AudioPropertyAddress& address, WeakDispatchQueue queue,
                                    ListenerBlock block);

 private:
  friend class Control;
  struct Device {
    AudioObjectID id = 0;
    std::optional<std::string> uid;  // none: a null reference
    std::optional<std::string> name;
    std::optional<std::int32_t> hidden;  // none: no such property
    std::uint32_t transport = 0;
    std::vector<std::uint32_t> outputBuffers;  // channels per buffer
    std::vector<std::uint32_t> inputBuffers;
    std::optional<float> volume;  // none: no virtual main volume
    bool volumeSettable = true;
  };
  struct Registration {
    AudioObjectID object;
    AudioPropertyAddress address;
    WeakDispatchQueue queue;
    ListenerBlock block;
    bool active = true;  // on the listeners' thread
  };
  using Registrations = std::vector<std::shared_ptr<Registration>>;
  enum class Operation { size, read, write, settable };
  // The kinds of value a property holds.
  enum class Kind { idList, buffers, id, int32, uint32, float32, text };

  const Device* find(AudioObjectID id) const;
  Device* find(AudioObjectID id);
  std::optional<OSStatus> injected(Operation op, AudioObjectID object, std::uint32_t selector) const;
  OSStatus checkAddress(AudioObjectID object, const AudioPropertyAddress& address) const;
  // The checks every read makes, in the system's order: the address, an
  // injected failure of the size query (lists only), of the read, the kind.
  OSStatus checkRead(AudioObjectID object, const AudioPropertyAddress& address, Kind kind) const;
  OSStatus write(AudioObjectID object, const AudioPropertyAddress& address, Kind kind, float value);
  static Kind kindOf(AudioObjectID object, std::uint32_t selector);
  void notify(AudioObjectID object, std::uint32_t selector);

  std::vector<Device> devices_;
  AudioObjectID nextID_ = 40;
  AudioObjectID defaultOutput_ = unknownObject;
  AudioObjectID defaultInput_ = unknownObject;
  std::map<std::tuple<Operation, AudioObjectID, std::uint32_t>, OSStatus> failures_;
  // Shared with the tokens, which may outlive the hardware.
  std::shared_ptr<Registrations> listeners_ = std::make_shared<Registrations>();
  int writes_ = 0;
  // Counted from whichever thread reads.
  mutable std::atomic<int> reads_ = 0;
  std::unique_ptr<Control> control_;
};

}  // namespace platform
