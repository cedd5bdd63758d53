#pragma once
// The app-level preferences kept in a defaults domain (the app's standard
// domain; previews pass DefaultsDomain::ephemeral()), one key per
// preference, named after it:
//
//   "showCurrentSourceLabel"  Boolean, default true
//   "engineEnabled"           Boolean, default true
//   "onboardingCompleted"     Boolean, default false
//   "guestPrimaryRuleId"      text, absent by default; setting none removes it
//
// A Boolean key holding a Boolean, a number or a text reads as the defaults
// domain converts it (a non-zero number, "YES" or "true" is true); one
// holding anything else (a list, a dictionary, data) reads as the default,
// as does a rule id stored as anything but a text or a number. The store
// keeps no copy: every read goes to the domain and every set writes
// through, so two stores over one domain see each other's writes at once.
// A write the domain refuses is logged and the preference keeps its
// previous value. The app makes one store over its domain and hands it to
// the app model. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "Platform/Foundation/PropertyList.h"
#include "PommelboxUI/Settings/PreferencesStoring.h"

namespace platform {
class DefaultsDomain;
}

namespace pommelbox {

class UserDefaultsPreferences final : public PreferencesStoring {
 public:
  explicit UserDefaultsPreferences(std::shared_ptr<platform::DefaultsDomain> defaults);

  bool showCurrentSourceLabel() const override;
  void setShowCurrentSourceLabel(bool value) override;
  bool engineEnabled() const override;
  void setEngineEnabled(bool value) override;
  bool onboardingCompleted() const override;
  void setOnboardingCompleted(bool value) override;
  std::optional<std::string> guestPrimaryRuleId() const override;
  void setGuestPrimaryRuleId(std::optional<std::string> id) override;

 private:
  bool flag(const char* key, bool defaultValue) const;
  // Stores the value under the key, or removes the key for none.
  void store(const char* key, std::optional<platform::PlistValue> value);

  std::shared_ptr<platform::DefaultsDomain> defaults_;
};

}  // namespace pommelbox
