// The status menu and the menu-bar button over the app's modules, wired as
// the launch wires them: what each row shows and what it does, carried out
// by the module that adds it, over the simulated machine and read back from
// what the machine keeps.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <variant>

#include "Platform/Accessibility/AccessibilityControl.h"
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/Window.h"
#include "Platform/AppKit/WorkspaceControl.h"
#include "Platform/Audio/AudioHardwareControl.h"
#include "Platform/Events/EventSystemControl.h"
#include "Platform/Foundation/Files.h"
#include "Platform/HID/HIDSystemControl.h"
#include "Platform/Power/PowerManagementControl.h"
#include "Platform/ServiceManagement/LoginItem.h"
#include "Platform/ServiceManagement/LoginItemControl.h"
#include "PommelboxCore/Hangul/KoreanLayoutCatalog.h"
#include "PommelboxCore/Typo/IMEWordResolver.h"
#include "PommelboxUI/App/AppModelsFixture.h"
#include "PommelboxUI/App/AppWindowsFeature.h"
#include "PommelboxUI/Cat/CatCoordinator.h"
#include "PommelboxUI/Cat/CatFeature.h"
#include "PommelboxUI/Cat/CatSettings.h"
#include "PommelboxUI/IMEBundle.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Pro/FocusOverlayController.h"
#include "PommelboxUI/Pro/ProController.h"
#include "PommelboxUI/Pro/ProFeature.h"
#include "PommelboxUI/Shared/FeedbackLink.h"
#include "PommelboxUI/Shared/WorkspaceSettingsOpener.h"
#include "PommelboxUI/StatusMenu/MenuBuilder.h"
#include "PommelboxUI/StatusMenu/SourceLabel.h"
#include "PommelboxUI/StatusMenu/StatusItemPresenter.h"
#include "PommelboxUI/WindowsKeys/WindowsKeysController.h"
#include "PommelboxUI/WindowsKeys/WindowsKeysFeature.h"

namespace pommelbox::models_test::app_models_menu_tests {
namespace {

using MK = ModifierKey;
// NOLINTNEXTLINE(misc-unused-using-decls): the symbol literals below use it, unseen by clang-tidy 14
using platform::views::operator""_symbol;

const Trigger kRightCommand = Trigger::modifierTap(MK::rightCommand);

// The engine as the machine lets it run, once switched on: running;
// stopped (as at the quit); held back, Input Monitoring withheld; its tap
// disabled by the system for good; running without the shortcut tap that
// a rule switching on press needs, Accessibility withdrawn.
enum class Engine { running, stopped, permissionMissing, tapDisabled, shortcutUnavailable };

// The app's modules over the machine, with two audio devices of each kind
// (the first of each the default), Accessibility granted, and an input
// method the app carries and has not installed.
class AppModelsMenuTest : public AppModelsTest {
 protected:
  AppModelsMenuTest() {
    auto& audio = controlOf(*machine.audio());
    audio.setDefaultOutput(audio.addDevice({"spk", "Speakers", {2}, {}}));
    audio.setDefaultInput(audio.addDevice({"mic", "Microphone", {}, {1}}));
    outputTwo = audio.addDevice({"spk2", "Desk Speakers", {2}, {}});
    inputTwo = audio.addDevice({"mic2", "Desk Microphone", {}, {1}});
    controlOf(*machine.accessibility()).grant();
    carryInputMethod();
  }
  // The switch as given and, when on, the engine as the machine lets it run.
  void play(bool enabled, Engine state) {
    switching->setEngineEnabled(false);
    controlOf(*machine.eventSystem()).setListenEventAccess(state != Engine::permissionMissing);
    if (state == Engine::shortcutUnavailable)
      controlOf(*machine.accessibility()).revoke();
    else
      controlOf(*machine.accessibility()).grant();
    if (!enabled) return;
    switching->setEngineEnabled(true);
    if (state == Engine::stopped) engine().stop();
    if (state == Engine::tapDisabled) {
      auto& events = controlOf(*machine.eventSystem());
      for (const auto& tap : events.taps())
        if (tap->options() == platform::TapOptions::listenOnly)
          events.disableTap(*tap, platform::EventType::tapDisabledByTimeout, false);
      simulated.settle();
    }
  }
  // A window in front, for the window actions.
  std::shared_ptr<platform::SimulatedWindow> frontWindow() {
    const auto front = controlOf(*machine.workspace()).setFrontmostApplication(platform::RunningApplication{});
    auto window = controlOf(*machine.accessibility()).addApplication(front->processIdentifier)->addWindow("Doc");
    window->moveTo({100, 100});
    return window;
  }
  ProController& pro() { return *module<ProFeature>().controller(); }
  CatSettings& catSettings() { return *module<CatFeature>().coordinator()->settings(); }
  platform::AudioHardware::Control& audio() { return controlOf(*machine.audio()); }
  // The types of the power assertions held, in the order made.
  std::vector<std::string> held() {
    std::vector<std::string> types;
    for (const auto& assertion : controlOf(*machine.power()).activeAssertions()) types.push_back(assertion.type);
    return types;
  }

