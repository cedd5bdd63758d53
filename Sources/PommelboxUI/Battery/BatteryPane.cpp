/*
 * Builds the Battery pane from the monitor's published state: a low-battery card, a charge-limit
 * card, the health card, a trend card when there is anything to chart, and the device list. The
 * pane observes both the monitor and its settings, so a change to either redraws it; the closures
 * handed to views hold the monitor only weakly and do nothing once it is gone.
 */
#include "PommelboxUI/Battery/BatteryPane.h"

#include <cmath>

#include "Platform/Foundation/SettingBinding.h"
#include "Platform/Views/Views.h"
#include "PommelboxUI/Battery/BatteryHealthText.h"
#include "PommelboxUI/Battery/BatteryMonitor.h"
#include "PommelboxUI/Battery/BatterySettings.h"
#include "PommelboxUI/Battery/BatteryTrendCard.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Shared/PaneContainer.h"
#include "PommelboxUI/Style/ButtonStyles.h"
#include "PommelboxUI/Style/Design.h"
#include "PommelboxUI/Style/Rows.h"

namespace pommelbox {

namespace views = platform::views;
using L10n::Key;

namespace {

constexpr views::FontWeight titleWeight = views::FontWeight::semibold;

views::View title(std::string text) { return views::Text(std::move(text)).fontWeight(titleWeight); }

views::View caption(std::string text) {
  return views::Text(std::move(text)).font(views::TextStyle::caption).foreground(views::Color::secondaryLabel);
}

views::View cardOf(std::vector<views::View> rows) {
  return views::VStack(views::HAlign::leading, 10, std::move(rows)).modifier(Card{16});
}

}  // namespace

BatteryPane::BatteryPane(std::shared_ptr<BatteryMonitor> monitor, platform::Calendar calendar, std::string locale)
    : monitor_(std::move(monitor)), calendar_(std::move(calendar)), locale_(std::move(locale)) {
  observe(*monitor_);
  observe(*monitor_->settings());
}

int BatteryPane::stepped(double sliderValue) {
  // Snaps a slider value to the nearest multiple of 5: 22.4 gives 4.48, rounded to 4, so 20; 22.5
  // gives 4.5, rounded to 5, so 25.
  return static_cast<int>(std::round(sliderValue / 5)) * 5;  // std::round takes halves away from zero
}

views::SymbolName BatteryPane::symbol(BatteryDeviceKind kind) {
  using views::operator""_symbol;
  switch (kind) {
    case BatteryDeviceKind::mac: return "laptopcomputer"_symbol;
    case BatteryDeviceKind::keyboard: return "keyboard"_symbol;
    case BatteryDeviceKind::mouse: return "computermouse"_symbol;
    case BatteryDeviceKind::trackpad: return "rectangle.and.hand.point.up.left"_symbol;
    case BatteryDeviceKind::other: break;
  }
  // Kind other, and any value outside the enum, falls through to the headphones symbol.
  return "headphones"_symbol;
}

// Korean gives "ko_KR"; every other language gives "en_US".
std::string BatteryPane::appLocale() { return L10n::language() == L10nLanguage::ko ? "ko_KR" : "en_US"; }

views::View BatteryPane::body() {
  using namespace views;
  std::vector<View> cards{alertCard(), chargeCard(), healthCard()};
  // The trend card appears once there is a health reading or at least one history entry.
  if (monitor_->health() || !monitor_->history().empty())
    cards.push_back(BatteryTrendCard(monitor_->history(), calendar_, locale_));
  cards.push_back(devicesCard());
  return PaneContainer(L10n::t(Key::tabBattery), std::nullopt, true, {VStack(HAlign::leading, 20, std::move(cards))})
      .onAppear([weak = std::weak_ptr<BatteryMonitor>(monitor_)] {
        if (const auto monitor = weak.lock()) monitor->refresh();
      });
}

views::View BatteryPane::alertCard() const {
  using namespace views;
  const std::shared_ptr<BatterySettings>& settings = monitor_->settings();
  const std::weak_ptr<BatteryMonitor> weak = monitor_;
  Binding<double> threshold(
      [weak] {
        const auto monitor = weak.lock();
        // Without a monitor the slider shows the default threshold.
        return static_cast<double>(monitor ? monitor->settings()->threshold() : BatterySettings::defaultThreshold);
      },
      [weak](double value) {
        const auto monitor = weak.lock();
        if (!monitor) return;
        monitor->settings()->setThreshold(stepped(value));
        // The new threshold applies to the levels on hand at once.
        monitor->evaluate();
      });
  // The slider is read by the line that says what it sets.
  const std::string thresholdText = L10n::t(Key::batteryThreshold, settings->threshold());
  // While the low-battery notice is off the slider stays on screen but disabled, so the threshold
  // shows yet cannot be moved.
  return cardOf({
      switchRow(L10n::t(Key::batteryEnable), settings->enabled.binding(), "battery.alertEnabled", titleWeight),
      note(L10n::t(Key::batteryEnableDesc)),
      Text(thresholdText).monospacedDigit(),
      Slider(std::move(threshold), BatterySettings::thresholdLower, BatterySettings::thresholdUpper, 5)
          .accessibilityLabel(thresholdText)
          .disabled(!settings->enabled())
          .accessibilityIdentifier("battery.threshold"),
  });
}

views::View BatteryPane::chargeCard() const {
  using namespace views;
  const std::shared_ptr<BatterySettings>& settings = monitor_->settings();
  // Bound through settingBinding with the default limit as its fallback; the value is snapped like
  // the threshold but, unlike it, nothing is re-evaluated when it moves.
  Binding<double> limit = platform::settingBinding(
      settings, [](const BatterySettings& s) { return static_cast<double>(s.chargeLimit()); },
      [](BatterySettings& s, double value) { s.setChargeLimit(stepped(value)); },
      static_cast<double>(ChargeAlertPolicy::defaultLimit));
  // The top of the range reads as full rather than as a percentage, matching the charge notice.
  const int current = settings->chargeLimit();
  // The slider is read by the line that says what it sets.
  const std::string limitText = current < ChargeAlertPolicy::limitUpper ? L10n::t(Key::batteryChargeLimit, current)
                                                                        : L10n::t(Key::batteryChargeLimitFull);
  return cardOf({
      switchRow(L10n::t(Key::batteryChargeEnable), settings->chargeEnabled.binding(), "battery.chargeAlertEnabled",
                titleWeight),
      note(L10n::t(Key::batteryChargeEnableDesc)),
      Text(limitText).monospacedDigit(),
      Slider(std::move(limit), ChargeAlertPolicy::limitLower, ChargeAlertPolicy::limitUpper, 5)
          .accessibilityLabel(limitText)
          .disabled(!settings->chargeEnabled())
          .accessibilityIdentifier("battery.chargeLimit"),
  });
}

views::View BatteryPane::healthCard() const {
  using namespace views;
  std::vector<View> rows{title(L10n::t(Key::batteryHealthTitle))};
  // Three states: with health, the description and the five rows; without health after a read, the
  // no-battery note; before any read, the title alone.
  if (const std::optional<BatteryHealth>& health = monitor_->health()) {
    rows.push_back(note(L10n::t(Key::batteryHealthDesc)));
    for (const BatteryHealthText::Row& line : BatteryHealthText::rows(*health)) {
      // Each row is identified by its label.
      rows.push_back(HStack({Text(line.label), Spacer(),
                             Text(line.value).monospacedDigit().foreground(line.warns ? Color::red : Color::primary)})
                         .id(line.label));
    }
  } else if (monitor_->lastChecked()) {
    rows.push_back(note(L10n::t(Key::batteryHealthNoBattery)));
  }
  return cardOf(std::move(rows));
}

views::View BatteryPane::devicesCard() const {
  using namespace views;
  std::vector<View> rows{title(L10n::t(Key::batteryDevices))};
  // With no readings a note stands in for the list, and the refresh button follows either way.
  if (monitor_->readings().empty()) rows.push_back(note(L10n::t(Key::batteryNone)));
  for (const BatteryReading& reading : monitor_->readings()) rows.push_back(row(reading).id(reading.id()));
  rows.push_back(Button(L10n::t(Key::batteryRefresh), [weak = std::weak_ptr<BatteryMonitor>(monitor_)] {
                   if (const auto monitor = weak.lock()) monitor->refresh();
                 }).buttonStyle(SecondaryButtonStyle{}));
  return cardOf(std::move(rows));
}

views::View BatteryPane::row(const BatteryReading& reading) const {
  using namespace views;
  // Red only for a device not of kind other, not charging and strictly below the threshold: at
  // threshold 20, a mouse at 15% is red and one at 20% is not.
  const bool low = reading.kind() != BatteryDeviceKind::other && !reading.isCharging() &&
                   reading.percent() < monitor_->settings()->threshold();
  std::vector<View> parts{Image(symbol(reading.kind())).frame({.width = 20}).accessibilityHidden(),
                          Text(reading.name())};
  if (reading.isCharging()) parts.push_back(caption(L10n::t(Key::batteryChargingTag)));
  if (reading.detail()) parts.push_back(caption(*reading.detail()));
  parts.push_back(Spacer());
  parts.push_back(
      Text(std::to_string(reading.percent()) + "%").monospacedDigit().foreground(low ? Color::red : Color::primary));
  return HStack(VAlign::center, std::move(parts));
}

}  // namespace pommelbox
