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
// as does a rule id stored as anything but a text or a number. Values are
// read when the store is made and written through on every set; a write
// the domain refuses is logged and the preference keeps its previous value.
// The app makes one store over its domain and hands it to the app model.
// Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "Platform/Foundation/Setting.h"
#include "PommelboxUI/PreferencesStoring.h"

namespace platform {
class DefaultsDomain;
}

namespace pommelbox {

class UserDefaultsPreferences final : public PreferencesStoring {
 public:
  explicit UserDefaultsPreferences(std::shared_ptr<platform::DefaultsDomain> defaults);

  bool showCurrentSourceLabel() const override { return showCurrentSourceLabel_(); }
  void setShowCurrentSourceLabel(bool value) override { showCurrentSourceLabel_.set(value); }
  bool engineEnabled() const override { return engineEnabled_(); }
  void setEngineEnabled(bool value) override { engineEnabled_.set(value); }
  bool onboardingCompleted() const override { return onboardingCompleted_(); }
  void setOnboardingCompleted(bool value) override { onboardingCompleted_.set(value); }
  std::optional<std::string> guestPrimaryRuleId() const override { return guestPrimaryRuleId_(); }
  void setGuestPrimaryRuleId(std::optional<std::string> id) override { guestPrimaryRuleId_.set(std::move(id)); }

 private:
  platform::Setting<bool> showCurrentSourceLabel_;
  platform::Setting<bool> engineEnabled_;
  platform::Setting<bool> onboardingCompleted_;
  platform::Setting<std::optional<std::string>> guestPrimaryRuleId_;
};

}  // namespace pommelbox
