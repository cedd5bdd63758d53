#pragma once
// The health of the Mac's own battery as the system reports it: the battery
// service's registry properties ("AppleSmartBattery") read all at once, and
// the internal battery's power-source description, both handed to
// BatteryHealthParser. No battery service means no health, whatever the
// power sources say; a missing description leaves the condition unknown.
//
// The live source makes several registry and power-source calls, so the
// monitor asks it on its own queue; it keeps no state.

#include <memory>
#include <optional>

#include "Platform/Foundation/PropertyList.h"
#include "PommelboxCore/Battery/BatteryHealth.h"

namespace platform {
class IORegistry;
class PowerManagement;
}  // namespace platform

namespace pommelbox {

class BatteryHealthSource {
 public:
  virtual ~BatteryHealthSource() = default;
  virtual std::optional<BatteryHealth> read() = 0;
};

// No battery: for code that must touch nothing of the system, such as a test.
class NoBatteryHealthSource final : public BatteryHealthSource {
 public:
  std::optional<BatteryHealth> read() override { return std::nullopt; }
};

class LiveBatteryHealthSource final : public BatteryHealthSource {
 public:
  static constexpr const char* serviceClass = "AppleSmartBattery";

  LiveBatteryHealthSource(std::shared_ptr<platform::PowerManagement> power,
                          std::shared_ptr<platform::IORegistry> registry);
  // Safe from any thread.
  std::optional<BatteryHealth> read() override;

 private:
  // Empty when there is no battery service or its properties cannot be read.
  platform::PlistValue::Dictionary registry() const;
  std::optional<platform::PlistValue::Dictionary> internalBatteryDescription() const;

  std::shared_ptr<platform::PowerManagement> power_;
  std::shared_ptr<platform::IORegistry> registry_;
};

}  // namespace pommelbox
