/*
 * Exercises the onboarding model as it walks through the key, sources, permission, test and
 * input-method steps over a shared switching model, shell and input method. Each test starts the
 * app models once through the fixture, then creates a model at a chosen step. It drives the model
 * with next, back, the setters and skip, and checks the store's rules, the engine's state and the
 * completion flag. Leaving the sources step writes the rule, and back from the permission step
 * removes only a rule this model made. Switches emitted by the fake engine are what the permission
 * and test steps wait for.
 */
#include "PommelboxUI/Onboarding/Onboarding.h"

#include <gtest/gtest.h>

#include "Platform/Foundation/Files.h"

#include "PommelboxUI/Settings/ShellModelsFixture.h"

namespace pommelbox::models_test {
namespace {

using Step = OnboardingStep;
using Status = PommelIMEInstaller::Status;

// Adds to the shell models fixture a factory for onboarding models and a way to emit a switch from
// the engine.
class OnboardingTest : public ShellModelsTest {
 protected:
  // Starts the app models only when no switching model exists yet, so several models built in one
  // test share the same switching model, shell and input method. The returned pointer is the
  // model's only owner here, as the expiry test relies on.
  std::shared_ptr<OnboardingModel> onboarding(Step at = Step::key) {
    if (!switching) started();
    return OnboardingModel::create({switching, shell, inputMethod}, at);
  }
  // Emits one switch from the ABC source to the Korean one; the test step passes once the switch
  // count rises above the baseline the model took on entering that step.
  void verifiedSwitch() { engine->emit({EngineEvent::Switched{"r", kABC.id, kKorean.id, true, 12}}); }
};

// Every step survives the trip through its raw value, and the values just outside the range, -1
// and 5, map to no step.
TEST(OnboardingStep, RawValuesAreZeroToFour) {
  for (const Step step : allOnboardingSteps) EXPECT_EQ(onboardingStep(rawValue(step)), step);
  EXPECT_EQ(onboardingStep(-1), std::nullopt);
  EXPECT_EQ(onboardingStep(5), std::nullopt);
}

// Korean is suggested as source A even though ABC comes first in the directory, and ABC becomes
// source B.
TEST_F(OnboardingTest, ANewModelSuggestsTheSourcesAndHasTheRightCommandKey) {
  directory->sources = {kABC, kKorean, kRussian};
  const auto m = onboarding();
  EXPECT_EQ(m->step(), Step::key);
  EXPECT_EQ(m->trigger(), ModifierKey::rightCommand);
  EXPECT_EQ(m->sourceAID(), kKorean.id);
  EXPECT_EQ(m->sourceBID(), kABC.id);
  EXPECT_TRUE(m->canAdvance());
  EXPECT_EQ(m->createdRuleID(), std::nullopt);
  EXPECT_EQ(m->baselineSwitchCount(), 0);
}

TEST_F(OnboardingTest, TheAppModelsChangesAreAnnouncedAsTheModelsOwn) {
  // The page observes this model alone; what it shows of the app (the
  // engine, the switch count, the sources, the input method) changes with
  // the switching model, the shell's preferences and the input method.
  const auto m = onboarding(Step::test);
  int changes = 0;
  auto token = m->objectWillChange().subscribe([&changes] { ++changes; }, nullptr);
  // At least one rather than exactly one, since a single switch can change more than one of the
  // things the model forwards.
  verifiedSwitch();
  EXPECT_TRUE(m->testPassed());
  EXPECT_GE(changes, 1) << "announced at once, before the change is over";
  changes = 0;
  // Sending the input method's notification directly shows that the model relays it one for one.
  inputMethod->objectWillChange().send();
  EXPECT_EQ(changes, 1) << "the input method's changes are its own";
  changes = 0;
  shell->markOnboardingCompleted();
  EXPECT_EQ(changes, 1) << "so are the shell's preferences'";
}

TEST_F(OnboardingTest, AModelThatIsGoneHearsNothingOfTheApp) {
  // The model from onboarding() is a temporary, so it dies at the end of this line and the weak
  // pointer expires at once; the app models must not keep it alive.
  std::weak_ptr<OnboardingModel> weak = onboarding();
  EXPECT_TRUE(weak.expired());
  shell->setShowSourceLabel(false);  // announced to no one
  EXPECT_FALSE(shell->showSourceLabel());
}

TEST_F(OnboardingTest, StepsOfferTheInputMethodOnlyWhenTheAppCarriesIt) {
  // Every status but notBundled adds the input-method step after the test step, giving five steps.
  // The test step stays number 4 either way.
  for (const Status status : {Status::notBundled, Status::notInstalled, Status::needsInputSource, Status::ready}) {
    inputMethod->installerStatus = status;
    const auto m = onboarding(Step::test);
    const bool offered = status != Status::notBundled;
    EXPECT_EQ(m->offersIME(), offered);
    EXPECT_EQ(m->steps().size(), offered ? 5u : 4u);
    EXPECT_EQ(m->lastStep(), offered ? Step::ime : Step::test);
    EXPECT_EQ(m->stepNumber(), 4);
  }
  EXPECT_EQ(onboarding(Step::ime)->stepNumber(), 5);
}

TEST_F(OnboardingTest, IssuesComeFromTheStoresRulesAndOnlyInTheSourcesStep) {
  // The stored rule taps right Option, so the default right Command trigger clashes with nothing
  // and issues start empty.
  writeRules({rule("existing", Trigger::modifierTap(ModifierKey::rightOption), kABC, kRussian)});
  const auto m = onboarding(Step::sources);
  EXPECT_TRUE(m->issues().empty());
  m->setTrigger(ModifierKey::rightOption);
  EXPECT_EQ(m->issues(), std::vector<RuleIssue>{{RuleIssue::DuplicateTrigger{"existing"}}});
  // Making B Korean as well adds SameSource after the duplicate; issues keep this order.
  m->setSourceBID(kKorean.id);
  EXPECT_EQ(m->issues(),
            (std::vector<RuleIssue>{{RuleIssue::DuplicateTrigger{"existing"}}, {RuleIssue::SameSource{}}}));
  EXPECT_FALSE(m->canAdvance());
  m->setTrigger(ModifierKey::leftShift);
  EXPECT_EQ(m->issues().front(), RuleIssue{RuleIssue::DisallowedTrigger{ModifierKey::leftShift}});
  // An id that matches no source counts as an empty source. With right Command no duplicate
  // remains, so EmptySourceId is the only issue.
  m->setSourceBID("no.such.source");
  m->setTrigger(ModifierKey::rightCommand);
  EXPECT_EQ(m->issues(), std::vector<RuleIssue>{{RuleIssue::EmptySourceId{}}});
  // No trigger at all yields no issue, yet canAdvance stays false: a missing trigger blocks
  // advancing without being listed.
  m->setTrigger(std::nullopt);
  EXPECT_TRUE(m->issues().empty());
  EXPECT_FALSE(m->canAdvance());
  // Invalid choices count for nothing outside the sources step.
  m->setTrigger(ModifierKey::rightOption);
  // Back from sources goes to the key step, where issues are empty even though right Option
  // clashes.
  m->back();
  EXPECT_TRUE(m->issues().empty());
}

TEST_F(OnboardingTest, NoSelectableSourceAtAllBlocksTheSourcesStep) {
  // The only source is not selectable, so neither slot gets a suggestion, and the empty id blocks
  // next.
  directory->sources = {source("x.notSelectable", "Palette", {"en"}, false)};
  const auto m = onboarding(Step::sources);
  EXPECT_EQ(m->sourceAID(), std::nullopt);
  EXPECT_EQ(m->sourceBID(), std::nullopt);
  EXPECT_EQ(m->issues(), std::vector<RuleIssue>{{RuleIssue::EmptySourceId{}}});
  EXPECT_FALSE(m->next());
}

TEST_F(OnboardingTest, LeavingTheSourcesStepCreatesTheRuleAndTurnsTheEngineOn) {
  // Turned off before the app models start, so the switching model begins stopped.
  preferences->engineEnabled.set(false);
  const auto m = onboarding();
  ASSERT_FALSE(switching->engineEnabled());
  ASSERT_EQ(switching->engineState(), EngineState::stopped());
  // The first next only moves from key to sources; no rule is made yet.
  EXPECT_TRUE(m->next());
  EXPECT_EQ(m->step(), Step::sources);
  // Leaving the sources step adds the toggle rule from the suggested sources and turns the engine
  // on in the switching model and in the preferences.
  EXPECT_TRUE(m->next());
  EXPECT_EQ(m->step(), Step::permission);
  ASSERT_EQ(switching->rules().size(), 1u);
  const Rule made = switching->rules().front();
  EXPECT_EQ(m->createdRuleID(), made.id);
  EXPECT_EQ(made.trigger, Trigger::modifierTap(ModifierKey::rightCommand));
  EXPECT_EQ(made.action, Action::toggle({kKorean.id, kKorean.name}, {kABC.id, kABC.name}));
  EXPECT_TRUE(made.switchOnPress);
  EXPECT_TRUE(switching->engineEnabled());
  EXPECT_TRUE(preferences->engineEnabled());
  EXPECT_EQ(switching->engineState(), EngineState::running());

  // Back from the permission step removes exactly that rule.
  m->back();
  EXPECT_EQ(m->step(), Step::sources);
  EXPECT_TRUE(switching->rules().empty());
  EXPECT_EQ(m->createdRuleID(), std::nullopt);
  // Forward again makes a new rule with a new id.
  EXPECT_TRUE(m->next());
  ASSERT_EQ(switching->rules().size(), 1u);
  EXPECT_NE(switching->rules().front().id, made.id);
}

TEST_F(OnboardingTest, AnEngineAlreadyOnIsLeftAlone) {
  const auto m = onboarding(Step::sources);
  // Cleared so that only calls made while leaving the sources step are counted; the engine is
  // already on here, so next must not start it again.
  calls.clear();
  EXPECT_TRUE(m->next());
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "engine.start"), 0) << ::testing::PrintToString(calls);
}

