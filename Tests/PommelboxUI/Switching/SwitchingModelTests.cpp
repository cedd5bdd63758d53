/*
 * Covers the switching model's life outside rule editing. Creation reads the preferences and arms
 * the engine without starting it, and start() loads the rules, tells the followers, applies and
 * starts, in that order, going on with an empty configuration when the file fails. Engine events,
 * front-app changes and source changes update the published state or are passed on to the engine.
 * Further tests cover the status line's precedence, the current source's label, rule lines and
 * health, the engine switch, the permission retry, and source labels lent by modules. Two tests
 * check that neither the engine's callback nor a token keeps the model alive.
 */
#include "PommelboxUI/Switching/SwitchingModel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "Platform/Foundation/Files.h"
#include "PommelboxCore/IMEBridge/PommelIMEBridge.h"
#include "PommelboxUI/StatusMenu/SourceLabel.h"
#include "PommelboxUI/Switching/SwitchingModelFixture.h"

namespace pommelbox::models_test::switching_model_tests {
namespace {

using Problem = SwitchingModel::StoreProblem;
namespace files = platform::files;

const Trigger kRightCommand = Trigger::modifierTap(ModifierKey::rightCommand);

TEST_F(SwitchingModelTest, ConstructionReadsThePreferencesAndArmsTheEngineWithoutStartingIt) {
  // Set before create, which reads both preferences.
  preferences->engineEnabled.set(false);
  preferences->guestPrimaryRuleId.set("vm-rule");

  switching = SwitchingModel::create(switchingDependencies());

  EXPECT_FALSE(switching->engineEnabled());
  // No guest key is stored, so the engine gets this key with Control as its modifier, and the
  // model reports the same one.
  EXPECT_EQ(engine->guestKey(), (ShortcutKey{49, {ModifierKey::leftControl}}));
  EXPECT_EQ(switching->guestSwitchKey(), engine->guestKey());
  EXPECT_EQ(engine->guestPrimaryRuleId(), "vm-rule");
  EXPECT_TRUE(calls.empty()) << "construction starts, stops and applies nothing";
  EXPECT_FALSE(engine->onEvent()) << "the event callback comes with start()";
}

TEST_F(SwitchingModelTest, CreateRefusesMissingServices) {
  auto d = switchingDependencies();
  // A missing engine, permissions service or conflict check makes create throw invalid_argument;
  // missing event monitors and scheduler are accepted.
  d.engine.reset();
  EXPECT_THROW(SwitchingModel::create(d), std::invalid_argument);
  d = switchingDependencies();
  d.permissions.reset();
  EXPECT_THROW(SwitchingModel::create(d), std::invalid_argument);
  d = switchingDependencies();
  d.systemShortcutConflict = nullptr;
  EXPECT_THROW(SwitchingModel::create(d), std::invalid_argument) << "no stand-in for the machine's shortcuts";
  d = switchingDependencies();
  d.eventMonitors.reset();
  d.schedule = nullptr;
  EXPECT_NO_THROW(SwitchingModel::create(d)) << "no monitors or scheduler: its own, and none";
}

TEST_F(SwitchingModelTest, StartLoadsAppliesAndStartsInOrder) {
  writeRules({rule("r1", kRightCommand, kABC, kKorean)});
  switching = SwitchingModel::create(switchingDependencies());
  // Registered before start(), so the follower hears the rules loaded at start.
  const auto token = switching->followRules([this](const std::vector<Rule>& rules) {
    followedRules = rules;
    calls.push_back("rules");
  });
  switching->start();

  // The followers are told first, the engine gets the configuration next, and starts last.
  EXPECT_EQ(calls, (Calls{"rules", "engine.apply", "engine.start"})) << "the followers hold the rules first";
  ASSERT_EQ(switching->rules().size(), 1u);
  EXPECT_EQ(followedRules, switching->rules());
  EXPECT_EQ(engine->applied->rules, switching->rules());
  EXPECT_EQ(switching->engineState(), EngineState::running());
  EXPECT_EQ(switching->sources(), directory->sources);
  EXPECT_EQ(switching->currentSourceID(), kABC.id);
  EXPECT_FALSE(switching->storeProblem());
}

TEST_F(SwitchingModelTest, StartWithTheEngineSwitchedOffLeavesItStopped) {
  preferences->engineEnabled.set(false);
  switching = SwitchingModel::create(switchingDependencies());
  switching->start();
  // Switched off in the preferences, start() never starts the engine.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "engine.start"), 0);
  EXPECT_EQ(switching->engineState(), EngineState::stopped());
  EXPECT_EQ(switching->statusLine(), StatusLine::paused);
}

// Each way the rule file can fail: the problem recorded, no rules, and the
// engine still configured (empty) and started.
TEST_F(SwitchingModelTest, StartRecordsEveryStoreProblemAndGoesOn) {
  // A case spoils the rule file in its own way at the given path, then checks the problem the
  // model recorded.
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> make;
    std::function<void(const Problem&)> check;
  };
  const Case cases[] = {
      {"newer schema",
       [](const std::string& p) {
         // A file with a newer schema is recorded as NewerVersion carrying that number, 3.
         ASSERT_TRUE(files::writeAtomically(p, R"({"schemaVersion": 3, "rules": []})", 0600));
       },
       [](const Problem& p) { EXPECT_EQ(p, Problem{Problem::NewerVersion{3}}); }},
      {"undecodable", [](const std::string& p) { ASSERT_TRUE(files::writeAtomically(p, "{\"rules\": [", 0600)); },
       [this](const Problem& p) {
         // Undecodable JSON is set aside in a copy whose path begins with the config path plus
         // ".corrupt-"; rfind from position 0 returning 0 is a prefix test.
         const auto* corrupt = p.as<Problem::Corrupt>();
         ASSERT_TRUE(corrupt);
         ASSERT_TRUE(corrupt->backupPath);
         EXPECT_EQ(corrupt->backupPath->rfind(configPath + ".corrupt-", 0), 0u) << *corrupt->backupPath;
         EXPECT_EQ(files::readFile(*corrupt->backupPath), "{\"rules\": [") << "the copy set aside";
       }},
      {"a folder", [](const std::string& p) { ASSERT_TRUE(files::createDirectories(p)); },
       [](const Problem& p) {
         // A folder where the file should be is Unreadable, with a description.
         ASSERT_TRUE(p.as<Problem::Unreadable>());
         EXPECT_FALSE(p.as<Problem::Unreadable>()->description.empty());
       }},
      // Opened as a file it would block forever; the file layer refuses it.
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       [](const Problem& p) { EXPECT_TRUE(p.as<Problem::Unreadable>()); }},
      // Refused unread, with the reason, and never set aside.
      {"oversized",
       [](const std::string& p) {
         // One byte past the limit: the message shows 2097152 + 1 = 2097153 bytes against the
         // 2097152 allowed.
         ASSERT_TRUE(files::writeAtomically(p, std::string(RuleStore::maximumFileSize + 1, ' '), 0600));
       },
       [this](const Problem& p) {
         EXPECT_EQ(p, (Problem{Problem::Unreadable{"cannot read " + configPath +
                                                   ": 2097153 bytes, more than the 2097152 a rule file may hold"}}));
         const std::filesystem::directory_iterator folder(files::parentPath(configPath));
         // Only config.json is in the folder, so the oversized file got no backup copy.
         EXPECT_EQ(std::distance(begin(folder), end(folder)), 1) << "only the file itself";
       }},
  };
  int folder = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a numbered folder of its own, 0 to 4, so leftovers such as backups do not
    // reach the next case.
    const std::string caseFolder = dir.file(std::to_string(folder++));
    ASSERT_TRUE(files::createDirectories(caseFolder));
    // The path and then the store are both replaced, since the fixture's store was built over the
    // old path.
    configPath = files::join(caseFolder, "config.json");
    c.make(configPath);
    store = std::make_shared<RuleStore>(configPath);
    started();
    ASSERT_TRUE(switching->storeProblem());
    c.check(*switching->storeProblem());
    EXPECT_TRUE(switching->rules().empty());
    ASSERT_TRUE(engine->applied);
    EXPECT_TRUE(engine->applied->rules.empty());
    // Despite the problem the engine was given an empty configuration and runs; the status line
    // reports the problem and edits are refused.
    EXPECT_EQ(switching->engineState(), EngineState::running());
    EXPECT_EQ(switching->statusLine(), StatusLine::configProblem);
    EXPECT_FALSE(switching->canEditRules());
  }
}

