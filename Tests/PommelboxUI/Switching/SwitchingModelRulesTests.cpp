/*
 * Rule edits go through the model to the rule file, and each success then reaches the rule
 * followers before the engine's apply; refusals come back as Invalid or Failed results and leave
 * the file, the model and the log untouched. Further tests cover warnings on rule rows, how the
 * guest primary rule is chosen, and trigger capture. fileRules reads the file through a fresh
 * store, so each check sees what was written to disk rather than the model's copy.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/Uuid.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Switching/SwitchingModel.h"
#include "PommelboxUI/Switching/SwitchingModelFixture.h"

namespace pommelbox::models_test::switching_model_rules_tests {
namespace {

using Result = SwitchingModel::EditResult;
using Warning = SwitchingModel::RuleWarning;

const Trigger kRightCommand = Trigger::modifierTap(ModifierKey::rightCommand);
const ShortcutKey kControlSpace{49, {ModifierKey::leftControl}};
// A shortcut trigger with a keycode and two modifiers, unlike the bare modifier tap of
// kRightCommand.
const Trigger kShortcut = Trigger::shortcut({40, {ModifierKey::leftCommand, ModifierKey::leftOption}});

class SwitchingModelRulesTest : public SwitchingModelTest {
 protected:
  // The rules as the file holds them now, read by another store.
  std::vector<Rule> fileRules() {
    // A store of its own, loaded now, sees only what the model's store has written.
    RuleStore reader(configPath);
    reader.load();
    return reader.config().rules;
  }
};

TEST_F(SwitchingModelRulesTest, AddStoresTheRuleAndBringsEveryoneInStep) {
  started();
  int changes = 0;
  // Counts objectWillChange notifications; any positive count shows the add was announced.
  auto token = switching->objectWillChange().subscribe([&] { ++changes; }, nullptr);

  EXPECT_EQ(switching->addRule(ModifierKey::rightCommand, kABC, kKorean), Result::added());
  ASSERT_EQ(fileRules().size(), 1u);
  const Rule stored = fileRules()[0];
  EXPECT_TRUE(stored.enabled);
  EXPECT_TRUE(stored.switchOnPress) << "a modifier tap switches on press";
  EXPECT_EQ(stored.action, Action::toggle({kABC.id, "ABC"}, {kKorean.id, "2-Set Korean"}));
  // The model gives each new rule a fresh UUID, so two adds never share an id.
  EXPECT_TRUE(platform::Uuid::parse(stored.id)) << stored.id;
  EXPECT_EQ(switching->rules(), fileRules());
  EXPECT_EQ(followedRules, fileRules());
  EXPECT_EQ(engine->applied->rules, fileRules());
  // The model was already started, so an add logs only the followers' update and then the engine's
  // apply, and no start.
  EXPECT_EQ(calls, (Calls{"rules", "engine.apply"}));
  EXPECT_GT(changes, 0);

  EXPECT_EQ(switching->addRule(kShortcut, kABC, kRussian), Result::added());
  EXPECT_FALSE(fileRules()[1].switchOnPress) << "a shortcut never switches on press";
  EXPECT_NE(fileRules()[0].id, fileRules()[1].id);
}

TEST_F(SwitchingModelRulesTest, AShortcutRuleAsksForAccessibilityOnlyAfterASuccessfulAdd) {
  started();
  settings->accessibility = false;
  EXPECT_FALSE(switching->accessibilityGranted());
  settings->accessibility = true;
  // The grant is read from the settings on each call, so a change to the flag shows at once.
  EXPECT_TRUE(switching->accessibilityGranted()) << "asked anew each time";
  ASSERT_EQ(switching->addRule(kShortcut, kABC, kKorean), Result::added());
  EXPECT_EQ(calls, (Calls{"rules", "engine.apply"})) << "granted: System Settings stays shut";

  settings->accessibility = false;
  calls.clear();
  // The same shortcut as the rule added above is refused as Invalid before any write, so nothing
  // is logged and no accessibility request is made.
  const Result refused = switching->addRule(kShortcut, kABC, kRussian);
  ASSERT_TRUE(refused.as<Result::Invalid>()) << "the same shortcut again";
  EXPECT_TRUE(calls.empty());

  ASSERT_EQ(switching->addRule(Trigger::shortcut(kControlSpace), kABC, kRussian), Result::added());
  // With accessibility refused, a successful shortcut add first stores and applies the rule, then
  // asks for the permission and opens its pane.
  EXPECT_EQ(calls, (Calls{"rules", "engine.apply", "settings.requestAccessibility", "settings.openAccessibility"}));

  calls.clear();
  ASSERT_EQ(switching->addRule(ModifierKey::leftOption, kABC, kRussian), Result::added());
  EXPECT_EQ(calls, (Calls{"rules", "engine.apply"})) << "a modifier tap needs no active tap";
}

TEST_F(SwitchingModelRulesTest, RefusalsComeBackAsResultsAndChangeNothing) {
  writeRules({rule("r1", kRightCommand, kABC, kKorean)});
  started();

  const Result duplicate = switching->addRule(ModifierKey::rightCommand, kABC, kRussian);
  ASSERT_TRUE(duplicate.as<Result::Invalid>());
  // addRule and previewIssues validate the same way: the duplicate trigger yields the same issue
  // list from both.
  EXPECT_EQ(duplicate.as<Result::Invalid>()->issues,
            switching->previewIssues(ModifierKey::rightCommand, kABC, kRussian));
  // The same source on both sides gives exactly one issue, SameSource.
  EXPECT_EQ(switching->addRule(ModifierKey::leftOption, kABC, kABC).as<Result::Invalid>()->issues,
            (std::vector<RuleIssue>{{RuleIssue::SameSource{}}}));
  // An unknown id is a Failed result with this reason, not an Invalid one.
  EXPECT_EQ(switching->updateSources("nope", kABC, kRussian), Result::failed("rule not found"));
  EXPECT_TRUE(calls.empty()) << "nothing resynchronised after a refusal";
  EXPECT_EQ(switching->rules().size(), 1u);

  EXPECT_FALSE(switching->removeRule("nope"));
  EXPECT_FALSE(switching->setRuleEnabled("nope", false));

  // A write that fails: the description of the store's error.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0500), 0);
  const Result failed = switching->addRule(ModifierKey::leftOption, kABC, kRussian);
  ::chmod(dir.path().c_str(), 0700);
  // Root is not held back by permission bits and the write could succeed, so the failure is
  // checked only for other users.
  if (::geteuid() != 0) {
    ASSERT_TRUE(failed.as<Result::Failed>());
    EXPECT_FALSE(failed.as<Result::Failed>()->reason.empty());
    EXPECT_EQ(switching->rules().size(), 1u);
  }
}

TEST_F(SwitchingModelRulesTest, AnUnusableRuleFileRefusesEveryEdit) {
  // A file with a newer schema makes the store unusable; every edit is refused with "settings
  // unavailable", and the file stays byte for byte as written.
  ASSERT_TRUE(platform::files::writeAtomically(configPath, R"({"schemaVersion": 3, "rules": []})", 0600));
  started();
  EXPECT_FALSE(switching->canEditRules());
  EXPECT_EQ(switching->addRule(ModifierKey::rightCommand, kABC, kKorean), Result::failed("settings unavailable"));
  EXPECT_EQ(switching->updateSources("r1", kABC, kKorean), Result::failed("settings unavailable"));
  EXPECT_FALSE(switching->removeRule("r1"));
  EXPECT_FALSE(switching->setRuleEnabled("r1", true));
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(platform::files::readFile(configPath), R"({"schemaVersion": 3, "rules": []})");
  // Preview validation does not care.
  EXPECT_TRUE(switching->previewIssues(ModifierKey::rightCommand, kABC, kKorean).empty());
}

TEST_F(SwitchingModelRulesTest, UpdateSourcesKeepsTheRestOfTheRule) {
  // The tap rule is disabled with press mode off, the chord is enabled with press mode on, so the
  // update can be seen to keep or change each field.
  writeRules(
      {rule("tap", kRightCommand, kABC, kKorean, false, false), rule("chord", kShortcut, kABC, kKorean, true, true)});
  started();

  ASSERT_EQ(switching->updateSources("tap", kRussian, kKorean), Result::added());
  ASSERT_EQ(switching->updateSources("chord", kABC, kRussian), Result::added());
  const auto rules = fileRules();
  EXPECT_EQ(rules[0], rule("tap", kRightCommand, kRussian, kKorean, false, false)) << "enabled and press kept";
  // Written with press mode on, the shortcut rule comes back with it off after the update.
  EXPECT_EQ(rules[1], rule("chord", kShortcut, kABC, kRussian, true, false)) << "a shortcut stores no press mode";
  EXPECT_EQ(switching->rules(), rules);
}

TEST_F(SwitchingModelRulesTest, RemoveAndEnable) {
  writeRules({rule("r1", kRightCommand, kABC, kKorean),
              rule("r2", Trigger::modifierTap(ModifierKey::leftOption), kABC, kRussian)});
  started();
  EXPECT_TRUE(switching->setRuleEnabled("r1", false));
  EXPECT_FALSE(fileRules()[0].enabled);
  EXPECT_TRUE(switching->removeRule("r2"));
  EXPECT_EQ(fileRules().size(), 1u);
  EXPECT_EQ(switching->rules(), fileRules());
  EXPECT_EQ(followedRules, fileRules());
  EXPECT_EQ(engine->applied->rules, fileRules());
}

TEST_F(SwitchingModelRulesTest, SelectableSourcesKeepTheOrderOfTheSelectableOnes) {
  // The two non-selectable entries are dropped; the others keep their order from the directory.
  directory->sources = {kABC, source("palette", "Emoji", {}, false), kKorean, source("dict", "Dictation", {}, false),
                        kRussian};
  started();
  EXPECT_EQ(switching->selectableSources(), (std::vector<InputSourceInfo>{kABC, kKorean, kRussian}));
}

TEST_F(SwitchingModelRulesTest, WarningsOnRuleRows) {
  started();
  // Marks Control+Space as taken by the system, which makes systemUsed conflict.
  systemShortcuts.insert(kControlSpace.storageString());
  const Trigger systemUsed = Trigger::shortcut(kControlSpace);
  // Per case: a modifier tap warns of accessibility only when enabled, switching on press and the
  // tap is unavailable; a shortcut warns when enabled and the tap is unavailable; a conflict shows
  // even on a disabled rule, but an enabled one with the tap unavailable shows the accessibility
  // warning instead.
  const struct {
    Trigger trigger;
    bool enabled;
    bool switchOnPress;
    ShortcutStatus tap;
    std::optional<Warning> expected;
  } cases[] = {
      {kRightCommand, true, true, ShortcutStatus::unavailable, Warning::needsAccessibility},
      {kRightCommand, true, false, ShortcutStatus::unavailable, std::nullopt},
      {kRightCommand, false, true, ShortcutStatus::unavailable, std::nullopt},
      {kRightCommand, true, true, ShortcutStatus::running, std::nullopt},
      {kShortcut, true, false, ShortcutStatus::unavailable, Warning::needsAccessibility},
      {kShortcut, false, false, ShortcutStatus::unavailable, std::nullopt},
      {kShortcut, true, false, ShortcutStatus::running, std::nullopt},
      // The tap being unavailable is the warning the user must act on first.
      {systemUsed, true, false, ShortcutStatus::unavailable, Warning::needsAccessibility},
      {systemUsed, false, false, ShortcutStatus::unavailable, Warning::systemShortcutConflict},
      {systemUsed, true, false, ShortcutStatus::running, Warning::systemShortcutConflict},
  };
  for (const auto& c : cases) {
    // The status event is sent before each query, because the warning depends on the tap status
    // the model last heard.
    engine->emit({EngineEvent::ShortcutStatusChanged{c.tap}});
    EXPECT_EQ(switching->warning(c.trigger, c.enabled, c.switchOnPress), c.expected)
        << L10n::triggerName(c.trigger) << " enabled " << c.enabled << " press " << c.switchOnPress;
  }
}

TEST_F(SwitchingModelRulesTest, GuestPrimaryRule) {
  // "off" is disabled, so "first" is the first enabled rule and the fallback in the cases below.
  writeRules({rule("off", kRightCommand, kABC, kKorean, false), rule("first", kShortcut, kABC, kKorean),
              rule("second", Trigger::modifierTap(ModifierKey::leftOption), kABC, kRussian)});
  const struct {
    std::optional<std::string> stored;
    std::optional<std::string> expected;
  } cases[] = {
      {std::nullopt, "first"},
      {"second", "second"},
      {"off", "first"},      // a disabled choice loses to the first enabled rule
      {"deleted", "first"},  // and so does one that is gone
  };
  for (const auto& c : cases) {
    preferences->guestPrimaryRuleId.set(c.stored);
    // A fresh model each case reads the stored preference anew.
    started();
    EXPECT_EQ(switching->guestPrimaryRuleId(), c.expected) << c.stored.value_or("(none)");
    EXPECT_EQ(preferences->guestPrimaryRuleId(), c.stored) << "a stale choice is not cleared";
  }

  int changes = 0;
  auto token = switching->objectWillChange().subscribe([&] { ++changes; }, nullptr);
  // One call stores the preference, tells the engine, updates the model and sends a single change
  // notice.
  switching->setGuestPrimary("second");
  EXPECT_EQ(preferences->guestPrimaryRuleId(), "second");
  EXPECT_EQ(engine->guestPrimaryRuleId(), "second");
  EXPECT_EQ(switching->guestPrimaryRuleId(), "second");
  EXPECT_EQ(changes, 1);

  switching->setGuestPrimary("off");
  EXPECT_EQ(engine->guestPrimaryRuleId(), "off") << "the id is not checked";
  // With every rule disabled there is nothing to fall back to, and the resolved rule is empty.
  switching->setRuleEnabled("first", false);
  switching->setRuleEnabled("second", false);
  EXPECT_FALSE(switching->guestPrimaryRuleId()) << "no enabled rule";
}

TEST_F(SwitchingModelRulesTest, TriggerCaptureOnlyWhileTheEngineRuns) {
  started();
  // Stopped and degraded both refuse a capture without asking the engine, so the log stays empty.
  for (const EngineState state : {EngineState::stopped(), EngineState::degraded(DegradedReason::permissionMissing)}) {
    engine->setState(state);
    EXPECT_FALSE(switching->captureTrigger([](ModifierKey) {}));
  }
  EXPECT_TRUE(calls.empty());

  engine->setState(EngineState::running());
  std::optional<ModifierKey> captured;
  EXPECT_TRUE(switching->captureTrigger([&](ModifierKey key) { captured = key; }));
  // Plays the engine reporting a key by calling the handler it holds, which passes the key to the
  // test's handler.
  engine->capture(ModifierKey::rightOption);
  EXPECT_EQ(captured, ModifierKey::rightOption);
  switching->cancelCapture();
  EXPECT_EQ(calls, (Calls{"engine.beginCapture", "engine.cancelCapture"}));
}

}  // namespace
}  // namespace pommelbox::models_test::switching_model_rules_tests