TEST_F(OnboardingTest, ARefusedOrFailedRuleLeavesTheStepAndNothingHalfMade) {
  // The store refuses: a rule it holds already taps the key, though the model
  // was told otherwise a moment ago (another copy of the app wrote it).
  const auto m = onboarding(Step::sources);
  // Written after the model was made and then reloaded, so canAdvance now sees the duplicate, and
  // next neither moves nor records a rule.
  writeRules({rule("other", Trigger::modifierTap(ModifierKey::rightCommand), kABC, kRussian)});
  store->load();
  EXPECT_FALSE(m->canAdvance());
  EXPECT_FALSE(m->next());
  EXPECT_EQ(m->step(), Step::sources);
  EXPECT_EQ(m->createdRuleID(), std::nullopt);
}

TEST_F(OnboardingTest, ARuleFileTheAppCouldNotReadFailsTheRuleAndTheStepStays) {
  // An unreadable rule file gives a store problem. Issues still come out empty, so canAdvance
  // holds, but next fails and the store gets no rule.
  ASSERT_TRUE(platform::files::writeAtomically(configPath, "{", 0600));
  const auto m = onboarding(Step::sources);
  ASSERT_TRUE(switching->storeProblem());
  ASSERT_TRUE(m->canAdvance());
  EXPECT_FALSE(m->next());
  EXPECT_EQ(m->step(), Step::sources);
  EXPECT_EQ(m->createdRuleID(), std::nullopt);
  EXPECT_TRUE(switching->rules().empty());
}

