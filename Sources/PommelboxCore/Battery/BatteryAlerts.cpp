/*
 * Decides which battery readings raise an alert. The caller's alert state goes in and comes back
 * out, so repeated calls with the same readings do not repeat alerts.
 */
#include "PommelboxCore/Battery/BatteryAlerts.h"

namespace pommelbox {

BatteryAlertPolicy::Result BatteryAlertPolicy::evaluate(const std::vector<BatteryReading>& readings, int threshold,
                                                        std::set<std::string> alerted) {
  Result result;
  // Widen before adding so a huge threshold cannot overflow.
  const long long rearmAt = static_cast<long long>(threshold) + rearmMargin;
  for (const BatteryReading& r : readings) {
    // Charging is checked first, so a charging device clears its entry even below the threshold
    // and never alerts.
    const bool low = alerts(r.kind()) && r.percent() < threshold;
    if (r.isCharging()) {
      alerted.erase(r.id());
    } else if (low) {
      // insert reports false for an id already in the set, so each device alerts once until it
      // re-arms.
      if (alerted.insert(r.id()).second) result.alerts.push_back(r);
    } else if (r.percent() >= rearmAt) {
      // With threshold 20, a device at 21 or 22 keeps its entry and re-arms only at 23.
      alerted.erase(r.id());
    }
  }
  result.alerted = std::move(alerted);
  return result;
}

ChargeAlertPolicy::Result ChargeAlertPolicy::evaluate(const std::optional<BatteryReading>& mac, int limit,
                                                      bool alerted) {
  if (!mac) return {false, alerted};
  // Unplugging clears the flag so the next charging period can alert again.
  if (!mac->isCharging()) return {false, false};
  const bool reached = mac->percent() >= limit;
  // Alerts only on the first evaluation at or above the limit; the flag then stays set while
  // charging continues.
  return {reached && !alerted, alerted || reached};
}

}  // namespace pommelbox
