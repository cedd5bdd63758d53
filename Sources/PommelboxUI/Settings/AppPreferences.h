#pragma once
// The app-level preferences the switching model and the shell's
// preferences read and write, kept in the app's standard domain (ephemeral()
// keeps them in memory), one key per preference, named after it:
//
//   "showCurrentSourceLabel"  Boolean, default true: the status item shows the
//                             current input source's label beside its symbol
//   "engineEnabled"           Boolean, default true: the user's master switch
//                             for input-source switching
//   "onboardingCompleted"     Boolean, default false: the first-run
//                             onboarding has been completed
//   "guestPrimaryRuleId"      text, absent by default: the id of the rule whose
//                             trigger sends the guest key when a virtual
//                             machine is in front; setting none removes it
//
// A Boolean key holding a Boolean, a number or a text reads as the defaults
// domain converts it (a non-zero number, "YES" or "true" is true); one
// holding anything else (a list, a dictionary, data) reads as the default,
// as does a rule id stored as anything but a text or a number. Read once
// when made; every set writes through at once. A write the domain refuses
// is logged and the preference keeps its previous value. Every other
// feature keeps its settings in a table of its own. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "Platform/Foundation/Setting.h"

namespace platform {
class DefaultsDomain;
}

namespace pommelbox {

class AppPreferences final : public platform::ObservableObject {
 public:
  static constexpr const char* showCurrentSourceLabelKey = "showCurrentSourceLabel";
  static constexpr const char* engineEnabledKey = "engineEnabled";
  static constexpr const char* onboardingCompletedKey = "onboardingCompleted";
  static constexpr const char* guestPrimaryRuleIdKey = "guestPrimaryRuleId";

  // Reads; writes nothing.
  explicit AppPreferences(std::shared_ptr<platform::DefaultsDomain> defaults);

  // Keeps nothing: over a throw-away in-memory domain of its own.
  // For code that must touch nothing of the user's, such as a test.
  static std::shared_ptr<AppPreferences> ephemeral();

  platform::Setting<bool> showCurrentSourceLabel;
  platform::Setting<bool> engineEnabled;
  platform::Setting<bool> onboardingCompleted;
  platform::Setting<std::optional<std::string>> guestPrimaryRuleId;
};

}  // namespace pommelbox