TEST_F(SwitchingModelTest, EngineEventsUpdateThePublishedState) {
  started();
  directory->current = kKorean.id;
  // The fourth field is false, so this switch is not counted, yet the current source is still read
  // again from the directory.
  engine->emit({EngineEvent::Switched{"r1", kABC.id, kKorean.id, false, 20}});
  EXPECT_EQ(switching->switchCount(), 0) << "an unverified switch is not counted";
  EXPECT_EQ(switching->currentSourceID(), kKorean.id) << "but the current source is read again";

  directory->current = kABC.id;
  engine->emit({EngineEvent::Switched{"r1", kKorean.id, kABC.id, true, 20}});
  EXPECT_EQ(switching->switchCount(), 1);
  EXPECT_EQ(switching->currentSourceID(), kABC.id);

  engine->emit({EngineEvent::StateChanged{EngineState::degraded(DegradedReason::tapDisabled)}});
  EXPECT_EQ(switching->engineState(), EngineState::degraded(DegradedReason::tapDisabled));
  engine->emit({EngineEvent::ShortcutStatusChanged{ShortcutStatus::unavailable}});
  EXPECT_EQ(switching->shortcutStatus(), ShortcutStatus::unavailable);

  int changes = 0;
  auto token = switching->objectWillChange().subscribe([&] { ++changes; }, nullptr);
  engine->emit({EngineEvent::Reset{ResetReason::sleep}});
  engine->emit({EngineEvent::SwitchSuppressed{"r1", SuppressReason::secureInput}});
  // Reset and SwitchSuppressed change no published state, so no notice is sent.
  EXPECT_EQ(changes, 0) << "the other events are the recorder's";
}

