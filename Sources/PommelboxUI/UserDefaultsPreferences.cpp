#include "PommelboxUI/UserDefaultsPreferences.h"

#include "Platform/Foundation/Defaults.h"

namespace pommelbox {

namespace {

using platform::PlistValue;

// The defaults domain's loose Boolean reading, for the kinds it converts;
// a list, a dictionary, data or a date is no Boolean at all and reads as the default.
std::optional<bool> flagOf(const PlistValue& value) {
  switch (value.kind()) {
    case PlistValue::Kind::boolean:
    case PlistValue::Kind::integer:
    case PlistValue::Kind::real:
    case PlistValue::Kind::text: return platform::DefaultsDomain::booleanOf(value);
    case PlistValue::Kind::data:
    case PlistValue::Kind::date:
    case PlistValue::Kind::array:
    case PlistValue::Kind::dictionary: break;
  }
  return std::nullopt;
}

platform::SettingDefinition<bool> flag(std::string key, bool defaultValue) {
  return {.key = std::move(key), .defaultValue = defaultValue, .decode = flagOf};
}

}  // namespace

UserDefaultsPreferences::UserDefaultsPreferences(std::shared_ptr<platform::DefaultsDomain> defaults)
    : showCurrentSourceLabel_(nullptr, defaults, flag("showCurrentSourceLabel", true)),
      engineEnabled_(nullptr, defaults, flag("engineEnabled", true)),
      onboardingCompleted_(nullptr, defaults, flag("onboardingCompleted", false)),
      guestPrimaryRuleId_(nullptr, defaults, {.key = "guestPrimaryRuleId"}) {}

}  // namespace pommelbox
