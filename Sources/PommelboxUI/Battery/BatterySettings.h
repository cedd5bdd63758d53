#pragma once
// The user's four choices for battery notices: low-battery notices on or
// off and their threshold (5...50 %, 20 by default), the charge-limit notice
// on or off and the limit (50...100 %, 80 by default). Read once when made:
// a stored number out of range is clamped without being written back, only
// a stored integer counts for the numbers and only a stored Boolean for the
// switches (a text such as "NO" reads as the default). Each setter clamps,
// announces (also a value equal to the current one) and writes its key.
//
// Main thread only.

#include <memory>

#include "Platform/Foundation/Setting.h"
#include "PommelboxCore/Battery/BatteryAlerts.h"

namespace platform {
class DefaultsDomain;
}

namespace pommelbox {

class BatterySettings final : public platform::ObservableObject {
 public:
  static constexpr const char* enabledKey = "battery.alertEnabled";
  static constexpr const char* thresholdKey = "battery.threshold";
  static constexpr const char* chargeEnabledKey = "battery.chargeAlertEnabled";
  static constexpr const char* chargeLimitKey = "battery.chargeLimit";

  static constexpr int defaultThreshold = 20;
  static constexpr int thresholdLower = 5;
  static constexpr int thresholdUpper = 50;

  // Reads; writes nothing.
  explicit BatterySettings(std::shared_ptr<platform::DefaultsDomain> defaults);

  platform::Setting<bool> enabled;
  platform::Setting<int> threshold;
  platform::Setting<bool> chargeEnabled;
  platform::Setting<int> chargeLimit;

  void setEnabled(bool on) { enabled.set(on); }
  void setThreshold(int percent) { threshold.set(percent); }
  void setChargeEnabled(bool on) { chargeEnabled.set(on); }
  void setChargeLimit(int percent) { chargeLimit.set(percent); }
};

}  // namespace pommelbox
