/*
 * Tests how the preview data builds models for the render tool: which rules, sources and statuses
 * each set of arguments gives, that every build gets its own machine and temporary folder, and
 * that a preview's changes reach neither the next preview nor the user's files. PreviewDataTest
 * runs over the render fixture's context. PreviewOnDiskTest runs over the user's defaults on disk,
 * which a test seeds by writing preference files and calling reseed() before it builds. The models
 * own their machine, so a test drops or replaces one Models value before building the next. Log
 * capture checks that only real errors are logged while a build runs.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/InputSources/InputSourceRegistry.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/Diagnostics/ConflictAnalyzer.h"
#include "PommelboxCore/Engine/DiagnosticsRecorder.h"
#include "PommelboxCore/IMEBridge/PommelIMEBridge.h"
#include "PommelboxCore/System/SystemShortcutConflict.h"
#include "PommelboxUI/Diagnostics/DiagnosticsModel.h"
#include "PommelboxUI/FunctionKeys/FunctionKeyMode.h"
#include "PommelboxUI/FunctionKeys/FunctionKeysFeature.h"
#include "PommelboxUI/FunctionKeys/FunctionKeysSetting.h"
#include "PommelboxUI/InputMethod/InputMethodController.h"
#include "PommelboxUI/InputMethod/InputMethodFeature.h"
#include "PommelboxUI/InputMethod/InputMethodSettings.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/L10n/LocalizationFiles.h"
#include "PommelboxUI/Notes/MemosViewModel.h"
#include "PommelboxUI/Notes/NotesFeature.h"
#include "PommelboxUI/Onboarding/Onboarding.h"
#include "PommelboxUI/Pro/ProController.h"
#include "PommelboxUI/Pro/ProFeature.h"
#include "PommelboxUI/RenderUI/RenderFixture.h"
#include "PommelboxUI/Settings/AppPreferences.h"
#include "PommelboxUI/Settings/ShellPreferences.h"
#include "PommelboxUI/StatusMenu/MenuAction.h"
#include "PommelboxUI/StatusMenu/MenuState.h"
#include "PommelboxUI/StatusMenu/StatusMenuModel.h"
#include "PommelboxUI/Switching/SwitchingModel.h"
#include "Support/AppFeatures.h"
#include "Support/CapturedLog.h"

namespace pommelbox {
namespace {

namespace fs = std::filesystem;
using render_test::RenderFixture;

class PreviewDataTest : public RenderFixture {};

// Keeps the sources' order, so a comparison checks order as well as membership.
std::vector<std::string> ids(const std::vector<InputSourceInfo>& sources) {
  std::vector<std::string> out;
  for (const auto& s : sources) out.push_back(s.id);
  return out;
}

// Names a rule by its tap key's raw name, or as "shortcut " plus the shortcut's key code. A
// shortcut rule on key code 49 gives "shortcut 49".
std::vector<std::string> triggers(const std::vector<Rule>& rules) {
  std::vector<std::string> out;
  for (const Rule& r : rules)
    out.push_back(r.trigger.tapKey() ? std::string(toRaw(*r.trigger.tapKey()))
                                     : "shortcut " + std::to_string(r.trigger.shortcutKey()->keyCode));
  return out;
}

// Puts a space after every word, so {a, b} gives "a b ". This turns a list into one string a read
// lambda can compare.
std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& word : words) out += word + " ";
  return out;
}

TEST_F(PreviewDataTest, EachArgumentSetGivesItsRulesSourcesAndStatusAndKeepsTheEngineAsGiven) {
  const std::vector<std::string> five = {PreviewData::abc.id, PreviewData::korean.id, PreviewData::koreanContainer.id,
                                         PreviewData::hiragana.id, PreviewData::dvorak.id};
  std::vector<std::string> six = five;
  six.push_back(PreviewData::pinyin.id);
  // The four tap rules, in the order the models list them.
  const std::vector<std::string> taps = {"rightCommand", "rightOption", "leftControl", "leftOption"};
  // When a shortcut rule is present it comes first, ahead of the taps.
  std::vector<std::string> withShortcut = {"shortcut 49"};
  withShortcut.insert(withShortcut.end(), taps.begin(), taps.end());
  // Only the case whose machine lacks permission expects this degraded engine. Every other case
  // expects running.
  const EngineState noPermission = EngineState::degraded(DegradedReason::permissionMissing);
  struct Case {
    bool withRules;
    bool withShortcutRule;
    PreviewData::Machine machine;
    EngineState state;
    ShortcutStatus shortcut;
    std::vector<std::string> rules;
    std::vector<std::string> sources;
    StatusLine status;
  };
  const Case cases[] = {
      // Tap rules switch on press: the shortcut tap watches for the press.
      {true, false, {}, EngineState::running(), ShortcutStatus::running, taps, five, StatusLine::ok},
      {false, false, {}, EngineState::running(), ShortcutStatus::notNeeded, {}, six, StatusLine::ok},
      {true,
       true,
       {.shortcutTapUnavailable = true},
       EngineState::running(),
       ShortcutStatus::unavailable,
       withShortcut,
       five,
       StatusLine::accessibilityMissing},
      {true, true, {}, EngineState::running(), ShortcutStatus::running, withShortcut, five, StatusLine::ok},
      {false,
       false,
       {.permissionMissing = true},
       noPermission,
       ShortcutStatus::notNeeded,
       {},
       six,
       StatusLine::permissionMissing},
  };
  // Without rules the sixth source, pinyin, also shows and the shortcut tap is not needed. A
  // shortcut rule on a machine whose tap is unavailable leaves the engine running but turns the
  // status line to accessibilityMissing.
  for (const Case& c : cases) {
    PreviewData::ModelArguments a;
    a.withRules = c.withRules;
    a.withShortcutRule = c.withShortcutRule;
    a.machine = c.machine;
    // Forced in every case, so the check below shows the launch status is taken from the machine
    // whatever the other arguments are.
    a.machine.login = LoginItemStatus::requiresApproval;
    const auto models = PreviewData::makeModels(context(), a);
    SCOPED_TRACE(c.rules.size());
    EXPECT_EQ(triggers(models.switching->rules()), c.rules);
    EXPECT_EQ(ids(models.switching->sources()), c.sources);
    EXPECT_EQ(models.switching->statusLine(), c.status);
    EXPECT_EQ(models.switching->engineState(), c.state);
    EXPECT_EQ(models.switching->shortcutStatus(), c.shortcut);
    EXPECT_EQ(models.shell->launchStatus(), LoginItemStatus::requiresApproval);
    // Korean is the current source in every case, and the onboarding is never marked completed.
    EXPECT_EQ(models.switching->currentSourceID(), PreviewData::korean.id);
    EXPECT_FALSE(models.shell->onboardingCompleted());
  }
}

// Every preview is built over a machine of its own: whatever one preview
// is made to change, the next one over the same machine state starts as
// its picture asks.
TEST_F(PreviewDataTest, NothingOnePreviewChangesReachesTheNext) {
  using Read = std::function<std::string(const PreviewData::Models&)>;
  using Change = std::function<void(const PreviewData::Models&)>;
  // Turns the launch status into text through its integer value, so the shared Read signature can
  // compare it.
  const auto status = [](const PreviewData::Models& m) {
    return std::to_string(static_cast<int>(m.shell->launchStatus()));
  };
  // Shared by the three menu cases below. Each of them captures it and reads its field through
  // menuState().pro or option().
  const auto menu = [](const PreviewData::Models& m) { return m.statusMenu->menuState(); };
  struct Case {
    const char* what;
    PreviewData::Machine machine;
    Change change;
    Read read;
  };
  const Case cases[] = {
      {"launch at login turned on",
       {.login = LoginItemStatus::requiresApproval},
       [](const auto& m) { m.shell->setLaunchAtLogin(true); },
       status},
      {"launch at login turned off",
       {.login = LoginItemStatus::enabled},
       [](const auto& m) { m.shell->setLaunchAtLogin(false); },
       status},
      {"switching turned off",
       {},
       [](const auto& m) { m.switching->setEngineEnabled(false); },
       [](const auto& m) { return std::to_string(m.switching->engineEnabled()); }},
      {"the onboarding completed",
       {},
       [](const auto& m) { m.shell->markOnboardingCompleted(); },
       [](const auto& m) { return std::to_string(m.shell->onboardingCompleted()); }},
      {"a rule added",
       {.shortcutTapUnavailable = true},
       [](const auto& m) {
         (void)m.switching->addRule(ModifierKey::rightControl, PreviewData::dvorak, PreviewData::korean);
       },
       [](const auto& m) { return joined(triggers(m.switching->rules())); }},
      {"a source disabled",
       {.permissionMissing = true},
       [](const auto& m) {
         // Disables hiragana in the preview's own registry, found by id among all sources. The
         // switching model is then told its sources changed, so it reads the list again.
         platform::InputSourceRegistry& registry = *m.platform->inputSources();
         const auto found = registry.list({std::nullopt, PreviewData::hiragana.id}, true);
         // Here ASSERT only returns from this lambda, but the failure is still recorded on the
         // test.
         ASSERT_TRUE(found && !found->empty());
         ASSERT_EQ(registry.disable(found->front()), 0);
         m.switching->sourcesChanged();
       },
       [](const auto& m) { return joined(ids(m.switching->sources())); }},
      {"the focus level set",
       {.keyboardToolsRunning = true},
       [](const auto& m) { m.statusMenu->perform({MenuAction::SetFocusDim{0.3}}); },
       [menu](const auto& m) { return std::to_string(menu(m).pro->focusDim); }},
      {"focus dimming turned on",
       {},
       [](const auto& m) { m.statusMenu->perform({MenuAction::ToggleFocus{}}); },
       [menu](const auto& m) { return std::to_string(menu(m).pro->focusEnabled); }},
      {"the cat turned on",
       {},
       [](const auto& m) { m.statusMenu->perform({MenuAction::ToggleOption{"cat"}}); },
       [menu](const auto& m) { return std::to_string(menu(m).option("cat").value_or(false)); }},
  };
  // Declared outside the loop, so each new build replaces the previous models and releases them
  // and their machine.
  PreviewData::Models models;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PreviewData::ModelArguments arguments;
    arguments.machine = c.machine;
    // Each build replaces the one before: its models go before its machine.
    models = PreviewData::makeModels(context(), arguments);
    // What a fresh build shows first. The change must alter it, and a second build over the same
    // arguments must show it again.
    const std::string asked = c.read(models);
    c.change(models);
    // Runs whatever the change posted to the main loop, so the read below sees it.
    models.platform->mainRunLoop().runPending();
    ASSERT_NE(c.read(models), asked) << "the change shows in its own preview";
    models = PreviewData::makeModels(context(), arguments);
    EXPECT_EQ(c.read(models), asked);
  }

  // A login item the system cannot find shows as unavailable.
  PreviewData::ModelArguments unavailable;
  // Checked after the loop, over one more fresh build, since none of the cases start from this
  // status.
  unavailable.machine.login = LoginItemStatus::unavailable;
  models = PreviewData::makeModels(context(), unavailable);
  EXPECT_EQ(models.shell->launchStatus(), LoginItemStatus::unavailable);
}

// The models of a preview own its machine: they outlive whatever made
// them, and everything built over the machine goes before it.
TEST_F(PreviewDataTest, TheModelsKeepTheirMachine) {
  PreviewData::Models models;
  {
    // The machines exist only inside this block. The models built over them are read after it
    // ends.
    const auto machines = std::make_shared<PreviewData::Machines>(PreviewData::Machines::Options{.folder = support()});
    PreviewData::ModelArguments arguments;
    arguments.withShortcutRule = true;
    arguments.machine.shortcutTapUnavailable = true;
    models = PreviewData::makeModels(
        {.machines = machines, .temporaryFolder = tmp_.path(), .environment = DiagnosticsEnvironment::live()},
        arguments);
  }
  EXPECT_EQ(models.switching->shortcutStatus(), ShortcutStatus::unavailable);
  // The copy shares ownership. Clearing the original still leaves the copy's rules readable: 5 =
  // the shortcut rule plus the four taps.
  const PreviewData::Models copy = models;
  models = {};
  EXPECT_EQ(copy.switching->rules().size(), 5u);
}

// The shortcut tap a preview shows unavailable is refused by its machine on
// purpose: nothing of it reaches the log, and the log is the program's
// again once the preview is built.
TEST_F(PreviewDataTest, WhatTheMachineRefusesForAPreviewIsNotLogged) {
  // Captures the ActiveTap category while the build runs, with the tap refused.
  testing_support::CapturedLog log("ActiveTap");
  PreviewData::ModelArguments a;
  a.withShortcutRule = true;
  a.machine.shortcutTapUnavailable = true;
  const auto models = PreviewData::makeModels(context(), a);
  ASSERT_EQ(models.switching->shortcutStatus(), ShortcutStatus::unavailable);
  EXPECT_TRUE(log.records().empty()) << log.text();
  // A record logged after the build is captured, so the capture works and logging is back in
  // effect.
  platform::Logger{"net.pommelfield.pommelbox", "ActiveTap"}.error("after the preview");
  EXPECT_EQ(log.count("after the preview"), 1u);
}

// What a preview's machine refuses on purpose stays out of the log, and
// nothing else does: text tables that cannot be read say so while a preview
// is built, as they do when the app starts.
TEST_F(PreviewDataTest, ARealErrorIsLoggedWhileAPreviewIsBuiltAndTheRefusalsAreNot) {
  // One folder holds a strings file with an unterminated quote, and the other is left empty. Each
  // gives its own error text.
  testing_support::TempDir damaged;
  ASSERT_TRUE(fs::create_directories(damaged.file("en.lproj")));
  std::ofstream(damaged.file("en.lproj/Localizable.strings")) << "\"unterminated = \"x\";\n";
  const testing_support::TempDir empty;
  const struct {
    std::string folder;
    std::string line;
  } cases[] = {
      {empty.path(), "no en text table: no en.lproj/Localizable.strings in " + empty.path()},
      {damaged.path(), "no en text table: " + damaged.file("en.lproj/Localizable.strings") + ": "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    // Both tables are replaced for English only, by files read from the case's folder.
    const L10n::Override tables(L10nLanguage::en,
                                std::make_shared<LocalizationFiles>(std::vector<std::string>{c.folder}));
    // The capture is made with an empty category and must come out as exactly one line, the L10n
    // error. The tap refusal adds nothing.
    const testing_support::CapturedLog log("");
    PreviewData::ModelArguments a;
    a.withShortcutRule = true;
    a.machine.shortcutTapUnavailable = true;
    const auto models = PreviewData::makeModels(context(), a);
    ASSERT_EQ(models.switching->shortcutStatus(), ShortcutStatus::unavailable);
    std::vector<std::string> lines;
    for (const platform::LogRecord& record : log.records())
      lines.push_back((record.level == platform::LogLevel::error ? "error " : "other ") + record.category + " " +
                      record.message.substr(0, c.line.size()));
    EXPECT_EQ(lines, std::vector<std::string>{"error L10n " + c.line});
  }
}

TEST_F(PreviewDataTest, EveryBuildHasItsOwnFolderAndAShortcutRuleMakesSchemaTwo) {
  // Every build records its temporary folder here, including a build that writes nothing.
  const auto made = std::make_shared<std::vector<std::string>>();
  PreviewData::ModelArguments a;
  a.withShortcutRule = true;
  const auto first = PreviewData::makeModels(context(made), a);
  a.withRules = false;
  a.withShortcutRule = false;
  const auto second = PreviewData::makeModels(context(made), a);
  // Two builds give two different folders, both directly under the fixture's temporary path.
  ASSERT_EQ(made->size(), 2u);
  EXPECT_NE((*made)[0], (*made)[1]);
  EXPECT_EQ(fs::path((*made)[0]).parent_path(), fs::path(tmp_.path()));
  // rfind at position 0 checks that the name starts with the prefix.
  EXPECT_EQ(fs::path((*made)[0]).filename().string().rfind("pommelbox-preview-", 0), 0u);
  std::ifstream file((*made)[0] + "/config.json");
  const std::string json((std::istreambuf_iterator<char>(file)), {});
  EXPECT_TRUE(std::regex_search(json, std::regex("\"schemaVersion\" *: *2"))) << json;
  // The second build has no rules, so its folder is never created.
  EXPECT_FALSE(fs::exists((*made)[1])) << "no rule, no file";
  EXPECT_TRUE(second.switching->rules().empty());
}

TEST_F(PreviewDataTest, AnUnwritableTemporaryFolderGivesAModelWithoutRules) {
  // A plain file sits where the temporary folder is expected, so the build cannot make its folder
  // there. It still gives models, with no rules and status ok.
  std::ofstream(tmp_.file("file")) << "x";
  PreviewData::Context c = context();
  c.temporaryFolder = tmp_.file("file");
  const auto models = PreviewData::makeModels(c, {});
  EXPECT_TRUE(models.switching->rules().empty());
  EXPECT_EQ(models.switching->statusLine(), StatusLine::ok);
}

TEST_F(PreviewDataTest, TheDiagnosticsPreviewShowsAReceivedProbeOneWarningAndTwoTools) {
  const auto withEvents = PreviewData::diagnostics(context(), true);
  // Seven recorded entries, one warning and two detected apps make up the diagnostics picture.
  // Building with false leaves all three empty.
  EXPECT_EQ(withEvents.diagnostics->recorder()->entries().size(), 7u);
  EXPECT_EQ(withEvents.diagnostics->probeResult(), ProbeResult::received);
  ASSERT_EQ(withEvents.diagnostics->diagnosticWarnings().size(), 1u);
  EXPECT_EQ(withEvents.diagnostics->detectedApps().size(), 2u);

  const auto empty = PreviewData::diagnostics(context(), false);
  EXPECT_TRUE(empty.diagnostics->recorder()->entries().empty());
  EXPECT_TRUE(empty.diagnostics->diagnosticWarnings().empty());
  EXPECT_TRUE(empty.diagnostics->detectedApps().empty());
  // Without events the diagnostics preview still carries four rules.
  EXPECT_EQ(empty.switching->rules().size(), 4u);
}

TEST_F(PreviewDataTest, TheOnboardingStartsAtItsStepWithTheProposedSourcesAndNoRule) {
  const PreviewData::Models keyModels = PreviewData::onboarding(context(), OnboardingStep::key);
  const auto& key = keyModels.onboarding;
  // The key step proposes rightCommand between korean and abc over four steps.
  EXPECT_EQ(key->trigger(), ModifierKey::rightCommand);
  EXPECT_EQ(key->sourceAID(), PreviewData::korean.id);
  EXPECT_EQ(key->sourceBID(), PreviewData::abc.id);
  EXPECT_EQ(key->steps().size(), 4u);
  // The permission step is step 3 on a machine without permission, and no rule exists yet.
  const PreviewData::Models permissionModels =
      PreviewData::onboarding(context(), OnboardingStep::permission, {.permissionMissing = true});
  const auto& permission = permissionModels.onboarding;
  EXPECT_EQ(permission->stepNumber(), 3);
  EXPECT_FALSE(permission->permissionGranted());
  EXPECT_TRUE(permission->switching()->rules().empty());
  // Each onboarding build has a switching model of its own.
  EXPECT_NE(key->switching(), permission->switching());
}

// Over the user's own defaults on disk, as the render tool runs.
class PreviewOnDiskTest : public RenderFixture {
 protected:
  PreviewOnDiskTest() : RenderFixture(true) {}

  // The user's settings as their file holds them.
  static std::shared_ptr<platform::DefaultsDomain> usersSettings() {
    // Opens the standard domain's file as a foreign domain, so a check reads the file itself
    // rather than the preview's settings.
    return platform::DefaultsDomain::foreign(platform::DefaultsDomain::defaultStandardName,
                                             platform::paths::preferences());
  }
};

TEST_F(PreviewOnDiskTest, TheProFeatureShowsTheStoredLevelAndNothingReachesTheStoredSettings) {
  // 0.95 goes into the user's file before reseed(), yet the pro preview shows 0.8. Moving it to
  // 0.3 changes the preview, and the file still holds 0.95.
  ASSERT_TRUE(
      platform::DefaultsDomain::suite(platform::DefaultsDomain::defaultStandardName, platform::paths::preferences())
          ->set("proFocusDim", platform::PlistValue(0.95)));
  reseed();
  const auto models = PreviewData::proModels(context());
  EXPECT_DOUBLE_EQ(models.statusMenu->menuState().pro->focusDim, 0.8);
  models.statusMenu->perform({MenuAction::SetFocusDim{0.3}});
  EXPECT_DOUBLE_EQ(models.statusMenu->menuState().pro->focusDim, 0.3);
  EXPECT_EQ(usersSettings()->number("proFocusDim"), 0.95);
}

// What every picture fixes stays as the pictures show it, whatever the
// user's files say: switching off, no label, the onboarding done, a guest
// rule, the input method's choice and state, the function keys standard and
// Shift+Space the system's shortcut for the next source change none of it.
TEST_F(PreviewOnDiskTest, TheSettingsEveryPictureFixesStayAsTheyAreWhateverTheUserChose) {
  // The guest rule is the preview's first.
  const auto guestRule = [](const SwitchingModel& switching) {
    // Gives the position of the rule whose id is the guest primary id, or rules.size() when none
    // matches.
    const auto& rules = switching.rules();
    const auto id = switching.guestPrimaryRuleId();
    return std::find_if(rules.begin(), rules.end(), [&id](const Rule& r) { return r.id == id; }) - rules.begin();
  };
  // Captured from a build made before the user's settings are written, for comparison after them.
  MenuState menuBefore;
  StatusItemAppearance barBefore;
  std::ptrdiff_t guestBefore = 0;
  {
    // Gone before the machines it was built over are made again.
    const PreviewData::Models before = PreviewData::makeModels(context(), {});
    menuBefore = before.statusMenu->menuState();
    barBefore = before.statusMenu->statusItemAppearance();
    guestBefore = guestRule(*before.switching);
  }

  using platform::DefaultsDomain;
  using platform::PlistValue;
  // Writes a value that differs from the preview's fixed choice for every fixed setting: engine
  // off, no label, onboarding done, a guest rule id and the input method's toggle.
  const auto user = DefaultsDomain::suite(DefaultsDomain::defaultStandardName, platform::paths::preferences());
  for (const auto& [key, value] :
       std::vector<std::pair<std::string, PlistValue>>{{AppPreferences::engineEnabledKey, PlistValue(false)},
                                                       {AppPreferences::showCurrentSourceLabelKey, PlistValue(false)},
                                                       {AppPreferences::onboardingCompletedKey, PlistValue(true)},
                                                       {AppPreferences::guestPrimaryRuleIdKey, PlistValue("a-rule")},
                                                       {InputMethodSettings::selectOnToggleKey, PlistValue(false)}})
    ASSERT_TRUE(user->set(key, value)) << key;
  // The function-key mode goes in the global domain and auto-convert in the input method's own
  // domain, both through the user's preference files.
  ASSERT_TRUE(DefaultsDomain::suite(DefaultsDomain::globalDomainName, platform::paths::preferences())
                  ->set(LiveFunctionKeyMode::preference, PlistValue(true)));
  ASSERT_TRUE(DefaultsDomain::suite(std::string(PommelIMEBridge::bundleID), platform::paths::preferences())
                  ->set(std::string(PommelIMEBridge::autoConvertKey), PlistValue(false)));
  const ShortcutKey shiftSpace{49, ModifierSet{ModifierKey::leftShift}};
  // Marks shiftSpace as taken by the system in the user's symbolic hot keys, with the parameter
  // values used as they stand. The assertion below then shows the live check reads this file.
  ASSERT_TRUE(
      DefaultsDomain::suite(SystemShortcutConflict::domainName, platform::paths::preferences())
          ->set("AppleSymbolicHotKeys",
                PlistValue(PlistValue::Dictionary{
                    {"61", PlistValue::Dictionary{
                               {"enabled", PlistValue(std::int64_t{1})},
                               {"value", PlistValue::Dictionary{
                                             {"parameters", PlistValue::Array{PlistValue(std::int64_t{32}),
                                                                              PlistValue(std::int64_t{49}),
                                                                              PlistValue(std::int64_t{0x20000})}},
                                             {"type", PlistValue("standard")}}}}}})));
  ASSERT_TRUE(SystemShortcutConflict::conflictsWithSystem(shiftSpace)) << "the user's system takes Shift+Space";
  // Runs after all the writes, so the next build starts from them.
  reseed();

  const PreviewData::Models after = PreviewData::makeModels(context(), {});
  // The menu and the status item must match the build made before the writes field for field.
  EXPECT_EQ(after.statusMenu->menuState(), menuBefore);
  EXPECT_EQ(after.statusMenu->statusItemAppearance(), barBefore);
  EXPECT_TRUE(after.switching->engineEnabled());
  EXPECT_EQ(after.switching->statusLine(), StatusLine::ok);
  EXPECT_TRUE(after.shell->showSourceLabel());
  EXPECT_FALSE(after.shell->onboardingCompleted());
  EXPECT_EQ(guestRule(*after.switching), guestBefore);
  // Neither shiftSpace nor control+49 shows as a conflict, though the user's file takes
  // shiftSpace.
  for (const ShortcutKey& key : {shiftSpace, ShortcutKey{49, ModifierSet{ModifierKey::leftControl}}})
    EXPECT_FALSE(after.switching->systemShortcutConflict(key)) << key.storageString();
  // Modules are told apart by dynamic cast, and a module of any other type is passed over.
  for (const auto& module : after.modules) {
    if (const auto ime = std::dynamic_pointer_cast<InputMethodFeature>(module)) {
      EXPECT_TRUE(ime->controller()->selectOnToggle());
    }
    if (const auto keys = std::dynamic_pointer_cast<FunctionKeysFeature>(module)) {
      EXPECT_FALSE(keys->setting()->available()) << "a mode that cannot be read";
    }
    // The tools ask the preview's machine, not the user's file, whether
    // the system uses a key.
    if (const auto pro = std::dynamic_pointer_cast<ProFeature>(module)) {
      // Saving shiftSpace for center succeeds, so the tools do not refuse it as a system shortcut.
      EXPECT_EQ(pro->controller()->setWindowShortcut(shiftSpace, WindowAction::center), ShortcutResult::saved);
    }
  }
  // The preview's own suite for the input method holds no keys, though the user's file has one.
  EXPECT_TRUE(after.platform->defaultsSuite(std::string(PommelIMEBridge::bundleID))->keys().empty())
      << "none of the input method's own settings";
  // The user's file still holds false for the engine, as written above.
  EXPECT_EQ(usersSettings()->boolOnly(AppPreferences::engineEnabledKey), false) << "the user's file as it was";
}

// Every module of the app's list is made for the preview: what the menu
// changes shows in the preview and reaches neither the settings nor the
// home folder.
TEST_F(PreviewOnDiskTest, TheMenuChangesThePreviewAndWritesNothingOfTheUsers) {
  struct Case {
    const char* name;
    MenuAction action;
    std::function<double(const MenuState&)> read;
  };
  // Each read gives a double, so the cat option's bool and the focus fields compare the same way.
  const std::vector<Case> cases = {
      {"cat", {MenuAction::ToggleOption{"cat"}}, [](const MenuState& m) { return m.option("cat").value_or(false); }},
      {"focus dimming", {MenuAction::ToggleFocus{}}, [](const MenuState& m) { return m.pro->focusEnabled; }},
      {"focus level", {MenuAction::SetFocusDim{0.3}}, [](const MenuState& m) { return m.pro->focusDim; }},
  };
  // One build serves all three cases. Each reads before and after its own action and runs the main
  // loop in between.
  const auto models = PreviewData::makeModels(context(), {});
  for (const Case& c : cases) {
    const double before = c.read(models.statusMenu->menuState());
    models.statusMenu->perform(c.action);
    models.platform->mainRunLoop().runPending();
    EXPECT_NE(c.read(models.statusMenu->menuState()), before) << c.name;
  }
  // The user's standard domain stays empty and nothing is created in the temporary home.
  EXPECT_TRUE(usersSettings()->dictionaryRepresentation().empty());
  EXPECT_TRUE(fs::is_empty(home_.path())) << fs::directory_iterator(home_.path())->path();
}

// The previews' modules are the app's, each made by its own create() in the
// launch's order: what one of them saves goes to the stores' folder of the
// machine it was made over, in the machines' folder, never to the user's
// home folder.
TEST_F(PreviewOnDiskTest, EveryModuleIsMadeAsAtTheLaunchAndSavesInItsMachinesFolder) {
  const auto models = PreviewData::makeModels(context(), {});
  // The modules are compared by name against the app's list, order included.
  EXPECT_EQ(testing_support::namesOf(models.modules), testing_support::appModules);

  std::shared_ptr<NotesFeature> notes;
  for (const auto& module : models.modules)
    if (auto found = std::dynamic_pointer_cast<NotesFeature>(module)) notes = found;
  ASSERT_TRUE(notes);
  notes->memos()->edit("a memo of the preview's");
  // Flushing makes the memo's file exist for the check below.
  notes->flush();
  const std::string stores = models.platform->applicationSupportFolder();
  // The stores folder must begin with the fixture's support folder plus a slash, and the memo file
  // must sit in its Pommelbox folder while the home stays empty.
  EXPECT_EQ(stores.rfind(support() + "/", 0), 0u) << stores;
  EXPECT_TRUE(fs::exists(stores + "/Pommelbox/memos.json"));
  EXPECT_TRUE(fs::is_empty(home_.path())) << fs::directory_iterator(home_.path())->path();
}

}  // namespace
}  // namespace pommelbox
