#include "PommelboxUI/App/AppModel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "Platform/Foundation/Files.h"
#include "PommelboxCore/PommelIMEBridge.h"
#include "PommelboxUI/App/AppModelFixture.h"
#include "PommelboxUI/Diagnostics/DiagnosticsFeed.h"
#include "PommelboxUI/StatusMenu/SourceLabel.h"

namespace pommelbox::app_model_test::app_model_tests {
namespace {

using Problem = AppModel::StoreProblem;
namespace files = platform::files;

const Trigger kRightCommand = Trigger::modifierTap(ModifierKey::rightCommand);

TEST_F(AppModelTest, ConstructionReadsThePreferencesAndArmsTheEngineWithoutStartingIt) {
  // Non-default values are stored before create, so the test can see construction read them.
  preferences->engineEnabled.set(false);
  preferences->showCurrentSourceLabel.set(false);
  preferences->onboardingCompleted.set(true);
  preferences->guestPrimaryRuleId.set("vm-rule");

  model = AppModel::create(dependencies());

  EXPECT_FALSE(model->engineEnabled());
  EXPECT_FALSE(model->showSourceLabel());
  EXPECT_TRUE(model->onboardingCompleted());
  EXPECT_EQ(engine->diagnostics(), recorder);
  // No guest key was stored, so the engine is armed with a default key, and the model's own getter
  // reports the same key.
  EXPECT_EQ(engine->guestKey(), (ShortcutKey{49, {ModifierKey::leftControl}}));
  EXPECT_EQ(model->guestSwitchKey(), engine->guestKey());
  EXPECT_EQ(engine->guestPrimaryRuleId(), "vm-rule");
  EXPECT_TRUE(calls.empty()) << "construction starts, stops and applies nothing";
  EXPECT_FALSE(engine->onEvent()) << "the event callback comes with start()";

  recorder->startRecording();
  recorder->record(DiagnosticKind::engine({EngineEvent::Reset{}}), 1);
  // Starting the recording and recording one event are two changes, so the revision reads 2.
  EXPECT_EQ(model->diagnosticsFeed()->revision.get(), 2) << "each change of the recorder raises the feed";
}

TEST_F(AppModelTest, CreateRefusesMissingServices) {
  // Each check removes one required service from a full set: first the engine, then the uptime
  // clock.
  auto d = dependencies();
  d.engine.reset();
  EXPECT_THROW(AppModel::create(d), std::invalid_argument);
  d = dependencies();
  d.environment.uptime = nullptr;
  EXPECT_THROW(AppModel::create(d), std::invalid_argument);
  EXPECT_NO_THROW(AppModel::create(withoutFeatures())) << "features may be absent";
}

TEST_F(AppModelTest, StartLoadsAppliesAndStartsInOrder) {
  // Written before create, so the store's load during start finds one rule.
  writeRules({rule("r1", kRightCommand, kABC, kKorean)});
  loginItem->current = LoginItemStatus::requiresApproval;
  model = AppModel::create(dependencies());
  model->start();

  // The windows keys hear the rules before the engine is configured, and the engine is configured
  // before it starts.
  EXPECT_EQ(calls, (Calls{"windowsKeys.rules", "engine.apply", "engine.start"}));
  ASSERT_EQ(model->rules().size(), 1u);
  EXPECT_EQ(windowsKeys->rules, model->rules());
  EXPECT_EQ(engine->applied->rules, model->rules());
  EXPECT_EQ(model->engineState(), EngineState::running());
  EXPECT_EQ(model->sources(), directory->sources);
  EXPECT_EQ(model->currentSourceID(), kABC.id);
  EXPECT_EQ(model->launchStatus(), LoginItemStatus::requiresApproval);
  EXPECT_FALSE(model->storeProblem());
  // Having rules marks onboarding done, and the flag is stored too.
  EXPECT_TRUE(model->onboardingCompleted()) << "someone with rules never sees the onboarding";
  EXPECT_TRUE(preferences->onboardingCompleted());
}

TEST_F(AppModelTest, StartWithTheEngineSwitchedOffLeavesItStopped) {
  preferences->engineEnabled.set(false);
  model = AppModel::create(dependencies());
  model->start();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "engine.start"), 0);
  EXPECT_EQ(model->engineState(), EngineState::stopped());
  EXPECT_EQ(model->statusLine(), StatusLine::paused);
}

