/*
 * Drives the onboarding through the key, sources, permission and test steps, plus ime when an
 * input method is bundled. next() moves on only when canAdvance() allows it, doing each step's
 * work on the way: adding the rule and turning the engine on, recording the switch count the test
 * must beat, or marking onboarding completed. back() from the permission step removes the rule
 * that next() added. Change announcements of the switching model, the shell preferences and the
 * input method are relayed as the model's own, and most answers are read live from the switching
 * model.
 */
#include "PommelboxUI/Onboarding/Onboarding.h"

#include <stdexcept>

#include "PommelboxCore/Config/Rule.h"
#include "PommelboxUI/Onboarding/InputMethodSetupControlling.h"
#include "PommelboxUI/Settings/ShellPreferences.h"
#include "PommelboxUI/Switching/SourceSuggester.h"
#include "PommelboxUI/Switching/SwitchingModel.h"

namespace pommelbox {

std::optional<OnboardingStep> onboardingStep(int raw) {
  // Anything below zero or above ime's raw value gives nothing.
  if (raw < 0 || raw > rawValue(OnboardingStep::ime)) return std::nullopt;
  return static_cast<OnboardingStep>(raw);
}

std::shared_ptr<OnboardingModel> OnboardingModel::create(Dependencies app, OnboardingStep startAt) {
  // The input method may be missing; the other two are required.
  if (!app.switching || !app.shell)
    throw std::invalid_argument("OnboardingModel needs the switching model and the shell's preferences");
  return std::make_shared<OnboardingModel>(platform::Passkey<OnboardingModel>{}, std::move(app), startAt);
}

OnboardingModel::OnboardingModel(platform::Passkey<OnboardingModel>, Dependencies app, OnboardingStep startAt)
    : step_(this, startAt), app_(std::move(app)) {
  // The first pair comes from SourceSuggester over the sources selectable now; the sources step
  // can change it.
  const SourceSuggester::Suggestion suggestion = SourceSuggester::suggest(app_.switching->selectableSources());
  sourceAID_.set(suggestion.a);
  sourceBID_.set(suggestion.b);
  // Synchronous: a view redraws before the change is over. The
  // subscriptions end with this model.
  const auto relay = [this](platform::ObservableObject* object) {
    // A missing input method gives a null object, which is skipped.
    if (object)
      appChanges_.push_back(object->objectWillChange().subscribe([this] { objectWillChange().send(); }, nullptr));
  };
  relay(app_.switching.get());
  relay(app_.shell.get());
  relay(app_.inputMethod.get());
}

std::vector<InputSourceInfo> OnboardingModel::selectableSources() const { return app_.switching->selectableSources(); }

std::optional<std::string> OnboardingModel::currentSourceLabel() const { return app_.switching->currentSourceLabel(); }

bool OnboardingModel::offersIME() const {
  const auto& ime = inputMethod();
  // With no input-method controller, or one reporting notBundled, steps() leaves out ime and the
  // test step ends the onboarding.
  return ime && ime->status() != PommelIMEInstaller::Status::notBundled;
}

std::vector<OnboardingStep> OnboardingModel::steps() const {
  std::vector<OnboardingStep> list;
  for (const OnboardingStep s : allOnboardingSteps)
    if (s != OnboardingStep::ime || offersIME()) list.push_back(s);
  return list;
}

OnboardingStep OnboardingModel::lastStep() const {
  const auto list = steps();
  return list.empty() ? OnboardingStep::test : list.back();
}

bool OnboardingModel::permissionGranted() const { return app_.switching->engineState() == EngineState::running(); }

bool OnboardingModel::testPassed() const { return app_.switching->switchCount() > baselineSwitchCount_; }

std::optional<InputSourceInfo> OnboardingModel::selected(const std::optional<std::string>& id) const {
  if (!id) return std::nullopt;
  for (const InputSourceInfo& source : selectableSources())
    if (source.id == *id) return source;
  return std::nullopt;
}

std::vector<RuleIssue> OnboardingModel::issues() const {
  if (step() != OnboardingStep::sources || !trigger()) return {};
  const auto a = selected(sourceAID());
  const auto b = selected(sourceBID());
  // A chosen id that no selectable source matches, such as a source since removed, reports an
  // empty source id.
  if (!a || !b) return {RuleIssue{RuleIssue::EmptySourceId{}}};
  // Against the rules as the store holds them, not the model's published copy.
  return app_.switching->previewIssues(*trigger(), *a, *b);
}

bool OnboardingModel::canAdvance() const {
  switch (step()) {
    case OnboardingStep::key: return trigger().has_value();
    case OnboardingStep::sources:
      return trigger() && selected(sourceAID()) && selected(sourceBID()) && issues().empty();
    case OnboardingStep::permission: return permissionGranted();
    case OnboardingStep::test: return testPassed();
    case OnboardingStep::ime: return true;
  }
  // Reached only for a value outside the enumeration.
  return false;
}

bool OnboardingModel::next() {
  switch (step()) {
    case OnboardingStep::key:
      if (!canAdvance()) return false;
      step_.set(OnboardingStep::sources);
      return true;
    case OnboardingStep::sources: {
      if (!canAdvance()) return false;
      const auto key = trigger();
      const auto a = selected(sourceAID());
      const auto b = selected(sourceBID());
      if (!key || !a || !b) return false;
      // A refusal or a failure leaves everything as it was: the step stays.
      if (!app_.switching->addRule(*key, *a, *b).as<SwitchingModel::EditResult::Added>()) return false;
      // The new rule's id is found by its modifier-tap trigger, so back() from the permission step
      // can remove it; with no match it stays empty.
      createdRuleID_.reset();
      const Trigger made = Trigger::modifierTap(*key);
      for (const Rule& rule : app_.switching->rules())
        if (rule.trigger == made) {
          createdRuleID_ = rule.id;
          break;
        }
      // The permission step waits for the engine to be running, so a disabled engine is turned on
      // here.
      if (!app_.switching->engineEnabled()) app_.switching->setEngineEnabled(true);
      step_.set(OnboardingStep::permission);
      return true;
    }
    case OnboardingStep::permission:
      if (!canAdvance()) return false;
      // The baseline taken here makes testPassed() count only switches made from the test step on.
      baselineSwitchCount_ = app_.switching->switchCount();
      step_.set(OnboardingStep::test);
      return true;
    case OnboardingStep::test:
      if (!canAdvance()) return false;
      if (offersIME()) {
        step_.set(OnboardingStep::ime);
      } else {
        app_.shell->markOnboardingCompleted();
      }
      return true;
    case OnboardingStep::ime: app_.shell->markOnboardingCompleted(); return true;
  }
  return false;
}

void OnboardingModel::back() {
  switch (step()) {
    case OnboardingStep::key: return;
    case OnboardingStep::sources: step_.set(OnboardingStep::key); return;
    case OnboardingStep::permission:
      // A removal that fails leaves the rule in the file; going back goes on.
      if (createdRuleID_) (void)app_.switching->removeRule(*createdRuleID_);
      // Cleared even when the removal failed, so the next pass through sources records only the
      // new rule's id.
      createdRuleID_.reset();
      step_.set(OnboardingStep::sources);
      return;
    case OnboardingStep::test: step_.set(OnboardingStep::permission); return;
    case OnboardingStep::ime: step_.set(OnboardingStep::test); return;
  }
}

// Finishes from any step and leaves a rule already added in place.
void OnboardingModel::skip() { app_.shell->markOnboardingCompleted(); }

void OnboardingModel::setUpIME() {
  if (const auto& ime = inputMethod()) ime->setUp();
}

void OnboardingModel::requestPermission() { app_.shell->requestInputMonitoringAccess(); }

void OnboardingModel::openInputMonitoringSettings() { app_.shell->openInputMonitoringSettings(); }

void OnboardingModel::openAccessibilitySettings() { app_.shell->openAccessibilitySettings(); }

}  // namespace pommelbox