// One status line for every mix of the rule file, the switch, the engine's
// state and its shortcut tap, also those no machine brings about (the menu
// over a machine: AppModelsMenuTests.cpp).
TEST_F(SwitchingModelTest, StatusLinePrecedence) {
  const EngineState permission = EngineState::degraded(DegradedReason::permissionMissing);
  const EngineState tap = EngineState::degraded(DegradedReason::tapDisabled);
  const struct {
    bool storeProblem;
    bool enabled;
    EngineState state;
    ShortcutStatus shortcut;
    StatusLine expected;
  } cases[] = {
      {true, false, EngineState::stopped(), ShortcutStatus::notNeeded, StatusLine::configProblem},
      {true, true, EngineState::running(), ShortcutStatus::notNeeded, StatusLine::configProblem},
      {false, false, permission, ShortcutStatus::unavailable, StatusLine::paused},
      {false, true, EngineState::stopped(), ShortcutStatus::notNeeded, StatusLine::starting},
      {false, true, permission, ShortcutStatus::notNeeded, StatusLine::permissionMissing},
      {false, true, tap, ShortcutStatus::running, StatusLine::tapDisabled},
      {false, true, EngineState::running(), ShortcutStatus::unavailable, StatusLine::accessibilityMissing},
      {false, true, EngineState::running(), ShortcutStatus::notNeeded, StatusLine::ok},
      {false, true, EngineState::running(), ShortcutStatus::running, StatusLine::ok},
  };
  for (const auto& c : cases) {
    // Problem cases use a subfolder holding a file that is not JSON; the others use the fixture's
    // folder.
    configPath = dir.file(c.storeProblem ? "problem/config.json" : "config.json");
    if (c.storeProblem) {
      ASSERT_TRUE(files::createDirectories(dir.file("problem")));
      ASSERT_TRUE(files::writeAtomically(configPath, "not json", 0600));
    }
    store = std::make_shared<RuleStore>(configPath);
    started();
    // The engine switch is set only when it differs from the preference, so the engine is not
    // stopped and started for nothing.
    if (switching->engineEnabled() != c.enabled) switching->setEngineEnabled(c.enabled);
    engine->emit({EngineEvent::StateChanged{c.state}});
    engine->emit({EngineEvent::ShortcutStatusChanged{c.shortcut}});
    // Precedence seen in the cases: a config problem comes first, then paused, then starting, a
    // missing permission, a disabled tap, missing accessibility, and ok.
    EXPECT_EQ(switching->statusLine(), c.expected) << static_cast<int>(c.expected);
  }
}

TEST_F(SwitchingModelTest, TheEngineCallbackOutlivesNoModel) {
  started();
  // Once the test drops its pointer the model is freed, so the callback the engine holds keeps no
  // strong reference to it.
  const std::weak_ptr<SwitchingModel> gone = switching;
  switching.reset();
  EXPECT_TRUE(gone.expired()) << "the engine's callback keeps no model alive";
  // Heard by no model: nothing reaches the engine back.
  engine->emit({EngineEvent::StateChanged{EngineState::running()}});
  // The event reaches no model, and nothing calls the engine back.
  EXPECT_TRUE(calls.empty());
}

TEST_F(SwitchingModelTest, ForwardsSystemEventsAndSourceChanges) {
  started();
  switching->systemEvent(SystemEvent::willSleep);
  switching->systemEvent(SystemEvent::didWake);
  EXPECT_EQ(engine->handled, (std::vector<SystemEvent>{SystemEvent::willSleep, SystemEvent::didWake}));

  directory->sources = {kABC, kRussian};
  directory->current = kRussian.id;
  calls.clear();
  // sourcesChanged reads both the sources and the current id again, and tells the engine only to
  // refresh its sources.
  switching->sourcesChanged();
  EXPECT_EQ(switching->sources(), directory->sources);
  EXPECT_EQ(switching->currentSourceID(), kRussian.id);
  EXPECT_EQ(calls, (Calls{"engine.refreshSources"}));
}

