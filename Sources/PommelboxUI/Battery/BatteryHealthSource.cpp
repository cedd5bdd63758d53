/*
 * Reads the battery's health in two parts, the battery service's registry properties and the
 * internal battery's power-source description, and leaves the interpreting of both to
 * BatteryHealthParser.
 */
#include "PommelboxUI/Battery/BatteryHealthSource.h"

#include "Platform/IOKit/IORegistry.h"
#include "Platform/Power/PowerManagement.h"

namespace pommelbox {

using platform::PlistValue;

LiveBatteryHealthSource::LiveBatteryHealthSource(std::shared_ptr<platform::PowerManagement> power,
                                                 std::shared_ptr<platform::IORegistry> registry)
    : power_(std::move(power)), registry_(std::move(registry)) {}

std::optional<BatteryHealth> LiveBatteryHealthSource::read() {
  return BatteryHealthParser::parse(registry(), internalBatteryDescription());
}

PlistValue::Dictionary LiveBatteryHealthSource::registry() const {
  const platform::IOObject service = registry_->getMatchingService(serviceClass);
  // No matching service (0) gives an empty dictionary, the same as properties that cannot be read.
  if (service == 0) return {};
  std::optional<PlistValue::Dictionary> properties = registry_->createCFProperties(service);
  // The service object is released once its properties are copied, whether or not the copy
  // succeeded.
  registry_->objectRelease(service);
  return properties ? std::move(*properties) : PlistValue::Dictionary{};
}

std::optional<PlistValue::Dictionary> LiveBatteryHealthSource::internalBatteryDescription() const {
  const std::optional<platform::PowerSourcesInfo> info = power_->copyPowerSourcesInfo();
  if (!info) return std::nullopt;
  const auto& sources = platform::PowerManagement::powerSourceDescriptions(*info);
  if (!sources) return std::nullopt;
  // The first description whose "Type" text is "InternalBattery" wins; absent, non-dictionary and
  // empty entries are skipped, and no match gives none.
  for (const std::optional<PlistValue>& source : *sources) {
    const PlistValue::Dictionary* description = source ? source->dictionary() : nullptr;
    if (description == nullptr || description->empty()) continue;
    const auto type = description->find("Type");
    if (type != description->end() && type->second.text() != nullptr && *type->second.text() == "InternalBattery")
      return *description;
  }
  return std::nullopt;
}

}  // namespace pommelbox