TEST_F(AppModelTest, StartWithoutRulesKeepsTheStoredOnboardingFlag) {
  // Without rules, the stored flag is kept as it is, either way.
  for (const bool stored : {false, true}) {
    preferences->onboardingCompleted.set(stored);
    started();
    EXPECT_EQ(model->onboardingCompleted(), stored);
    EXPECT_EQ(preferences->onboardingCompleted(), stored);
  }
}

// Each way the rule file can fail: the problem recorded, no rules, and the
// engine still configured (empty) and started.
TEST_F(AppModelTest, StartRecordsEveryStoreProblemAndGoesOn) {
  // make puts a bad entry at the config path; check inspects the problem the model recorded.
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> make;
    std::function<void(const Problem&)> check;
  };
  const Case cases[] = {
      {"newer schema",
       [](const std::string& p) {
         // A schema version the store does not know is reported with that number, 3.
         ASSERT_TRUE(files::writeAtomically(p, R"({"schemaVersion": 3, "rules": []})", 0600));
       },
       [](const Problem& p) { EXPECT_EQ(p, Problem{Problem::NewerVersion{3}}); }},
      {"undecodable", [](const std::string& p) { ASSERT_TRUE(files::writeAtomically(p, "{\"rules\": [", 0600)); },
       [this](const Problem& p) {
         // The unreadable file is copied aside; rfind at position 0 checks that the backup path
         // begins with the config path plus ".corrupt-".
         const auto* corrupt = p.as<Problem::Corrupt>();
         ASSERT_TRUE(corrupt);
         ASSERT_TRUE(corrupt->backupPath);
         EXPECT_EQ(corrupt->backupPath->rfind(configPath + ".corrupt-", 0), 0u) << *corrupt->backupPath;
         EXPECT_EQ(files::readFile(*corrupt->backupPath), "{\"rules\": [") << "the copy set aside";
       }},
      {"a folder", [](const std::string& p) { ASSERT_TRUE(files::createDirectories(p)); },
       [](const Problem& p) {
         // A folder at the path cannot be read as a file, and the problem carries a non-empty
         // reason.
         ASSERT_TRUE(p.as<Problem::Unreadable>());
         EXPECT_FALSE(p.as<Problem::Unreadable>()->description.empty());
       }},
      // Opened as a file it would block forever; the file layer refuses it.
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       [](const Problem& p) { EXPECT_TRUE(p.as<Problem::Unreadable>()); }},
      // Refused unread, with the reason, and never set aside.
      {"oversized",
       [](const std::string& p) {
         // One byte over the limit: maximumFileSize + 1 spaces, and the message below gives
         // 2097153 against 2097152.
         ASSERT_TRUE(files::writeAtomically(p, std::string(RuleStore::maximumFileSize + 1, ' '), 0600));
       },
       [this](const Problem& p) {
         EXPECT_EQ(p, (Problem{Problem::Unreadable{"cannot read " + configPath +
                                                   ": 2097153 bytes, more than the 2097152 a rule file may hold"}}));
         const std::filesystem::directory_iterator folder(files::parentPath(configPath));
         // No backup is made, so the case folder holds only config.json.
         EXPECT_EQ(std::distance(begin(folder), end(folder)), 1) << "only the file itself";
       }},
  };
  int folder = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own folder, so an earlier case's backup cannot change the entry count of
    // a later one.
    const std::string caseFolder = dir.file(std::to_string(folder++));
    ASSERT_TRUE(files::createDirectories(caseFolder));
    configPath = files::join(caseFolder, "config.json");
    c.make(configPath);
    // Rebuilt because the fixture's store keeps the path it was made with; started() then hands
    // this one to the model.
    store = std::make_shared<RuleStore>(configPath);
    started();
    ASSERT_TRUE(model->storeProblem());
    c.check(*model->storeProblem());
    EXPECT_TRUE(model->rules().empty());
    ASSERT_TRUE(engine->applied);
    EXPECT_TRUE(engine->applied->rules.empty());
    // Despite the problem the engine is configured empty and still started.
    EXPECT_EQ(model->engineState(), EngineState::running());
    EXPECT_EQ(model->statusLine(), StatusLine::configProblem);
    EXPECT_FALSE(model->canEditRules());
  }
}

