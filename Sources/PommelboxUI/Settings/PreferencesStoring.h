#pragma once
// The four app-level preferences the app model reads and writes. Every
// other feature keeps its settings under keys of its own.

#include <optional>
#include <string>

namespace pommelbox {

class PreferencesStoring {
 public:
  virtual ~PreferencesStoring() = default;

  // The status item shows the current input source's label beside its symbol.
  virtual bool showCurrentSourceLabel() const = 0;
  virtual void setShowCurrentSourceLabel(bool value) = 0;
  // The user's master switch for input-source switching.
  virtual bool engineEnabled() const = 0;
  virtual void setEngineEnabled(bool value) = 0;
  // The first-run onboarding has been completed.
  virtual bool onboardingCompleted() const = 0;
  virtual void setOnboardingCompleted(bool value) = 0;
  // The id of the rule whose trigger sends the guest key when a virtual
  // machine is in front; none when no rule is chosen.
  virtual std::optional<std::string> guestPrimaryRuleId() const = 0;
  virtual void setGuestPrimaryRuleId(std::optional<std::string> id) = 0;
};

}  // namespace pommelbox
