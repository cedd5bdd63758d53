#pragma once
// The state of the first-run onboarding: the step on screen, the chosen
// trigger key and the two chosen sources, when each step may be left and
// what leaving it does. Leaving the sources step creates the first rule and
// turns the engine on; going back from the permission step removes that
// rule again. Everything else it decides is read when asked: the sources,
// the engine state, the switch count and the rule store's rules from the
// switching model, and the status of the input method it is given; leaving
// the last step, or skipping, marks the onboarding completed in the
// shell's preferences. It knows nothing of views, but hands the steps what
// they show of the app, and relays the change announcements of the
// switching model, the shell's preferences and the input method as its
// own, so that a view observing it alone redraws when a value read from
// them changes.
//
// Main thread only; it starts no work of its own.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/Passkey.h"
#include "Platform/Foundation/Published.h"
#include "PommelboxCore/Config/RuleValidator.h"
#include "PommelboxCore/InputSources/InputSourceInfo.h"
#include "PommelboxCore/Keys/ModifierKey.h"

namespace pommelbox {

class InputMethodSetupControlling;
class ShellPreferences;
class SwitchingModel;

enum class OnboardingStep : std::uint8_t { key = 0, sources = 1, permission = 2, test = 3, ime = 4 };

inline constexpr std::array<OnboardingStep, 5> allOnboardingSteps{OnboardingStep::key, OnboardingStep::sources,
                                                                  OnboardingStep::permission, OnboardingStep::test,
                                                                  OnboardingStep::ime};

// The step of a raw value 0...4; none for any other.
std::optional<OnboardingStep> onboardingStep(int rawValue);
constexpr int rawValue(OnboardingStep step) { return static_cast<int>(step); }

class OnboardingModel final : public platform::ObservableObject {
 public:
  // What it reads and changes of the app.
  struct Dependencies {
    std::shared_ptr<SwitchingModel> switching;
    std::shared_ptr<ShellPreferences> shell;
    // The app's, none when the app has none.
    std::shared_ptr<InputMethodSetupControlling> inputMethod;
  };

  static std::shared_ptr<OnboardingModel> create(Dependencies app, OnboardingStep startAt);
  OnboardingModel(platform::Passkey<OnboardingModel>, Dependencies app, OnboardingStep startAt);

  OnboardingStep step() const { return step_.get(); }
  const std::optional<ModifierKey>& trigger() const { return trigger_.get(); }
  const std::optional<std::string>& sourceAID() const { return sourceAID_.get(); }
  const std::optional<std::string>& sourceBID() const { return sourceBID_.get(); }
  // The key step's tiles and the sources step's pickers write these.
  void setTrigger(std::optional<ModifierKey> trigger) { trigger_.set(trigger); }
  void setSourceAID(std::optional<std::string> id) { sourceAID_.set(std::move(id)); }
  void setSourceBID(std::optional<std::string> id) { sourceBID_.set(std::move(id)); }

  const std::shared_ptr<SwitchingModel>& switching() const { return app_.switching; }
  // What the steps show of the app: the sources to pick from, the label of
  // the source in use, and the input method (none when the app has none).
  std::vector<InputSourceInfo> selectableSources() const;
  std::optional<std::string> currentSourceLabel() const;
  const std::shared_ptr<InputMethodSetupControlling>& inputMethod() const { return app_.inputMethod; }
  // The rule the sources step created, and the switch count the test step
  // counts from; readable for previews.
  const std::optional<std::string>& createdRuleID() const { return createdRuleID_; }
  std::int64_t baselineSwitchCount() const { return baselineSwitchCount_; }

  // Every step, the input-method one only when the app carries it.
  std::vector<OnboardingStep> steps() const;
  bool offersIME() const;
  // The step's raw value plus 1, whatever `steps` holds.
  int stepNumber() const { return rawValue(step()) + 1; }
  OnboardingStep lastStep() const;
  bool permissionGranted() const;
  bool testPassed() const;
  // What is wrong with the rule the choices would make, checked against the
  // rule store's rules; empty outside the sources step.
  std::vector<RuleIssue> issues() const;
  bool canAdvance() const;

  // Leaves the step forwards; false when its condition does not hold or the
  // rule could not be made (then nothing changed).
  bool next();
  void back();
  void skip();
  void setUpIME();
  void requestPermission();
  void openInputMonitoringSettings();
  void openAccessibilitySettings();

 private:
  std::optional<InputSourceInfo> selected(const std::optional<std::string>& id) const;

  platform::Published<OnboardingStep> step_;
  platform::Published<std::optional<ModifierKey>> trigger_{this, ModifierKey::rightCommand};
  platform::Published<std::optional<std::string>> sourceAID_{this};
  platform::Published<std::optional<std::string>> sourceBID_{this};
  Dependencies app_;
  std::optional<std::string> createdRuleID_;
  std::int64_t baselineSwitchCount_ = 0;
  std::vector<platform::Subscription> appChanges_;
};

}  // namespace pommelbox
