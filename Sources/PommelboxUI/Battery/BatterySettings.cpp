/*
 * Builds the four battery settings from their definitions, in member order, each bound to this
 * object as its observable owner and reading from the same defaults domain. The switches decode
 * only a stored Boolean, the percentages are clamped to their range, and all four announce a value
 * even when it repeats the current one.
 */
#include "PommelboxUI/Battery/BatterySettings.h"

namespace pommelbox {

namespace {

// Decodes through boolValue alone, and with announcesRepeats set, setting an unchanged value still
// announces.
platform::SettingDefinition<bool> switchSetting(const char* key, bool defaultValue) {
  return {.key = key,
          .defaultValue = defaultValue,
          .decode = [](const platform::PlistValue& value) { return value.boolValue(); },
          .announcesRepeats = true};
}

// No decode is given, so the number is read as the Setting's own default handling does; the clamp
// holds it to lower...upper, so a stored 70 for the threshold reads as 50.
platform::SettingDefinition<int> percentSetting(const char* key, int defaultValue, int lower, int upper) {
  return {
      .key = key, .defaultValue = defaultValue, .clamp = platform::clampedTo(lower, upper), .announcesRepeats = true};
}

}  // namespace

// The charge limit's default and range come from ChargeAlertPolicy, while the threshold's come
// from this class.
BatterySettings::BatterySettings(std::shared_ptr<platform::DefaultsDomain> defaults)
    : enabled(this, defaults, switchSetting(enabledKey, true)),
      threshold(this, defaults, percentSetting(thresholdKey, defaultThreshold, thresholdLower, thresholdUpper)),
      chargeEnabled(this, defaults, switchSetting(chargeEnabledKey, false)),
      chargeLimit(this, defaults,
                  percentSetting(chargeLimitKey, ChargeAlertPolicy::defaultLimit, ChargeAlertPolicy::limitLower,
                                 ChargeAlertPolicy::limitUpper)) {}

}  // namespace pommelbox
