#pragma once
// The Battery tab of the settings window, top to bottom: the low-battery
// notice (switch and threshold), the charge-limit notice (switch and limit),
// the health of the Mac's own battery, its health trend (only while there is
// a health or a history), and the levels of the Mac and its accessories with
// a button that reads them again. It reads the monitor and its settings and
// acts only through them; coming on screen reads the batteries once.
//
// A slider's value goes to the setting as the nearest multiple of 5 (halves
// away from zero); a new threshold is applied to the levels on hand at once,
// a new limit at the monitor's next evaluation. A level is red when its
// device may alert (any kind but `other`), is not charging and is below the
// threshold, whether or not the notice is on.

#include <memory>
#include <string>

#include "Platform/Foundation/Calendar.h"
#include "Platform/Views/Component.h"
#include "PommelboxCore/Battery/BatteryReading.h"

namespace pommelbox {

class BatteryMonitor;

class BatteryPane final : public platform::views::Component {
 public:
  // Dates are drawn in `calendar` (the user's) and written for `locale`.
  BatteryPane(std::shared_ptr<BatteryMonitor> monitor, platform::Calendar calendar, std::string locale);
  platform::views::View body() override;

  // A slider's value as the setting takes it: 22.5 → 25, 21 → 20.
  static int stepped(double sliderValue);
  // The symbol of a device kind.
  static platform::views::SymbolName symbol(BatteryDeviceKind kind);
  // The locale the app writes dates for, after its language.
  static std::string appLocale();

 private:
  platform::views::View alertCard() const;
  platform::views::View chargeCard() const;
  platform::views::View healthCard() const;
  platform::views::View devicesCard() const;
  platform::views::View row(const BatteryReading& reading) const;

  std::shared_ptr<BatteryMonitor> monitor_;
  platform::Calendar calendar_;
  std::string locale_;
};

}  // namespace pommelbox
