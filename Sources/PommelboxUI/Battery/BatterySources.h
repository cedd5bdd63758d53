#pragma once
// Where the battery monitor's levels come from. The live source gathers, in
// this order, the Mac's own battery (the power sources), Apple accessories
// (the registry's HID event services), power accessories ("pmset -g
// accps"), Bluetooth devices ("system_profiler SPBluetoothDataType -json")
// and Logitech devices over HID++, and keeps each device once: a reading
// whose normalised id, or failing that normalised name, an earlier one has
// already shown is dropped, so the earlier source wins.
//
// A read blocks for as long as its sources take (two tools, each stopped
// after 20 s, and the HID++ exchange, which waits on a run loop made on the
// reading thread), so it runs on the monitor's queue, never on the main
// thread. A source that cannot answer gives nothing; the others still do.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "PommelboxCore/Battery/BatteryReading.h"

namespace platform {
class HIDSystem;
class IORegistry;
class PowerManagement;
class ToolRunning;
}  // namespace platform

namespace pommelbox {

class BatterySource {
 public:
  virtual ~BatterySource() = default;
  virtual std::vector<BatteryReading> read() = 0;
};

// No batteries: for code that must touch nothing of the
// system, such as a test.
class NoBatterySource final : public BatterySource {
 public:
  std::vector<BatteryReading> read() override { return {}; }
};

class LiveBatterySource final : public BatterySource {
 public:
  static constexpr const char* pmsetPath = "/usr/bin/pmset";
  static constexpr const char* systemProfilerPath = "/usr/sbin/system_profiler";
  // Seconds a tool may take before it is stopped and gives nothing.
  static constexpr double toolTimeout = 20;

  struct Dependencies {
    std::shared_ptr<platform::PowerManagement> power;
    std::shared_ptr<platform::IORegistry> registry;
    std::shared_ptr<platform::HIDSystem> hid;
    std::shared_ptr<platform::ToolRunning> tools;
    // Tests: the HID++ exchange waits on a virtual clock of the read's own,
    // so that its lead times and time-outs pass at once.
    bool exchangeInVirtualTime = false;
  };

  explicit LiveBatterySource(Dependencies dependencies);
  // Safe from any thread, one read at a time.
  std::vector<BatteryReading> read() override;

  // The five sources, each in its own order.
  std::vector<BatteryReading> macBattery() const;
  std::vector<BatteryReading> appleDevices() const;
  std::vector<BatteryReading> powerAccessories() const;
  std::vector<BatteryReading> bluetoothProfiler() const;
  std::vector<BatteryReading> logitechDevices() const;

 private:
  Dependencies deps_;
};

namespace BatterySources {

// Lower-cased, with only letters and characters that have a numeric value
// kept: "AA:BB:CC" and "aa-bb-cc" are one address.
std::string normalised(std::string_view text);

// Each device once, in order; see above. A reading whose id or name
// normalises to nothing (symbols or emoji only) is not matched by it.
std::vector<BatteryReading> merged(const std::vector<BatteryReading>& readings);

}  // namespace BatterySources

}  // namespace pommelbox