TEST_F(AppModelTest, EngineEventsUpdateThePublishedState) {
  started();
  directory->current = kKorean.id;
  // The fourth field is false here, which the model treats as unverified.
  engine->emit({EngineEvent::Switched{"r1", kABC.id, kKorean.id, false, 20}});
  EXPECT_EQ(model->switchCount(), 0) << "an unverified switch is not counted";
  EXPECT_EQ(model->currentSourceID(), kKorean.id) << "but the current source is read again";

  directory->current = kABC.id;
  engine->emit({EngineEvent::Switched{"r1", kKorean.id, kABC.id, true, 20}});
  EXPECT_EQ(model->switchCount(), 1);
  EXPECT_EQ(model->currentSourceID(), kABC.id);

  engine->emit({EngineEvent::StateChanged{EngineState::degraded(DegradedReason::tapDisabled)}});
  EXPECT_EQ(model->engineState(), EngineState::degraded(DegradedReason::tapDisabled));
  engine->emit({EngineEvent::ShortcutStatusChanged{ShortcutStatus::unavailable}});
  EXPECT_EQ(model->shortcutStatus(), ShortcutStatus::unavailable);

  int changes = 0;
  // The token keeps the subscription alive for the rest of the test.
  auto token = model->objectWillChange().subscribe([&] { ++changes; }, nullptr);
  engine->emit({EngineEvent::Reset{ResetReason::sleep}});
  engine->emit({EngineEvent::SwitchSuppressed{"r1", SuppressReason::secureInput}});
  EXPECT_EQ(changes, 0) << "the other events are the recorder's";
}

TEST_F(AppModelTest, TheEngineCallbackOutlivesNoModel) {
  started();
  model.reset();
  // The engine keeps its callback after the model is gone, so the callback must not reach a
  // destroyed model.
  EXPECT_NO_FATAL_FAILURE(engine->emit({EngineEvent::StateChanged{EngineState::running()}}));
}

TEST_F(AppModelTest, RelaysTheKeyboardControllersChangesSynchronouslyAndEachTime) {
  started();
  int changes = 0;
  auto token = model->objectWillChange().subscribe([&] { ++changes; }, nullptr);
  windowsKeys->objectWillChange().send();
  windowsKeys->objectWillChange().send();
  typo->objectWillChange().send();
  // Three sends from two controllers give three relayed changes, each delivered before send
  // returns.
  EXPECT_EQ(changes, 3);
  model.reset();
  // After the model is gone, the controller's send must not reach it.
  EXPECT_NO_FATAL_FAILURE(windowsKeys->objectWillChange().send());
}

TEST_F(AppModelTest, ForwardsSystemEventsAndSourceChanges) {
  started();
  model->systemEvent(SystemEvent::willSleep);
  model->systemEvent(SystemEvent::didWake);
  EXPECT_EQ(engine->handled, (std::vector<SystemEvent>{SystemEvent::willSleep, SystemEvent::didWake}));

  directory->sources = {kABC, kRussian};
  directory->current = kRussian.id;
  // Cleared so that only the calls made by sourcesChanged are checked.
  calls.clear();
  model->sourcesChanged();
  EXPECT_EQ(model->sources(), directory->sources);
  EXPECT_EQ(model->currentSourceID(), kRussian.id);
  EXPECT_EQ(calls, (Calls{"engine.refreshSources"}));
}

