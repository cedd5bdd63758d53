/*
 * Walks the profiler's JSON from the controllers array down to each connected device, and turns
 * each device with a usable battery level into a reading. A device's level comes from its main
 * level when that is valid. Otherwise its left, right and case levels combine into one percentage
 * plus a detail text. A device is identified by its address when one is given, else by its name,
 * and all readings are sorted by name at the end.
 */
#include "PommelboxCore/Battery/BluetoothBatteryParser.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/Foundation/JsonValue.h"
#include "Platform/Foundation/Unicode.h"
#include "PommelboxCore/Battery/JSONHelpers.h"
#include "PommelboxCore/Battery/NumericText.h"

namespace pommelbox::BluetoothBatteryParser {

namespace {

using platform::json::elements;
using platform::json::findMember;
using platform::json::isArrayOfObjects;
using platform::json::textValue;
using platform::json::Value;

// The level arrives as text and goes through integerFromNumericCharacters; a failed conversion or
// a value above 100 gives no level rather than a clamped one.
std::optional<int> percent(const Value* value) {
  const std::string* text = textValue(value);
  if (text == nullptr) return std::nullopt;
  const auto n = integerFromNumericCharacters(*text);
  if (!n || *n > 100) return std::nullopt;
  return static_cast<int>(*n);
}

struct Levels {
  int percent;
  std::optional<std::string> detail;
};

std::optional<Levels> levels(const Value& properties) {
  // A valid main level wins outright and carries no detail text.
  if (auto main = percent(findMember(properties, "device_batteryLevelMain"))) return Levels{*main, std::nullopt};
  struct Part {
    const char* label;
    std::optional<int> level;
  };
  // This order fixes the order of the pieces in the detail text: left, right, then case.
  const Part parts[] = {
      {"L", percent(findMember(properties, "device_batteryLevelLeft"))},
      {"R", percent(findMember(properties, "device_batteryLevelRight"))},
      {"Case", percent(findMember(properties, "device_batteryLevelCase"))},
  };
  std::optional<int> buds;
  std::optional<int> caseLevel;
  std::string detail;
  for (const Part& part : parts) {
    if (!part.level) continue;
    if (std::string_view(part.label) == "Case")
      caseLevel = part.level;
    else
      buds = buds ? std::min(*buds, *part.level) : *part.level;
    // Pieces are joined with a middle dot, so left 80 and case 50 give "L 80% · Case 50%".
    if (!detail.empty()) detail += " \u00B7 ";
    detail += part.label;
    detail += ' ';
    detail += std::to_string(*part.level);
    detail += '%';
  }
  if (detail.empty()) return std::nullopt;
  // The detail is non-empty only when some level was present, so if no bud level exists the case
  // level is set and becomes the headline.
  return Levels{buds ? *buds : *caseLevel, std::move(detail)};
}

}  // namespace

std::optional<BatteryDeviceKind> kind(const std::optional<std::string_view>& minorType) {
  if (!minorType) return std::nullopt;
  const std::string lower = platform::unicode::lowercased(*minorType);
  if (lower == "keyboard") return BatteryDeviceKind::keyboard;
  if (lower == "mouse") return BatteryDeviceKind::mouse;
  if (lower == "trackpad") return BatteryDeviceKind::trackpad;
  return std::nullopt;
}

std::vector<BatteryReading> parse(std::string_view bytes) {
  const platform::Result<Value> root = platform::json::parse(bytes);
  if (!root) return {};
  const Value* controllers = findMember(*root, "SPBluetoothDataType");
  if (!isArrayOfObjects(controllers)) return {};

  std::vector<BatteryReading> readings;
  for (const Value* controller : elements(controllers)) {
    const Value* connected = findMember(*controller, "device_connected");
    // A controller without a list of connected devices is skipped, not treated as an error.
    if (!isArrayOfObjects(connected)) continue;
    for (const Value* element : elements(connected)) {
      // Each connected element is an object keyed by device name, whose value holds that device's
      // properties.
      for (const auto& [name, properties] : platform::json::members(element)) {
        auto level = levels(*properties);
        if (!level) continue;
        const std::string* address = textValue(findMember(*properties, "device_address"));
        std::optional<std::string_view> minorText;
        if (const std::string* minor = textValue(findMember(*properties, "device_minorType"))) minorText = *minor;
        // Readings from this report are never marked as charging.
        readings.emplace_back(address != nullptr ? *address : std::string(name), std::string(name),
                              kind(minorText).value_or(BatteryDeviceKind::other), level->percent, false,
                              std::move(level->detail));
      }
    }
  }
  sortStablyByCanonicalText(readings, [](const BatteryReading& r) -> const std::string& { return r.name(); });
  return readings;
}

}  // namespace pommelbox::BluetoothBatteryParser
