/*
 * Reads and writes the four app preferences as keys of a defaults domain, without caching
 * anything. A flag read fetches the key's raw value and converts it through the domain's Boolean
 * reading. A key that is missing or cannot be converted gives that flag's own default. Writes go
 * through store(), which sets or removes the key and logs when the domain refuses.
 */
#include "PommelboxUI/Settings/UserDefaultsPreferences.h"

#include <utility>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"

namespace pommelbox {

namespace {

using platform::PlistValue;

const platform::Logger& preferencesLog() {
  // The logger is a function-local static, built on the first call and shared after that.
  static const platform::Logger logger{"net.pommelfield.pommelbox", "Preferences"};
  return logger;
}

// The defaults domain's loose Boolean reading, for the kinds it converts;
// a list, a dictionary, data or a date is no Boolean at all and reads as the default.
std::optional<bool> flagOf(const PlistValue& value) {
  // Every kind is listed with no default case, and only the scalar kinds reach the domain's
  // conversion.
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

constexpr const char* showCurrentSourceLabelKey = "showCurrentSourceLabel";
constexpr const char* engineEnabledKey = "engineEnabled";
constexpr const char* onboardingCompletedKey = "onboardingCompleted";
constexpr const char* guestPrimaryRuleIdKey = "guestPrimaryRuleId";

}  // namespace

UserDefaultsPreferences::UserDefaultsPreferences(std::shared_ptr<platform::DefaultsDomain> defaults)
    : defaults_(std::move(defaults)) {}

// If the key is absent or holds a list, this reads true. If it holds the number 0, it reads false.
bool UserDefaultsPreferences::showCurrentSourceLabel() const { return flag(showCurrentSourceLabelKey, true); }
void UserDefaultsPreferences::setShowCurrentSourceLabel(bool value) {
  store(showCurrentSourceLabelKey, PlistValue(value));
}
bool UserDefaultsPreferences::engineEnabled() const { return flag(engineEnabledKey, true); }
void UserDefaultsPreferences::setEngineEnabled(bool value) { store(engineEnabledKey, PlistValue(value)); }
bool UserDefaultsPreferences::onboardingCompleted() const { return flag(onboardingCompletedKey, false); }
void UserDefaultsPreferences::setOnboardingCompleted(bool value) { store(onboardingCompletedKey, PlistValue(value)); }

std::optional<std::string> UserDefaultsPreferences::guestPrimaryRuleId() const {
  // A rule id stored as a number comes back as its text. Any other kind reads as none.
  return defaults_->stringOrNumberAsText(guestPrimaryRuleIdKey);
}

void UserDefaultsPreferences::setGuestPrimaryRuleId(std::optional<std::string> id) {
  // None removes the key.
  store(guestPrimaryRuleIdKey, id ? std::optional<PlistValue>(PlistValue(std::move(*id))) : std::nullopt);
}

bool UserDefaultsPreferences::flag(const char* key, bool defaultValue) const {
  const std::optional<PlistValue> stored = defaults_->object(key);
  // An empty stored value and an unconvertible one fall back to the same default.
  return stored ? flagOf(*stored).value_or(defaultValue) : defaultValue;
}

void UserDefaultsPreferences::store(const char* key, std::optional<PlistValue> value) {
  // The domain keeps what its file holds; the next read shows that.
  if (value ? defaults_->set(key, std::move(*value)) : defaults_->remove(key)) return;
  preferencesLog().error("cannot store the preference {}; it keeps its previous value", {platform::pub(key)});
}

}  // namespace pommelbox