TEST_F(OnboardingTest, PermissionAndTestStepsWaitForTheEngineAndASwitch) {
  // The engine starts degraded for missing permission, so the permission step cannot be left at
  // first.
  engine->stateAfterStart = EngineState::degraded(DegradedReason::permissionMissing);
  const auto m = onboarding(Step::key);
  m->next();
  m->next();
  ASSERT_EQ(m->step(), Step::permission);
  EXPECT_FALSE(m->permissionGranted());
  EXPECT_FALSE(m->next());
  // The app's retry starts the engine once access is granted.
  engine->stateAfterStart = EngineState::running();
  switching->retryPermissionIfNeeded();
  EXPECT_TRUE(m->permissionGranted());
  // This switch comes before the test step, so it goes into the baseline: the count is 1 on entry,
  // and the test passes only when a second switch raises it to 2.
  verifiedSwitch();
  EXPECT_TRUE(m->next());
  EXPECT_EQ(m->step(), Step::test);
  EXPECT_EQ(m->baselineSwitchCount(), 1) << "a switch before the test step does not count";
  EXPECT_FALSE(m->testPassed());
  EXPECT_FALSE(m->next());
  verifiedSwitch();
  EXPECT_TRUE(m->testPassed());
  EXPECT_TRUE(m->next());
  EXPECT_EQ(m->step(), Step::ime);
  EXPECT_FALSE(shell->onboardingCompleted());
  // The input-method step may always be left; leaving it completes.
  EXPECT_TRUE(m->canAdvance());
  // Next on the last step stays there and marks onboarding completed in the shell and in the
  // preferences.
  EXPECT_TRUE(m->next());
  EXPECT_EQ(m->step(), Step::ime);
  EXPECT_TRUE(shell->onboardingCompleted());
  EXPECT_TRUE(preferences->onboardingCompleted());
  // Back walks down again without undoing anything but the rule.
  m->back();
  EXPECT_EQ(m->step(), Step::test);
  m->back();
  EXPECT_EQ(m->step(), Step::permission);
}

