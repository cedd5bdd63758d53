#pragma once
// The watchers that report which devices come and go: USB devices in the I/O
// registry, Bluetooth keyboards and mice through a HID manager, and Bluetooth
// audio devices in the audio device list. They only report presence; telling
// a real change from a repeat or from the start-up state is the tracker's
// business. Every report arrives on the main thread. Throws nothing: a watch
// the system refuses only never reports.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Subscription.h"
#include "PommelboxCore/Devices/ConnectionHistoryRecorder.h"

namespace platform {
class AudioHardware;
class HIDDevice;
class HIDManager;
class HIDSystem;
class IONotificationPort;
class IORegistry;
}  // namespace platform

namespace pommelbox {

class USBConnectionSource final : public ConnectionEventSource {
 public:
  USBConnectionSource(std::shared_ptr<platform::IORegistry> registry, platform::WeakDispatchQueue queue);
  ~USBConnectionSource() override;
  USBConnectionSource(const USBConnectionSource&) = delete;
  USBConnectionSource& operator=(const USBConnectionSource&) = delete;

  void start(ConnectionReport report) override;

 private:
  void drain(std::uint32_t iterator, bool present, bool initial);

  std::shared_ptr<platform::IORegistry> registry_;
  platform::WeakDispatchQueue queue_;
  std::shared_ptr<platform::IONotificationPort> port_;
  std::uint32_t addedIterator_ = 0;
  std::uint32_t removedIterator_ = 0;
  ConnectionReport report_;
  // Last, so the notifications go before anything their callbacks use.
  platform::Subscription added_;
  platform::Subscription removed_;
};

class BluetoothInputConnectionSource final : public ConnectionEventSource {
 public:
  BluetoothInputConnectionSource(std::shared_ptr<platform::HIDSystem> system, platform::WeakRunLoop loop);
  ~BluetoothInputConnectionSource() override;
  BluetoothInputConnectionSource(const BluetoothInputConnectionSource&) = delete;
  BluetoothInputConnectionSource& operator=(const BluetoothInputConnectionSource&) = delete;

  void start(ConnectionReport report) override;

 private:
  using DeviceRef = std::shared_ptr<platform::HIDDevice>;
  void added(const DeviceRef& device);
  void removed(const DeviceRef& device);

  std::shared_ptr<platform::HIDSystem> system_;
  platform::WeakRunLoop loop_;
  std::unique_ptr<platform::HIDManager> manager_;
  std::set<DeviceRef> initialDevices_;
  std::map<DeviceRef, ConnectionSignal> known_;
  ConnectionReport report_;
};

class BluetoothAudioConnectionSource final : public ConnectionEventSource {
 public:
  BluetoothAudioConnectionSource(std::shared_ptr<platform::AudioHardware> hardware, platform::WeakDispatchQueue queue);
  ~BluetoothAudioConnectionSource() override;
  BluetoothAudioConnectionSource(const BluetoothAudioConnectionSource&) = delete;
  BluetoothAudioConnectionSource& operator=(const BluetoothAudioConnectionSource&) = delete;

  void start(ConnectionReport report) override;

 private:
  void changed();
  static std::map<std::string, std::string> bluetoothDevices(const platform::AudioHardware& hardware);

  std::shared_ptr<platform::AudioHardware> hardware_;
  platform::WeakDispatchQueue queue_;
  std::map<std::string, std::string> present_;
  ConnectionReport report_;
  platform::Subscription listener_;  // last: it goes first
};

}  // namespace pommelbox