  platform::AudioObjectID outputTwo = 0, inputTwo = 0;
};

// The status line the menu shows is the switching model's, in each state the
// machine can bring about (the model's precedence between states is its own
// test's, SwitchingModelTests.cpp).
TEST_F(AppModelsMenuTest, TheMenuShowsTheStatusLineOfEachStateOfTheMachine) {
  const struct {
    bool storeProblem;
    bool pressRule;  // one the shortcut tap serves; else none at all
    bool enabled;
    Engine state;
    StatusLine expected;
  } cases[] = {
      {true, false, false, Engine::running, StatusLine::configProblem},
      {true, false, true, Engine::running, StatusLine::configProblem},
      {false, true, false, Engine::running, StatusLine::paused},
      {false, true, true, Engine::stopped, StatusLine::starting},
      {false, true, true, Engine::permissionMissing, StatusLine::permissionMissing},
      {false, true, true, Engine::tapDisabled, StatusLine::tapDisabled},
      {false, true, true, Engine::shortcutUnavailable, StatusLine::accessibilityMissing},
      {false, false, true, Engine::running, StatusLine::ok},
      {false, true, true, Engine::running, StatusLine::ok},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n);
    configPath = simulated.dir.file("config" + std::to_string(n++) + ".json");
    if (c.storeProblem) {
      ASSERT_TRUE(platform::files::writeAtomically(configPath, "not json", 0600));
    }
    if (c.pressRule) writeRules({rule("r1", kRightCommand, kABC, kKorean)});
    started();
    play(c.enabled, c.state);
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
    Engine state;
    StatusItemAppearance expected;
  } cases[] = {
      {true, Engine::running, {"keyboard"_symbol, pair, {}, "ABC"}},
      {false, Engine::running, {"pause.circle"_symbol, std::nullopt, {}, "ABC"}},
      {true, Engine::stopped, {"keyboard"_symbol, std::nullopt, {}, "Starting…"}},
      {true,
       Engine::permissionMissing,
       {"exclamationmark.triangle"_symbol, std::nullopt, {}, "Input Monitoring permission needed"}},
      {true,
       Engine::tapDisabled,
       {"exclamationmark.triangle"_symbol, std::nullopt, {}, "The system stopped key detection"}},
      {true,
       Engine::shortcutUnavailable,
       {"exclamationmark.triangle"_symbol, std::nullopt, {}, "Shortcut rules need Accessibility permission"}},
  };
  for (const auto& c : cases) {
    play(c.enabled, c.state);
    EXPECT_EQ(statusMenu->statusItemAppearance(), c.expected)
        << c.expected.symbolName.name << " " << c.expected.tooltip;
  }

