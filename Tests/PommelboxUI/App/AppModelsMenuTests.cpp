#include <gtest/gtest.h>

#include <set>
#include <variant>

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Files.h"
#include "PommelboxCore/Typo/IMEWordResolver.h"
#include "PommelboxUI/App/AppModelsFixture.h"
#include "PommelboxUI/Audio/AudioDeviceService.h"
#include "PommelboxUI/Audio/AudioFeature.h"
#include "PommelboxUI/Cat/CatControlling.h"
#include "PommelboxUI/Cat/CatCoordinator.h"
#include "PommelboxUI/Cat/CatFeature.h"
#include "PommelboxUI/Cat/CatSettings.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Pro/ProControllerFixture.h"
#include "PommelboxUI/StatusMenu/MenuBuilder.h"
#include "PommelboxUI/StatusMenu/SourceLabel.h"
#include "PommelboxUI/StatusMenu/StatusItemPresenter.h"

namespace pommelbox::models_test::app_models_menu_tests {
namespace {

using MK = ModifierKey;
// NOLINTNEXTLINE(misc-unused-using-decls): the symbol literals below use it, unseen by clang-tidy 14
using platform::views::operator""_symbol;

const Trigger kRightCommand = Trigger::modifierTap(MK::rightCommand);
const EngineState kPermission = EngineState::degraded(DegradedReason::permissionMissing);
const EngineState kTap = EngineState::degraded(DegradedReason::tapDisabled);

class RecordingAudio final : public AudioDeviceService {
 public:
  AudioState state() const override {
    ++reads;
    return current;
  }
  bool setDefaultOutput(const std::string& uid) override {
    outputs.push_back(uid);
    return false;
  }
  bool setDefaultInput(const std::string& uid) override {
    inputs.push_back(uid);
    return true;
  }
  AudioState current{{{"spk", "Speakers", true, false}, {"mic", "Microphone", false, true}}, "spk", "mic"};
  mutable int reads = 0;
  std::vector<std::string> outputs, inputs;
};

class AppModelsMenuTest : public AppModelsTest {
 protected:
  AppModelsMenuTest() {
    catSettings = std::make_shared<CatSettings>(defaults);
    audio = std::make_shared<RecordingAudio>();
    // Tool features whose services record what the menu makes them do.
    auto services = ProController::nullServices(defaults, toolLoop);
    services.keepAwake = keepAwake;
    services.windows = mover;
    services.focus = overlay;
    services.now = [this] { return date; };
    pro = ProController::create(std::move(services));
  }
  // With the cat's row after the tool features' and the audio rows after
  // the function keys', as the app orders them.
  void startedWithFeatures() {
    started([this] {
      std::vector<MenuPart> parts = menuParts();
      parts.insert(
          parts.begin() + 2,
          CatFeature::menuPart(std::make_shared<CatCoordinator>(CatCoordinator::Dependencies{
              .cat = std::make_shared<NoCat>(), .settings = catSettings, .pro = pro, .mainQueue = &catQueue})));
      parts.insert(parts.end() - 1, AudioFeature::menuPart(audio));
      return parts;
    });
  }
  void play(bool enabled, EngineState state, ShortcutStatus shortcut) {
    if (switching->engineEnabled() != enabled) switching->setEngineEnabled(enabled);
    engine->emit({EngineEvent::StateChanged{state}});
    engine->emit({EngineEvent::ShortcutStatusChanged{shortcut}});
  }

