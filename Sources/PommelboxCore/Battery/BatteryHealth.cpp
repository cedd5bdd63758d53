/*
 * Turns the battery service's registry dictionary and the power-source description into a
 * BatteryHealth, and maps its condition to and from raw strings. Each field is read on its own
 * through small lookup helpers that give none for a missing or wrongly typed key. A bad property
 * therefore leaves the other fields filled. parse is the entry point, and healthPercent derives
 * the wear percentage from the two capacities that parse stores.
 */
#include "PommelboxCore/Battery/BatteryHealth.h"

#include <cmath>
#include <limits>

#include "Platform/Foundation/Unicode.h"

namespace pommelbox {

namespace {

// Indexed by the Condition's underlying value, so its order must match the enum's declaration.
constexpr std::array<std::string_view, 3> kRaw{"normal", "serviceRecommended", "unknown"};

using Dictionary = platform::PlistValue::Dictionary;

const platform::PlistValue* find(const Dictionary& d, const char* key) {
  auto it = d.find(key);
  return it == d.end() ? nullptr : &it->second;
}

std::optional<std::int64_t> integer(const Dictionary& d, const char* key) {
  const platform::PlistValue* v = find(d, key);
  return v != nullptr ? v->integerValue() : std::nullopt;
}

const std::string* text(const Dictionary& d, const char* key) {
  const platform::PlistValue* v = find(d, key);
  return v != nullptr ? v->text() : nullptr;
}

// Tries the keys in order and takes the first positive value; a zero or negative value falls
// through to the next key.
std::optional<std::int64_t> maxCapacity(const Dictionary& registry) {
  if (auto v = integer(registry, "NominalChargeCapacity"); v && *v > 0) return v;
  if (auto v = integer(registry, "AppleRawMaxCapacity"); v && *v > 0) return v;
  // At or below 100 this key holds a percentage on newer machines, not a capacity.
  if (auto v = integer(registry, "MaxCapacity"); v && *v > 100) return v;
  return std::nullopt;
}

BatteryHealth::Condition condition(const std::optional<Dictionary>& description) {
  using C = BatteryHealth::Condition;
  if (!description) return C::unknown;
  // Any non-empty condition text counts as service recommended, whatever it says, and takes
  // precedence over the BatteryHealth key.
  if (const std::string* c = text(*description, "BatteryHealthCondition"); c != nullptr && !c->empty())
    return C::serviceRecommended;
  if (const std::string* h = text(*description, "BatteryHealth")) {
    // Compared without regard to case: "Good" or "GOOD" give normal, an empty string gives
    // unknown, and any other text gives service recommended.
    const std::string lower = platform::unicode::lowercased(*h);
    if (lower == "good") return C::normal;
    if (lower.empty()) return C::unknown;
    return C::serviceRecommended;
  }
  return C::unknown;
}

std::optional<double> temperature(const platform::PlistValue* value) {
  if (value == nullptr) return std::nullopt;
  // The value is in hundredths of a degree, so 3012 gives 30.12 °C.
  const auto hundredths = value->integerValue();
  if (!hundredths) return std::nullopt;
  const double celsius = static_cast<double>(*hundredths) / 100.0;
  // Readings outside -20 to 100 °C give none instead of a temperature.
  if (celsius < -20.0 || celsius > 100.0) return std::nullopt;
  return celsius;
}

}  // namespace

std::optional<std::int64_t> BatteryHealth::healthPercent() const {
  if (!designCapacity || *designCapacity <= 0 || !maxCapacity) return std::nullopt;
  // Max 4500 against design 5000 gives 90; max 5100 gives 102, which the next line caps to 100.
  const double rounded = std::round(static_cast<double>(*maxCapacity) * 100.0 / static_cast<double>(*designCapacity));
  if (rounded >= 100.0) return 100;
  // Only a hugely negative capacity gets here out of range; pin it.
  if (rounded < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(rounded);
}

// Relies on kRaw listing the names in enum order.
std::string_view toRaw(BatteryHealth::Condition condition) { return kRaw[static_cast<std::size_t>(condition)]; }

template <>
std::optional<BatteryHealth::Condition> fromRaw<BatteryHealth::Condition>(std::string_view raw) {
  return fromRawAmong(allBatteryHealthConditions, raw);
}

std::optional<BatteryHealth> BatteryHealthParser::parse(const Dictionary& registry,
                                                        const std::optional<Dictionary>& powerSource) {
  if (registry.empty()) return std::nullopt;
  if (const platform::PlistValue* installed = find(registry, "BatteryInstalled")) {
    // A missing key does not stop parsing; only a value that compares equal to false does.
    if (installed->boolValue() == false) return std::nullopt;
  }
  BatteryHealth health;
  // A negative cycle count or a non-positive design capacity is left absent.
  if (auto v = integer(registry, "CycleCount"); v && *v >= 0) health.cycleCount = v;
  if (auto v = integer(registry, "DesignCapacity"); v && *v > 0) health.designCapacity = v;
  health.maxCapacity = maxCapacity(registry);
  health.condition = condition(powerSource);
  health.temperature = temperature(find(registry, "Temperature"));
  return health;
}

}  // namespace pommelbox