TEST_F(SwitchingModelTest, AFrontAppChangeSetsTheRemoteKindBeforeTheFeaturesHear) {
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
    // Known bundle ids map to a remote kind, others and a missing id to none; each change sets the
    // kind on the engine exactly once.
    switching->frontmostAppChanged(c.bundleID);
    EXPECT_EQ(engine->frontmostRemoteKind(), c.kind);
    EXPECT_EQ(calls, (Calls{"engine.remoteKind"})) << "the features watch the front app themselves";
  }
}

TEST_F(SwitchingModelTest, CurrentSourceQueries) {
  started();
  EXPECT_EQ(switching->currentSource(), kABC);
  EXPECT_EQ(switching->currentSourceName(), "ABC");
  // ABC is labelled "A"; the Korean source is labelled "한" below.
  EXPECT_EQ(switching->currentSourceLabel(), "A");

  directory->current = kKorean.id;
  switching->currentSourceChanged();
  EXPECT_EQ(switching->currentSourceLabel(), "한");

  // Current but not among the enabled sources: nothing to show.
  directory->current = "com.apple.keylayout.Dvorak";
  switching->currentSourceChanged();
  EXPECT_EQ(switching->currentSourceID(), "com.apple.keylayout.Dvorak");
  // The id is known but matches no enabled source, so source, name and label all come back empty.
  EXPECT_FALSE(switching->currentSource());
  EXPECT_FALSE(switching->currentSourceName());
  EXPECT_FALSE(switching->currentSourceLabel());

  // The app's own input method before it told its state: labelled like any
  // other source.
  const InputSourceInfo ime = source(std::string(PommelIMEBridge::inputSourceID), "Pommelbox", {"ko"});
  directory->sources.push_back(ime);
  directory->current = ime.id;
  switching->sourcesChanged();
  EXPECT_EQ(switching->currentSourceLabel(), SourceLabel::label(ime.id, ime.languages, ime.name));
}

TEST_F(SwitchingModelTest, RuleLinesNameTheTriggerAndTheSources) {
  started();
  const Rule tap = rule("r1", kRightCommand, kABC, kKorean);
  // A rule line is the trigger's name, two spaces, then source A ⇄ source B.
  EXPECT_EQ(switching->ruleLine(tap), "Right Command  ABC \u21C4 2-Set Korean");

  const Rule shortcut = rule("r2", Trigger::shortcut({49, {ModifierKey::leftControl}}), kABC, kRussian);
  EXPECT_EQ(switching->ruleLine(shortcut), "Left Control + Space  ABC \u21C4 Russian");

  // Source A no longer enabled: the name stored in the rule.
  Rule gone = tap;
  // An id no enabled source has: the line shows the name stored in the rule, and health reports
  // that id as broken.
  gone.action.sourceA = {"com.apple.keylayout.Dvorak", "Dvorak (old)"};
  EXPECT_EQ(switching->ruleLine(gone), "Right Command  Dvorak (old) \u21C4 2-Set Korean");
  // And the rule is not healthy.
  EXPECT_EQ(switching->health(gone), RuleHealth::brokenSource({"com.apple.keylayout.Dvorak"}));
  EXPECT_TRUE(switching->health(tap).isOK());
}

TEST_F(SwitchingModelTest, TheEngineSwitchIsRememberedAndActedOn) {
  started();
  // Switching off stores the preference and stops the engine.
  switching->setEngineEnabled(false);
  EXPECT_FALSE(switching->engineEnabled());
  EXPECT_FALSE(preferences->engineEnabled());
  EXPECT_EQ(switching->engineState(), EngineState::stopped());

  // A permission is missing: the engine stays degraded, which shows.
  engine->stateAfterStart = EngineState::degraded(DegradedReason::permissionMissing);
  switching->setEngineEnabled(true);
  EXPECT_TRUE(preferences->engineEnabled());
  EXPECT_EQ(switching->engineState(), EngineState::degraded(DegradedReason::permissionMissing));
  // Switching on again starts the engine, which takes on stateAfterStart; the stop logged first is
  // from the switch-off above.
  EXPECT_EQ(calls, (Calls{"engine.stop", "engine.start"}));
}