TEST_F(OnboardingTest, WithoutTheInputMethodTheTestStepIsTheLast) {
  inputMethod->installerStatus = Status::notBundled;
  const auto m = onboarding(Step::test);
  EXPECT_FALSE(m->testPassed());
  verifiedSwitch();
  // Started directly at the test step, the baseline is the count at creation, 0, so one switch
  // passes.
  EXPECT_TRUE(m->testPassed()) << "a model started here counts from 0";
  EXPECT_TRUE(m->next());
  EXPECT_EQ(m->step(), Step::test);
  EXPECT_TRUE(shell->onboardingCompleted());
}

TEST_F(OnboardingTest, ARemovalThatFailsOnBackIsIgnored) {
  const auto m = onboarding(Step::sources);
  ASSERT_TRUE(m->next());
  // The rule went already (another window of the app removed it): the store
  // refuses to remove it again, and going back goes on all the same.
  ASSERT_TRUE(switching->removeRule(*m->createdRuleID()));
  EXPECT_FALSE(switching->removeRule(*m->createdRuleID()));
  // Back clears the recorded id even though removing the rule fails.
  m->back();
  EXPECT_EQ(m->step(), Step::sources);
  EXPECT_EQ(m->createdRuleID(), std::nullopt);
}

TEST_F(OnboardingTest, BackFromAPermissionStepItStartedAtRemovesNothing) {
  // A rule on right Command already exists, but a model started at the permission step made no
  // rule, so back removes nothing; two more backs reach the first step.
  writeRules({rule("kept", Trigger::modifierTap(ModifierKey::rightCommand), kABC, kKorean)});
  const auto m = onboarding(Step::permission);
  m->back();
  EXPECT_EQ(m->step(), Step::sources);
  EXPECT_EQ(switching->rules().size(), 1u);
  m->back();
  m->back();
  EXPECT_EQ(m->step(), Step::key);
}

TEST_F(OnboardingTest, TheButtonsOfTheStepsReachTheAppAndTheInputMethod) {
  const auto m = onboarding(Step::permission);
  // Requesting permission records two calls, the request and the opening of the input monitoring
  // settings; every other button records one.
  m->requestPermission();
  m->openInputMonitoringSettings();
  m->openAccessibilitySettings();
  m->setUpIME();
  EXPECT_EQ(calls, (Calls{"settings.requestInputMonitoring", "settings.openInputMonitoring",
                          "settings.openInputMonitoring", "settings.openAccessibility", "ime.setUp"}));
  // Skip completes onboarding without moving the step.
  m->skip();
  EXPECT_TRUE(shell->onboardingCompleted());
  EXPECT_EQ(m->step(), Step::permission);
}

}  // namespace
}  // namespace pommelbox::models_test