TEST_F(AppModelTest, AFrontAppChangeSetsTheRemoteKindBeforeTheFeaturesHear) {
  started();
  const struct {
    std::optional<std::string> bundleID;
    std::optional<RemoteApps::Kind> kind;
  } cases[] = {
      {"com.parallels.desktop.console", RemoteApps::Kind::guestOS},
      {"com.teamviewer.TeamViewer", RemoteApps::Kind::remoteScreen},
      {"com.apple.TextEdit", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    calls.clear();
    model->frontmostAppChanged(c.bundleID);
    EXPECT_EQ(engine->frontmostRemoteKind(), c.kind);
    EXPECT_EQ(calls, (Calls{"engine.remoteKind"})) << "the features watch the front app themselves";
  }
}

TEST_F(AppModelTest, CurrentSourceQueries) {
  started();
  EXPECT_EQ(model->currentSource(), kABC);
  EXPECT_EQ(model->currentSourceName(), "ABC");
  // The label is built from the source's ID, languages and name.
  EXPECT_EQ(model->currentSourceLabel(), "A");

  directory->current = kKorean.id;
  model->currentSourceChanged();
  EXPECT_EQ(model->currentSourceLabel(), "한");

  // Current but not among the enabled sources: nothing to show.
  directory->current = "com.apple.keylayout.Dvorak";
  // A current ID that is not among the enabled sources is still published, but the source, name
  // and label are empty.
  model->currentSourceChanged();
  EXPECT_EQ(model->currentSourceID(), "com.apple.keylayout.Dvorak");
  EXPECT_FALSE(model->currentSource());
  EXPECT_FALSE(model->currentSourceName());
  EXPECT_FALSE(model->currentSourceLabel());

  // The app's own input method before it told its state: labelled like any
  // other source.
  const InputSourceInfo ime = source(std::string(PommelIMEBridge::inputSourceID), "Pommelbox", {"ko"});
  directory->sources.push_back(ime);
  directory->current = ime.id;
  model->sourcesChanged();
  // The expected label is SourceLabel::label over the same fields, as for any source.
  EXPECT_EQ(model->currentSourceLabel(), SourceLabel::label(ime.id, ime.languages, ime.name));
}

TEST_F(AppModelTest, RuleLinesNameTheTriggerAndTheSources) {
  started();
  const Rule tap = rule("r1", kRightCommand, kABC, kKorean);
  // The format is the trigger name, two spaces, then source A, an arrow, and source B.
  EXPECT_EQ(model->ruleLine(tap), "Right Command  ABC \u21C4 2-Set Korean");

  const Rule shortcut = rule("r2", Trigger::shortcut({49, {ModifierKey::leftControl}}), kABC, kRussian);
  EXPECT_EQ(model->ruleLine(shortcut), "Left Control + Space  ABC \u21C4 Russian");

  // Source A no longer enabled: the name stored in the rule.
  Rule gone = tap;
  gone.action.sourceA = {"com.apple.keylayout.Dvorak", "Dvorak (old)"};
  // When a source is no longer enabled, the line falls back to the name stored in the rule, and
  // health reports that source's ID as broken.
  EXPECT_EQ(model->ruleLine(gone), "Right Command  Dvorak (old) \u21C4 2-Set Korean");
  // And the rule is not healthy.
  EXPECT_EQ(model->health(gone), RuleHealth::brokenSource({"com.apple.keylayout.Dvorak"}));
  EXPECT_TRUE(model->health(tap).isOK());
}

}  // namespace
}  // namespace pommelbox::app_model_test::app_model_tests
