#pragma once
// The control face of the simulated IORegistry: how tests play the world
// around it. Included by tests and by the stand-in itself, never by
// product code.

#include "Platform/IOKit/IORegistry.h"

namespace platform {

class IORegistry::Control {
 public:
  // The control face of `registry`.
  static Control& of(IORegistry& registry) { return *registry.control_; }
  explicit Control(IORegistry& registry) : registry_(registry) {}

  struct DeviceDescription {
    std::string className = "IOUSBHostDevice";
    std::string name;                   // the registry entry name
    PlistValue::Dictionary properties;  // e.g. "USB Product Name"
  };
  // Attaches a device and answers its new entry ID.
  std::uint64_t plug(DeviceDescription description);
  // Detaches the device with this entry ID; an unknown ID does nothing.
  void unplug(std::uint64_t entryID);

  void refusePorts(bool refuse);
  void failEntryIDReads(bool fail);
  // While true, reading all of an entry's properties at once fails.
  void failPropertyReads(bool fail);
  // Entry references and services iterators handed out and not yet released.
  std::size_t heldReferences() const;
  std::size_t notifications() const;

 private:
  IORegistry& registry_;
};

// The control face of `registry`, for tests.
inline IORegistry::Control& controlOf(IORegistry& registry) { return IORegistry::Control::of(registry); }

}  // namespace platform
