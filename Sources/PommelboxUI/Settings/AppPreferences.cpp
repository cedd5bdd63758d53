#include "PommelboxUI/Settings/AppPreferences.h"

#include <utility>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Uuid.h"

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

platform::SettingDefinition<bool> flag(const char* key, bool defaultValue) {
  return {.key = key, .defaultValue = defaultValue, .decode = flagOf};
}

}  // namespace

AppPreferences::AppPreferences(std::shared_ptr<platform::DefaultsDomain> defaults)
    : showCurrentSourceLabel(this, defaults, flag(showCurrentSourceLabelKey, true)),
      engineEnabled(this, defaults, flag(engineEnabledKey, true)),
      onboardingCompleted(this, defaults, flag(onboardingCompletedKey, false)),
      guestPrimaryRuleId(this, std::move(defaults), {.key = guestPrimaryRuleIdKey}) {}

std::shared_ptr<AppPreferences> AppPreferences::ephemeral() {
  // In memory, so it can never write into the user's settings.
  return std::make_shared<AppPreferences>(
      platform::DefaultsDomain::ephemeral("pommelbox.preferences.ephemeral." + platform::newUuidString()));
}

}  // namespace pommelbox