  // The label switch off, or no label: the bare symbol even with a pair.
  play(true, Engine::running);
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
  enableSource(source("com.apple.keylayout.Dvorak", "Dvorak", {"en"}));
  for (const auto& c : cases) {
    if (c.current)
      sources().userSelect(*c.current);
    else
      sources().clearCurrent();
    switching->currentSourceChanged();
    EXPECT_EQ(switching->currentSourcePair(), c.expected) << c.current.value_or("(none)");
  }
}

TEST_F(AppModelsMenuTest, TheMenuStateSnapshot) {
  writeRules({rule("r1", kRightCommand, kABC, kKorean),
              rule("r2", Trigger::modifierTap(MK::leftOption), kABC, kRussian, false)});
  machine.loginItem()->registerItem();
  ASSERT_TRUE(machine.standardDefaults()->set(WindowsKeysController::enabledKey, platform::PlistValue(true)));
  ASSERT_TRUE(machine.standardDefaults()->set(CatSettings::enabledKey, platform::PlistValue(true)));
  controlOf(*machine.hid()).setParameter(platform::HIDSystem::parameterFunctionKeyMode, 1);
  started();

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
  EXPECT_EQ(state.audio, (AudioState{{{"spk", "Speakers", true, false},
                                      {"mic", "Microphone", false, true},
                                      {"spk2", "Desk Speakers", true, false},
                                      {"mic2", "Desk Microphone", false, true}},
                                     "spk",
                                     "mic"}));
  ASSERT_TRUE(state.ime) << "carried, not installed: the menu offers the set-up";
  EXPECT_TRUE(state.ime->offerSetUp);
  ASSERT_TRUE(state.pro) << "always there";
  ProMenuState defaultTools;
  defaultTools.focusDim = 0.5;
  for (const WindowAction action : allWindowActions)
    defaultTools.windowShortcuts[action] = L10n::compactShortcutName(ProController::defaultWindowShortcut(action));
  EXPECT_EQ(*state.pro, defaultTools);

  const int reads = audio().reads();
  (void)statusMenu->menuState();
  EXPECT_GT(audio().reads(), reads) << "asked at each opening";
  const int opened = audio().reads();
  (void)statusMenu->statusItemAppearance();
  EXPECT_EQ(audio().reads(), opened) << "the menu-bar refresh leaves the audio service alone";

  controlOf(*machine.loginItem()).forceStatus(platform::LoginItem::Status::requiresApproval);
  shell->setLaunchAtLogin(false);
  EXPECT_EQ(statusMenu->menuState().option("launchAtLogin"), false);
}

// The menu bar and the menu's tools section read the controller afresh.
TEST_F(AppModelsMenuTest, TheToolsShowInTheMenuBarAndTheMenu) {
  started();
  ASSERT_TRUE(pro().shortcutStore().set(ShortcutKey{4, {MK::leftCommand, MK::leftOption}}, "center"));
  pro().setKeepAwake(KeepAwakeMode::thirtyMinutes);
  date += 1;
  pro().setFocus(true);
  pro().arrange(WindowAction::leftHalf);
  pro().setScrollDirection(ScrollDirection::natural, ScrollDevice::mouse);

  const ProMenuState shown = *statusMenu->menuState().pro;
  EXPECT_EQ(shown.keepAwakeMode, KeepAwakeMode::thirtyMinutes);
  EXPECT_EQ(shown.keepAwakeRemaining, "29:59");
  EXPECT_EQ(shown.windowNotice, "There is no window to move.");
  EXPECT_TRUE(shown.focusEnabled);
  EXPECT_EQ(shown.scrollMouse, ScrollDirection::natural);
  EXPECT_EQ(shown.windowShortcuts.size(), allWindowActions.size());
  EXPECT_EQ(shown.windowShortcuts.at(WindowAction::center),
            L10n::compactShortcutName({4, {MK::leftCommand, MK::leftOption}}));

  const StatusItemAppearance appearance = statusMenu->statusItemAppearance();
  EXPECT_EQ(appearance.indicators, pro().statusIndicators());
  EXPECT_TRUE(appearance.indicators.keepAwake && appearance.indicators.focus);
  EXPECT_EQ(appearance.tooltip, pro().statusIndicators().tooltip(switching->currentSourceName()));

  // The status menu relays the controller's announcements as its own.
  int changes = 0;
  const auto token = statusMenu->objectWillChange().subscribe([&] { ++changes; }, nullptr);
  pro().refreshStatus();
  EXPECT_EQ(changes, 1);
}

// What the machine holds of what the app asked of it: the engine, the
// login item's entry, the pages opened, the input method's own settings and
// the current source.
struct Asked {
  EngineState engine;
  bool loginEntry = false;
  std::vector<std::string> opened;
  platform::PlistValue::Dictionary imeSettings;
  std::optional<std::string> current;
  bool operator==(const Asked&) const = default;
};

TEST_F(AppModelsMenuTest, PerformEveryAction) {
  // The input method's source is listed: once set up, it is ready.
  const std::string ime(PommelIMEBridge::inputSourceID);
  enableSource(source(ime, "Pommelbox", {"ko"}));
  sources().userSelect(kABC.id);
  started();
  const auto window = frontWindow();
  const auto asked = [this] {
    return Asked{engine().state(), platform::files::exists(machine.loginItem()->entryPath()), openedURLs(),
                 imeStore().dictionaryRepresentation(), sources().currentID()};
  };
  using A = MenuAction;
  namespace types = platform::pm_assertion_types;
  struct Case {
    MenuAction action;
    // What the row asks of the machine, made of what it held before; none:
    // nothing.
    std::function<void(Asked&)> asks;
    std::function<void()> check;
  };
  const Case cases[] = {
      {{A::ToggleEngine{}},
       [](Asked& a) { a.engine = EngineState::stopped(); },
       [&] { EXPECT_FALSE(switching->engineEnabled()); }},
      {{A::ToggleEngine{}},
       [](Asked& a) { a.engine = EngineState::running(); },
       [&] { EXPECT_TRUE(storedPreferences()->engineEnabled()); }},
      {{A::ToggleOption{"launchAtLogin"}},
       [](Asked& a) { a.loginEntry = true; },
       [&] { EXPECT_EQ(shell->launchStatus(), LoginItemStatus::enabled); }},
      {{A::ToggleOption{"launchAtLogin"}}, [](Asked& a) { a.loginEntry = false; }, [] {}},
      {{A::ToggleOption{"functionKeys"}},
       {},
       [&] { EXPECT_EQ(controlOf(*machine.hid()).parameter(platform::HIDSystem::parameterFunctionKeyMode), 1u); }},
      {{A::ToggleOption{"cat"}},
       {},
       [&] {
         EXPECT_TRUE(catSettings().enabled());
         EXPECT_TRUE(CatSettings(machine.standardDefaults()).enabled()) << "written under cat.enabled";
       }},
      {{A::OpenPrivacySettings{}},
       [](Asked& a) { a.opened.emplace_back(WorkspaceSettingsOpener::inputMonitoringURL); },
       [] {}},
      {{A::OpenAccessibilitySettings{}},
       [](Asked& a) { a.opened.emplace_back(WorkspaceSettingsOpener::accessibilityURL); },
       [] {}},
      {{A::ToggleOption{"windowsKeys"}},
       {},
       [&] { EXPECT_TRUE(module<WindowsKeysFeature>().controller()->isEnabled()); }},
      {{A::SetAudioOutput{"spk2"}}, {}, [&] { EXPECT_EQ(audio().defaultOutput(), outputTwo); }},
      {{A::SetAudioInput{"mic2"}}, {}, [&] { EXPECT_EQ(audio().defaultInput(), inputTwo); }},
      // The tool features: each row asks the controller once.
      {{A::SetKeepAwake{KeepAwakeMode::oneHour}},
       {},
       [&] {
         EXPECT_EQ(pro().keepAwakeMode(), KeepAwakeMode::oneHour);
         EXPECT_EQ(held(), (std::vector<std::string>{std::string(types::preventUserIdleDisplaySleep),
                                                     std::string(types::preventSystemSleep)}));
       }},
      {{A::ToggleKeepAwakeDisplaySleep{}},
       {},
       [&] {
         EXPECT_TRUE(pro().keepAwakeAllowsDisplaySleep());
         EXPECT_EQ(held(), (std::vector<std::string>{std::string(types::preventUserIdleSystemSleep),
                                                     std::string(types::preventSystemSleep)}))
             << "held again under the new option";
       }},
      {{A::ToggleKeepAwakeLidSleep{}}, {}, [&] { EXPECT_TRUE(pro().keepAwakeAllowsLidSleep()); }},
      {{A::SetKeepAwake{KeepAwakeMode::oneHour}},
       {},
       [&] {
         EXPECT_EQ(pro().keepAwakeMode(), KeepAwakeMode::off) << "the running mode again turns it off";
         EXPECT_TRUE(held().empty());
       }},
      {{A::ToggleFocus{}},
       {},
       [&] {
         EXPECT_TRUE(pro().focusEnabled());
         EXPECT_TRUE(module<ProFeature>().focusOverlay()->isShowing());
       }},
      {{A::SetFocusDim{0.3}}, {}, [&] { EXPECT_EQ(pro().focusDim(), 0.3); }},
      {{A::Arrange{WindowAction::fill}},
       {},
       [&] {
         EXPECT_EQ(window->position(), (platform::AXPoint{0, 25}));
         EXPECT_EQ(window->size(), (platform::AXSize{1440, 875}));
       }},
      // The input method's commands, as it keeps them in its domain.
      {{A::SetIMEPrimary{kKorean.id}},
       [this](Asked& a) { a.imeSettings = imeStore().dictionaryRepresentation(); },
       [&] {
         const PommelIMEBridge::State kept = PommelIMEBridge::storedState(&imeStore());
         EXPECT_EQ(kept.language, IMELanguage::korean);
         EXPECT_EQ(kept.koreanLayout, "dubeolsik");
       }},
      {{A::ToggleIMEAutoConvert{}},  // unknown counts as on
       [this](Asked& a) { a.imeSettings = imeStore().dictionaryRepresentation(); },
       [&] { EXPECT_FALSE(PommelIMEBridge::storedState(&imeStore()).autoConvert); }},
      // Set up, the input method is selected, in the language typed before.
      {{A::SetUpIME{}},
       [&](Asked& a) {
         a.current = ime;
         a.imeSettings = imeStore().dictionaryRepresentation();
       },
       [&] {
         EXPECT_TRUE(inputMethodInstalled());
         EXPECT_EQ(imeController->status(), PommelIMEInstaller::Status::ready);
         EXPECT_EQ(PommelIMEBridge::storedState(&imeStore()).language, IMELanguage::english);
         sources().userSelect(kABC.id);
       }},
      {{A::SelectIME{}}, [&ime](Asked& a) { a.current = ime; }, [] {}},
      {{A::OpenSettings{}},
       {},
       [&] {
         const auto& settingsWindow = module<AppWindowsFeature>().settingsWindow();
         ASSERT_TRUE(settingsWindow->window());
         EXPECT_TRUE(settingsWindow->window()->isVisible());
         EXPECT_EQ(settingsWindow->navigation()->pane(), SettingsPane::switching);
       }},
      {{A::OpenBugReport{}},
       {},
       [&] {
         EXPECT_EQ(module<AppWindowsFeature>().settingsWindow()->navigation()->pane(), SettingsPane::diagnostics);
       }},
      {{A::OpenFeedback{}}, [](Asked& a) { a.opened.emplace_back(FeedbackLink::url); }, [] {}},
      {{A::Quit{}}, {}, [&] { EXPECT_TRUE(machine.application()->isTerminated()); }},
  };
  // Every kind of row is in the table.
  std::set<std::size_t> kinds;
  for (const Case& c : cases) kinds.insert(c.action.value.index());
  EXPECT_EQ(kinds.size(), std::variant_size_v<decltype(MenuAction::value)>);

  for (const Case& c : cases) {
    SCOPED_TRACE(name(c.action));
    Asked expected = asked();
    statusMenu->perform(c.action);
    if (c.asks) c.asks(expected);
    EXPECT_TRUE(asked() == expected) << "asked of the machine";
    c.check();
  }
}

// The app's own input method as the current source, carried, installed
// and listed by the system.
class AppModelsInputMethodTest : public AppModelsMenuTest {
 protected:
  AppModelsInputMethodTest() {
    installInputMethod();
    enableSource(imeSource);
    sources().userSelect(imeSource.id);
  }
  static PommelIMEBridge::State state(IMELanguage language, std::optional<std::string> layout,
                                      bool autoConvert = true) {
    return {autoConvert, language, std::move(layout)};
  }
  const InputSourceInfo imeSource = source(std::string(PommelIMEBridge::inputSourceID), "Pommelbox", {"ko"});
};

TEST_F(AppModelsInputMethodTest, ItsLabelAndPairFollowTheLanguageItTypes) {
  writeRules({rule("r1", Trigger::modifierTap(MK::rightCommand), kABC, imeSource)});
  // What it keeps in its domain, until it says otherwise.
  PommelIMEBridge::store({.primarySourceID = std::string(KoreanLayoutCatalog::sebeolsik390ID)}, &imeStore());
  PommelIMEBridge::store({.primarySourceID = kABC.id}, &imeStore());
  started();
  imeController->start();
  const StatusBadge rulePair{"A", SourceLabel::label(imeSource.id, imeSource.languages, imeSource.name), false};
  const struct {
    bool installed;  // ready; else not installed, its source still listed and current
    std::optional<PommelIMEBridge::State> state;
    std::string label;
    std::optional<StatusBadge> pair;
  } cases[] = {
      // Not heard from yet: as its domain keeps it.
      {true, std::nullopt, "A", StatusBadge{"세", "A", false}},
      {true, state(IMELanguage::korean, "dubeolsik"), "한", StatusBadge{"한", "A", true}},
      {true, state(IMELanguage::english, "sebeolsik390"), "A", StatusBadge{"세", "A", false}},
      // Not ready: labelled like any source until it says something, and
      // the rule's pair even then.
      {false, std::nullopt, SourceLabel::label(imeSource.id, imeSource.languages, imeSource.name), rulePair},
      {false, state(IMELanguage::korean, std::nullopt), "한", rulePair},
  };
  for (const auto& c : cases) {
    if (!c.installed)
      std::filesystem::remove_all(
          platform::files::join(machine.inputMethodsFolder(), std::string(PommelIMEBridge::bundleFileName)));
    imeController->refresh(false);
    if (c.state) imeSays(*c.state);
    ASSERT_EQ(imeController->status(),
              c.installed ? PommelIMEInstaller::Status::ready : PommelIMEInstaller::Status::notInstalled);
    EXPECT_EQ(switching->currentSourceLabel(), c.label);
    EXPECT_EQ(switching->currentSourcePair(), c.pair);
  }
  // Not ready, and in no rule: no pair.
  switching->removeRule("r1");
  EXPECT_FALSE(switching->currentSourcePair());
}

TEST_F(AppModelsInputMethodTest, ItsMenuSectionAndRows) {
  started();
  imeController->start();
  imeSays(state(IMELanguage::korean, "dubeolsik"));
  const auto shown = statusMenu->menuState().ime;
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown, imeController->menuState());
  EXPECT_TRUE(shown->autoConvert);
  EXPECT_TRUE(shown->isCurrent);

  for (const bool on : {true, false}) {
    imeSays(state(IMELanguage::korean, std::nullopt, on));
    statusMenu->perform({MenuAction::ToggleIMEAutoConvert{}});
    EXPECT_EQ(PommelIMEBridge::storedState(&imeStore()).autoConvert, !on) << "the command it keeps";
  }

  int changes = 0;
  auto token = statusMenu->objectWillChange().subscribe([&] { ++changes; }, nullptr);
  imeController->objectWillChange().send();
  EXPECT_EQ(changes, 1) << "relayed";
}

TEST_F(AppModelsMenuTest, LaunchAtLoginRowAsksToEnableUnlessEnabled) {
  for (const platform::LoginItem::Status status :
       {platform::LoginItem::Status::notRegistered, platform::LoginItem::Status::requiresApproval,
        platform::LoginItem::Status::notFound}) {
    controlOf(*machine.loginItem()).forceStatus(status);
    machine.loginItem()->unregister();
    started();
    statusMenu->perform({MenuAction::ToggleOption{"launchAtLogin"}});
    EXPECT_TRUE(platform::files::exists(machine.loginItem()->entryPath())) << static_cast<int>(status);
  }
}

}  // namespace
}  // namespace pommelbox::models_test::app_models_menu_tests