TEST_F(SwitchingModelTest, ThePermissionRetryStartsOnlyADegradedEnabledEngine) {
  const EngineState permission = EngineState::degraded(DegradedReason::permissionMissing);
  const EngineState tap = EngineState::degraded(DegradedReason::tapDisabled);
  // Switched off, the retry does nothing; enabled, a degraded engine is started and then the
  // shortcut retried; a running or stopped one only has the shortcut retried.
  const struct {
    bool enabled;
    EngineState before;
    Calls expected;
  } cases[] = {
      {false, permission, {}},
      {true, permission, {"engine.start", "engine.retryShortcut"}},
      {true, tap, {"engine.start", "engine.retryShortcut"}},
      {true, EngineState::running(), {"engine.retryShortcut"}},
      {true, EngineState::stopped(), {"engine.retryShortcut"}},
  };
  for (const auto& c : cases) {
    preferences->engineEnabled.set(c.enabled);
    started();
    engine->setState(c.before);
    engine->stateAfterStart = EngineState::running();
    switching->retryPermissionIfNeeded();
    EXPECT_EQ(calls, c.expected);
    // The state is read again unless the engine is switched off.
    EXPECT_EQ(switching->engineState(), c.enabled ? engine->state() : EngineState::stopped());
  }
}

// Each selection of another source tells the followers its label, at once;
// reading the same source again tells nothing.
TEST_F(SwitchingModelTest, TheSelectedSourcesLabelIsToldAtEachSelection) {
  started();
  std::vector<std::optional<std::string>> told;
  // The follower is told the label of each newly selected source, empty when no enabled source
  // matches.
  auto token = switching->followSelectedLabel([&](const std::optional<std::string>& label) { told.push_back(label); });
  directory->current = kKorean.id;
  switching->currentSourceChanged();
  // The same source read again tells nothing.
  switching->currentSourceChanged();
  directory->current = "com.apple.keylayout.Dvorak";
  switching->currentSourceChanged();
  directory->current = kABC.id;
  // A verified switch reported by the engine tells the label too, here "A" for ABC.
  engine->emit({EngineEvent::Switched{"r1", "com.apple.keylayout.Dvorak", kABC.id, true, 20}});
  EXPECT_EQ(told, (std::vector<std::optional<std::string>>{"한", std::nullopt, "A"}));

  token.cancel();
  directory->current = kRussian.id;
  switching->currentSourceChanged();
  EXPECT_EQ(told.size(), 3u) << "a cancelled follower hears nothing more";
}

// A module labels a source of its own while its token lives; the first
// one that answers decides, and a source no one claims keeps its usual
// label and its rule's pair.
TEST_F(SwitchingModelTest, AModuleLabelsItsOwnSourceWhileItsTokenLives) {
  writeRules({rule("r1", kRightCommand, kABC, kKorean)});
  started();
  // A labeller that claims only the Korean source, returning the given text as its label and as a
  // single badge.
  const auto own = [](std::string label) {
    return SwitchingModel::OwnSourceLabels{.label = [label](const std::string& id) -> std::optional<std::string> {
                                             if (id == kKorean.id) return label;
                                             return std::nullopt;
                                           },
                                           .badge = [label](const std::string& id) -> std::optional<StatusBadge> {
                                             if (id == kKorean.id) return StatusBadge::single(label);
                                             return std::nullopt;
                                           }};
  };
  directory->current = kKorean.id;
  switching->currentSourceChanged();
  // The pair built from rule r1's two sources, ABC and Korean.
  const StatusBadge rulePair{"A", "한", false};
  EXPECT_EQ(switching->currentSourceLabel(), "한");
  EXPECT_EQ(switching->currentSourcePair(), rulePair);

  auto first = switching->labelOwnSources(own("1"));
  auto second = switching->labelOwnSources(own("2"));
  // Of two live labellers the one registered first answers; cancelling it hands the source to the
  // second, and cancelling both restores the usual label and pair.
  EXPECT_EQ(switching->currentSourceLabel(), "1");
  EXPECT_EQ(switching->currentSourcePair(), StatusBadge::single("1"));
  first.cancel();
  EXPECT_EQ(switching->currentSourceLabel(), "2");
  second.cancel();
  EXPECT_EQ(switching->currentSourceLabel(), "한");
  EXPECT_EQ(switching->currentSourcePair(), rulePair);

  auto late = switching->labelOwnSources(own("3"));
  const std::weak_ptr<SwitchingModel> gone = switching;
  switching.reset();
  EXPECT_TRUE(gone.expired()) << "the token keeps no model alive";
  late.cancel();  // and outlives it harmlessly
}

}  // namespace
}  // namespace pommelbox::models_test::switching_model_tests
