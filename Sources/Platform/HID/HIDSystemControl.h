#pragma once
// The control face of the simulated HIDSystem: how tests play the world
// around it. Included by tests and by the stand-in itself, never by
// product code.

#include "Platform/HID/HIDManager.h"

namespace platform {

class HIDSystem::Control {
 public:
  // The control face of `system`.
  static Control& of(HIDSystem& system) { return *system.control_; }
  static const Control& of(const HIDSystem& system) { return *system.control_; }
  explicit Control(HIDSystem& system) : system_(*system.state_) {}

  // Attaches an interface; its properties are given as they are (so a test
  // can leave one out or give it the wrong kind). Without a responder the
  // device answers nothing.
  std::shared_ptr<HIDDevice> attach(PlistValue::Dictionary properties, HIDDevice::Responder responder = {});
  void setResponder(HIDDevice& device, HIDDevice::Responder responder);
  // Unplugs an interface: listening managers that had collected it report
  // its removal on their loops.
  void detach(const std::shared_ptr<HIDDevice>& device);

  // How long a scheduled, open manager takes to collect its devices; at 0
  // (the default) it collects them as it opens (or is scheduled), before its
  // loop runs.
  void setEnumerationDelay(double seconds);
  // Opening the device fails with `status` (none: opens succeed again).
  void refuseOpen(HIDDevice& device, std::optional<IOReturn> status);
  // The next `count` sends fail with `status`.
  void refuseSends(HIDDevice& device, IOReturn status, int count);
  // The next `count` accepted sends get no reply.
  void dropReplies(HIDDevice& device, int count);
  // Every reply comes this much later than scripted.
  void setReplyDelay(HIDDevice& device, double seconds);
  // An input report the device sends of its own accord, `after` seconds from now.
  void sendInputReport(HIDDevice& device, std::vector<std::uint8_t> bytes, double after = 0);

  // Every report sent to the device, read on the thread that uses it.
  const std::vector<HIDDevice::SentReport>& sentReports(const HIDDevice& device) const { return device.sent_; }
  int opens(const HIDDevice& device) const;
  int closes(const HIDDevice& device) const;
  bool isOpen(const HIDDevice& device) const;
  bool isScheduled(const HIDDevice& device) const;
  bool hasCallback(const HIDDevice& device) const;
  int openManagers() const;

  // The system service and its parameters.
  void setSystemServicePresent(bool present);
  // Opening a parameter connection, reading or writing a parameter fails
  // with `status` (none: they succeed again).
  void refuseParameterConnection(std::optional<IOReturn> status);
  void refuseParameterReads(std::optional<IOReturn> status);
  void refuseParameterWrites(std::optional<IOReturn> status);
  void setParameter(const std::string& name, std::uint32_t value);
  // None for a parameter the system does not keep.
  std::optional<std::uint32_t> parameter(const std::string& name) const;
  // Accepted parameter writes so far, and connections not yet closed.
  int parameterWrites() const;
  int openParameterConnections() const;
  int scheduledManagers() const;

 private:
  HIDSystemState& system_;
};

// The control face of `system`, for tests.
inline HIDSystem::Control& controlOf(HIDSystem& system) { return HIDSystem::Control::of(system); }
inline const HIDSystem::Control& controlOf(const HIDSystem& system) { return HIDSystem::Control::of(system); }

}  // namespace platform