  std::shared_ptr<CatSettings> catSettings;
  platform::DispatchQueue catQueue{"cat", toolLoop};
  std::shared_ptr<RecordingAudio> audio;
  pro_testing::Timeline tools;
  std::shared_ptr<pro_testing::RecordingKeepAwake> keepAwake = std::make_shared<pro_testing::RecordingKeepAwake>(tools);
  std::shared_ptr<pro_testing::RecordingWindowMover> mover = std::make_shared<pro_testing::RecordingWindowMover>();
  std::shared_ptr<pro_testing::RecordingFocusOverlay> overlay =
      std::make_shared<pro_testing::RecordingFocusOverlay>(tools);
};

TEST_F(AppModelsMenuTest, StatusLinePrecedence) {
  const struct {
    bool storeProblem;
    bool enabled;
    EngineState state;
    ShortcutStatus shortcut;
    StatusLine expected;
  } cases[] = {
      {true, false, EngineState::stopped(), ShortcutStatus::notNeeded, StatusLine::configProblem},
      {true, true, EngineState::running(), ShortcutStatus::notNeeded, StatusLine::configProblem},
      {false, false, kPermission, ShortcutStatus::unavailable, StatusLine::paused},
      {false, true, EngineState::stopped(), ShortcutStatus::notNeeded, StatusLine::starting},
      {false, true, kPermission, ShortcutStatus::notNeeded, StatusLine::permissionMissing},
      {false, true, kTap, ShortcutStatus::running, StatusLine::tapDisabled},
      {false, true, EngineState::running(), ShortcutStatus::unavailable, StatusLine::accessibilityMissing},
      {false, true, EngineState::running(), ShortcutStatus::notNeeded, StatusLine::ok},
      {false, true, EngineState::running(), ShortcutStatus::running, StatusLine::ok},
  };
  for (const auto& c : cases) {
    configPath = dir.file(c.storeProblem ? "problem/config.json" : "config.json");
    if (c.storeProblem) {
      ASSERT_TRUE(platform::files::createDirectories(dir.file("problem")));
      ASSERT_TRUE(platform::files::writeAtomically(configPath, "not json", 0600));
    }
    store = std::make_shared<RuleStore>(configPath);
    started();
    play(c.enabled, c.state, c.shortcut);
    EXPECT_EQ(switching->statusLine(), c.expected) << static_cast<int>(c.expected);
    EXPECT_EQ(statusMenu->menuState().status, c.expected);
  }
}

TEST_F(AppModelsMenuTest, TheButtonPerStatusLine) {
  writeRules({rule("r1", kRightCommand, kABC, kKorean)});
  started();
  const StatusBadge pair{"A", "한", true};
  const struct {
    bool enabled;
    EngineState state;
    ShortcutStatus shortcut;
    StatusItemAppearance expected;
  } cases[] = {
      {true, EngineState::running(), ShortcutStatus::notNeeded, {"keyboard"_symbol, pair, {}, "ABC"}},
      {false, EngineState::stopped(), ShortcutStatus::notNeeded, {"pause.circle"_symbol, std::nullopt, {}, "ABC"}},
      {true,
       EngineState::stopped(),
       ShortcutStatus::notNeeded,
       {"keyboard"_symbol, std::nullopt, {}, MenuBuilder::statusTitle(StatusLine::starting)}},
      {true,
       kPermission,
       ShortcutStatus::notNeeded,
       {"exclamationmark.triangle"_symbol, std::nullopt, {}, MenuBuilder::statusTitle(StatusLine::permissionMissing)}},
      {true,
       kTap,
       ShortcutStatus::notNeeded,
       {"exclamationmark.triangle"_symbol, std::nullopt, {}, MenuBuilder::statusTitle(StatusLine::tapDisabled)}},
      {true,
       EngineState::running(),
       ShortcutStatus::unavailable,
       {"exclamationmark.triangle"_symbol,
        std::nullopt,
        {},
        MenuBuilder::statusTitle(StatusLine::accessibilityMissing)}},
  };
  for (const auto& c : cases) {
    play(c.enabled, c.state, c.shortcut);
    EXPECT_EQ(statusMenu->statusItemAppearance(), c.expected)
        << c.expected.symbolName.name << " " << c.expected.tooltip;
  }

  // The label switch off, or no label: the bare symbol even with a pair.
  play(true, EngineState::running(), ShortcutStatus::notNeeded);
  shell->setShowSourceLabel(false);
  EXPECT_FALSE(statusMenu->statusItemAppearance().badge);
  EXPECT_EQ(StatusItemPresenter::appearance(StatusLine::ok, true, "", pair, {}, "x").badge, std::nullopt);
  // A source outside every rule: its own label alone.
  EXPECT_EQ(StatusItemPresenter::appearance(StatusLine::ok, true, "R", std::nullopt, {}, "x").badge,
            StatusBadge::single("R"));
}

TEST_F(AppModelsMenuTest, AProblemClearsTheIndicators) {
  const StatusIndicators running{StatusIndicators::KeepAwake{}, StatusIndicators::Focus{0.4, true}};
  for (const StatusLine line : {StatusLine::ok, StatusLine::paused, StatusLine::starting})
    EXPECT_EQ(StatusItemPresenter::appearance(line, true, "A", std::nullopt, running, "t").indicators, running);
  for (const StatusLine line : {StatusLine::permissionMissing, StatusLine::tapDisabled,
                                StatusLine::accessibilityMissing, StatusLine::configProblem}) {
    const auto appearance = StatusItemPresenter::appearance(line, true, "A", std::nullopt, running, "t");
    EXPECT_TRUE(appearance.indicators.isEmpty());
    EXPECT_EQ(appearance.tooltip, "t");
  }
}

TEST_F(AppModelsMenuTest, TheCurrentSourcePair) {
  writeRules({rule("off", kRightCommand, kABC, kRussian, false),
              rule("ko", Trigger::modifierTap(MK::leftOption), kABC, kKorean),
              rule("ru", Trigger::modifierTap(MK::rightOption), kKorean, kRussian)});
  started();
  const struct {
    std::optional<std::string> current;
    std::optional<StatusBadge> expected;
  } cases[] = {
      {kABC.id, StatusBadge{"A", "한", true}},       // the disabled rule is skipped, the earlier rule decides
      {kKorean.id, StatusBadge{"A", "한", false}},   // source B is current
      {kRussian.id, StatusBadge{"한", "Р", false}},  // only the last rule holds it
      {"com.apple.keylayout.Dvorak", std::nullopt},  // in no rule
      {std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    directory->current = c.current;
    switching->currentSourceChanged();
    EXPECT_EQ(switching->currentSourcePair(), c.expected) << c.current.value_or("(none)");
  }
}

TEST_F(AppModelsMenuTest, TheMenuStateSnapshot) {
  writeRules({rule("r1", kRightCommand, kABC, kKorean),
              rule("r2", Trigger::modifierTap(MK::leftOption), kABC, kRussian, false)});
  loginItem->current = LoginItemStatus::enabled;
  windowsKeys->enabled = true;
  functionKeys->isStandard = true;
  catSettings->setEnabled(true);
  startedWithFeatures();

  const MenuState state = statusMenu->menuState();
  EXPECT_TRUE(state.engineEnabled);
  EXPECT_EQ(state.status, StatusLine::ok);
  EXPECT_EQ(state.currentInputName, "ABC");
  EXPECT_EQ(state.ruleLines,
            (std::vector<std::string>{"Right Command  ABC \u21C4 2-Set Korean", "Left Option  ABC \u21C4 Russian"}));
  EXPECT_EQ(state.option("launchAtLogin"), true);
  EXPECT_EQ(state.option("windowsKeys"), true);
  EXPECT_EQ(state.option("functionKeys"), true);
  EXPECT_EQ(state.option("cat"), true);
  EXPECT_EQ(state.audio, audio->current);
  EXPECT_FALSE(state.ime) << "the input method has not told its state";
  ASSERT_TRUE(state.pro) << "always there";
  ProMenuState defaultTools;
  defaultTools.focusDim = 0.5;
  for (const WindowAction action : allWindowActions)
    defaultTools.windowShortcuts[action] = L10n::compactShortcutName(ProController::defaultWindowShortcut(action));
  EXPECT_EQ(*state.pro, defaultTools);

  const int reads = audio->reads;
  (void)statusMenu->menuState();
  EXPECT_EQ(audio->reads, reads + 1) << "asked at each opening";
  (void)statusMenu->statusItemAppearance();
  EXPECT_EQ(audio->reads, reads + 1) << "the menu-bar refresh leaves the audio service alone";

  loginItem->current = LoginItemStatus::requiresApproval;
  shell->setLaunchAtLogin(false);
  EXPECT_EQ(statusMenu->menuState().option("launchAtLogin"), false);
}

// The menu bar and the menu's tools section read the controller afresh.
TEST_F(AppModelsMenuTest, TheToolsShowInTheMenuBarAndTheMenu) {
  started();
  ASSERT_TRUE(pro->shortcutStore().set(ShortcutKey{4, {MK::leftCommand, MK::leftOption}}, "center"));
  pro->setKeepAwake(KeepAwakeMode::thirtyMinutes);
  date += 1;
  pro->setFocus(true);
  mover->result = WindowMoveResult::noWindow;
  pro->arrange(WindowAction::leftHalf);
  pro->setScrollDirection(ScrollDirection::natural, ScrollDevice::mouse);

  const ProMenuState shown = *statusMenu->menuState().pro;
  EXPECT_EQ(shown.keepAwakeMode, KeepAwakeMode::thirtyMinutes);
  EXPECT_EQ(shown.keepAwakeRemaining, "29:59");
  EXPECT_EQ(shown.windowNotice, L10n::t(L10n::Key::windowNoticeNoWindow));
  EXPECT_TRUE(shown.focusEnabled);
  EXPECT_EQ(shown.scrollMouse, ScrollDirection::natural);
  EXPECT_EQ(shown.windowShortcuts.size(), allWindowActions.size());
  EXPECT_EQ(shown.windowShortcuts.at(WindowAction::center),
            L10n::compactShortcutName({4, {MK::leftCommand, MK::leftOption}}));

  const StatusItemAppearance appearance = statusMenu->statusItemAppearance();
  EXPECT_EQ(appearance.indicators, pro->statusIndicators());
  EXPECT_TRUE(appearance.indicators.keepAwake && appearance.indicators.focus);
  EXPECT_EQ(appearance.tooltip, pro->statusIndicators().tooltip(switching->currentSourceName()));

  // The status menu relays the controller's announcements as its own.
  int changes = 0;
  const auto token = statusMenu->objectWillChange().subscribe([&] { ++changes; }, nullptr);
  pro->refreshStatus();
  EXPECT_EQ(changes, 1);
}

// An absent feature has no row of its own; the rows of the others stay.
TEST_F(AppModelsMenuTest, AbsentFeaturesShowNoRow) {
  started([this] {
    return std::vector<MenuPart>{EngineFeature::menuPart(switching), AppWindowsFeature::menuPart(shell, windowRows())};
  });
  const MenuState state = statusMenu->menuState();
  EXPECT_EQ(state.option("windowsKeys"), std::nullopt);
  EXPECT_EQ(state.option("functionKeys"), std::nullopt);
  EXPECT_EQ(state.option("cat"), std::nullopt);
  EXPECT_EQ(state.option("launchAtLogin"), false);
  EXPECT_FALSE(state.audio);
  EXPECT_FALSE(state.ime);
  for (const MenuAction& action :
       {MenuAction{MenuAction::ToggleOption{"windowsKeys"}}, MenuAction{MenuAction::ToggleOption{"functionKeys"}},
        MenuAction{MenuAction::ToggleOption{"cat"}}, MenuAction{MenuAction::SetAudioOutput{"spk"}},
        MenuAction{MenuAction::SetUpIME{}}, MenuAction{MenuAction::ToggleIMEAutoConvert{}}}) {
    statusMenu->perform(action);
  }
  EXPECT_EQ(statusMenu->menuState(), state);
  switching->frontmostAppChanged("com.apple.TextEdit");  // reaches the engine alone
}

TEST_F(AppModelsMenuTest, PerformEveryAction) {
  startedWithFeatures();
  using A = MenuAction;
  struct Case {
    MenuAction action;
    Calls calls;
    std::function<void()> check;
  };
  const Case cases[] = {
      {{A::ToggleEngine{}}, {"engine.stop"}, [&] { EXPECT_FALSE(switching->engineEnabled()); }},
      {{A::ToggleEngine{}}, {"engine.start"}, [&] { EXPECT_TRUE(preferences->engineEnabled()); }},
      {{A::ToggleOption{"launchAtLogin"}},
       {"login.enable"},
       [&] { EXPECT_EQ(shell->launchStatus(), LoginItemStatus::enabled); }},
      {{A::ToggleOption{"launchAtLogin"}}, {"login.disable"}, [] {}},
      {{A::ToggleOption{"functionKeys"}}, {}, [&] { EXPECT_TRUE(functionKeys->isStandard); }},
      {{A::ToggleOption{"cat"}},
       {},
       [&] {
         EXPECT_TRUE(catSettings->enabled());
         EXPECT_TRUE(CatSettings(defaults).enabled()) << "written under cat.enabled";
       }},
      {{A::OpenPrivacySettings{}}, {"settings.openInputMonitoring"}, [] {}},
      {{A::OpenAccessibilitySettings{}}, {"settings.openAccessibility"}, [] {}},
      {{A::ToggleOption{"windowsKeys"}}, {"windowsKeys.enable"}, [&] { EXPECT_TRUE(windowsKeys->enabled); }},
      {{A::SetAudioOutput{"spk2"}}, {}, [&] { EXPECT_EQ(audio->outputs, (std::vector<std::string>{"spk2"})); }},
      {{A::SetAudioInput{"mic2"}}, {}, [&] { EXPECT_EQ(audio->inputs, (std::vector<std::string>{"mic2"})); }},
      // The tool features: each row asks the controller once.
      {{A::SetKeepAwake{KeepAwakeMode::oneHour}},
       {},
       [&] {
         EXPECT_EQ(pro->keepAwakeMode(), KeepAwakeMode::oneHour);
         EXPECT_EQ(tools.of("keepAwake"), Calls{"hold display=1 lid=1"});
       }},
      {{A::ToggleKeepAwakeDisplaySleep{}},
       {},
       [&] {
         EXPECT_TRUE(pro->keepAwakeAllowsDisplaySleep());
         EXPECT_EQ(tools.of("keepAwake").back(), "hold display=0 lid=1") << "held again under the new option";
       }},
      {{A::ToggleKeepAwakeLidSleep{}}, {}, [&] { EXPECT_TRUE(pro->keepAwakeAllowsLidSleep()); }},
      {{A::SetKeepAwake{KeepAwakeMode::oneHour}},
       {},
       [&] {
         EXPECT_EQ(pro->keepAwakeMode(), KeepAwakeMode::off) << "the running mode again turns it off";
         EXPECT_EQ(tools.of("keepAwake").back(), "release");
       }},
      {{A::ToggleFocus{}}, {}, [&] { EXPECT_EQ(tools.of("focus"), Calls{"show 0.50"}); }},
      {{A::SetFocusDim{0.3}},
       {},
       [&] {
         EXPECT_EQ(pro->focusDim(), 0.3);
         EXPECT_EQ(tools.of("focus").back(), "update 0.30");
       }},
      {{A::Arrange{WindowAction::fill}}, {}, [&] { EXPECT_EQ(mover->performed, std::vector{WindowAction::fill}); }},
      {{A::SetIMEPrimary{"x"}}, {"ime.primary x"}, [] {}},
      {{A::ToggleIMEAutoConvert{}}, {"ime.autoConvert off"}, [] {}},  // unknown counts as on
      {{A::SetUpIME{}}, {"ime.setUp"}, [] {}},
      {{A::SelectIME{}}, {"ime.select"}, [] {}},
      {{A::OpenSettings{}}, {"windows.settings"}, [] {}},
      {{A::OpenBugReport{}}, {"windows.bugReport"}, [] {}},
      {{A::OpenFeedback{}}, {"windows.feedback"}, [] {}},
      {{A::Quit{}}, {"windows.quit"}, [] {}},
  };
  // Every kind of row is in the table.
  std::set<std::size_t> kinds;
  for (const Case& c : cases) kinds.insert(c.action.value.index());
  EXPECT_EQ(kinds.size(), std::variant_size_v<decltype(MenuAction::value)>);

  for (const Case& c : cases) {
    calls.clear();
    statusMenu->perform(c.action);
    EXPECT_EQ(calls, c.calls) << c.action.value.index();
    c.check();
  }
}

// The app's own input method as the current source.
class AppModelsInputMethodTest : public AppModelsMenuTest {
 protected:
  AppModelsInputMethodTest() {
    directory->sources.push_back(ime);
    directory->current = ime.id;
  }
  static PommelIMEBridge::State state(IMELanguage language, std::optional<std::string> layout,
                                      bool autoConvert = true) {
    return {autoConvert, language, std::move(layout)};
  }
  const InputSourceInfo ime = source(std::string(PommelIMEBridge::inputSourceID), "Pommelbox", {"ko"});
};

TEST_F(AppModelsInputMethodTest, ItsLabelAndPairFollowTheLanguageItTypes) {
  writeRules({rule("r1", Trigger::modifierTap(MK::rightCommand), kABC, ime)});
  started();
  const StatusBadge rulePair{"A", SourceLabel::label(ime.id, ime.languages, ime.name), false};
  const struct {
    PommelIMEInstaller::Status status;
    std::optional<PommelIMEBridge::State> state;
    std::string label;
    std::optional<StatusBadge> pair;
  } cases[] = {
      {PommelIMEInstaller::Status::ready, state(IMELanguage::korean, "dubeolsik"), "한", StatusBadge{"한", "A", true}},
      {PommelIMEInstaller::Status::ready, state(IMELanguage::english, "sebeolsik390"), "A",
       StatusBadge{"세", "A", false}},
      // Not heard from yet: labelled like any source, paired by the rule.
      {PommelIMEInstaller::Status::ready, std::nullopt, SourceLabel::label(ime.id, ime.languages, ime.name), rulePair},
      // Not ready: the rule's pair even with a state.
      {PommelIMEInstaller::Status::needsInputSource, state(IMELanguage::korean, std::nullopt), "한", rulePair},
  };
  for (const auto& c : cases) {
    inputMethod->installerStatus = c.status;
    inputMethod->current = c.state;
    EXPECT_EQ(switching->currentSourceLabel(), c.label);
    EXPECT_EQ(switching->currentSourcePair(), c.pair);
  }
  // Not ready, and in no rule: no pair.
  switching->removeRule("r1");
  EXPECT_FALSE(switching->currentSourcePair());
}

TEST_F(AppModelsInputMethodTest, ItsMenuSectionAndRows) {
  inputMethod->menu = IMEMenuState{true, {{"ko", "2-Set Korean", true}}, true, false};
  started();
  EXPECT_EQ(statusMenu->menuState().ime, inputMethod->menu);

  for (const bool on : {true, false}) {
    inputMethod->current = state(IMELanguage::korean, std::nullopt, on);
    calls.clear();
    statusMenu->perform({MenuAction::ToggleIMEAutoConvert{}});
    EXPECT_EQ(calls, (Calls{on ? "ime.autoConvert off" : "ime.autoConvert on"}));
  }

  int changes = 0;
  auto token = statusMenu->objectWillChange().subscribe([&] { ++changes; }, nullptr);
  inputMethod->objectWillChange().send();
  EXPECT_EQ(changes, 1) << "relayed";
}

TEST_F(AppModelsMenuTest, LaunchAtLoginRowAsksToEnableUnlessEnabled) {
  for (const LoginItemStatus status :
       {LoginItemStatus::disabled, LoginItemStatus::requiresApproval, LoginItemStatus::unavailable}) {
    loginItem->current = status;
    startedWithFeatures();
    statusMenu->perform({MenuAction::ToggleOption{"launchAtLogin"}});
    EXPECT_EQ(calls, (Calls{"login.enable"}));
  }
}

}  // namespace
}  // namespace pommelbox::models_test::app_models_menu_tests
