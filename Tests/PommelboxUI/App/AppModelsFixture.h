#pragma once
// The app's models over the recording stand-ins of SwitchingModelFixture.h
// and DiagnosticsModelFixture.h, the shell's preferences over a recording
// login item, and the app's modules built over them as the launch builds
// them (addFeatures over FeatureServices): every wire between the models
// and the modules is the modules' own, from the status menu's parts, the
// rules the Windows keys follow, the labels the input method gives its own
// source and the onboarding the loaded rules complete to what the settings
// window asks of each. The modules show the test's models in place of their
// own, as they show the render tool's (FeatureServices::PreviewModels): the
// switching and diagnostics models, the shell's preferences, the function-key
// setting over a mode the test sets, and the input method's controller,
// which a test may replace before started(). The rest of each module is
// real, over a simulated machine of the fixture's own; nothing is started
// but the switching model and the reading of the login item.
//
// A test of a view that takes the input method alone may hand it the
// recording one below (RecordingInputMethod) instead.

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/AppKit/Workspace.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxUI/App/FeatureList.h"
#include "PommelboxUI/Diagnostics/DiagnosticsModelFixture.h"
#include "PommelboxUI/Features/FeatureServices.h"
#include "PommelboxUI/InputMethod/InputMethodController.h"
#include "PommelboxUI/InputMethod/InputMethodControlling.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/L10n/L10nFixture.h"
#include "PommelboxUI/Pro/ExternalKeyboardRemapper.h"
#include "PommelboxUI/Pro/FunctionKeyMode.h"
#include "PommelboxUI/Pro/FunctionKeysSetting.h"
#include "PommelboxUI/Settings/RecordingLoginItem.h"
#include "PommelboxUI/Settings/SettingsWindowController.h"
#include "PommelboxUI/Settings/ShellPreferences.h"
#include "PommelboxUI/StatusMenu/StatusMenuModel.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"

namespace pommelbox::models_test {

class RecordingInputMethod final : public InputMethodControlling {
 public:
  explicit RecordingInputMethod(Calls& calls) : calls_(calls) {}
  PommelIMEInstaller::Status status() const override { return installerStatus; }
  bool updateAvailable() const override { return update; }
  SetupPhase setupPhase() const override { return phase; }
  const std::optional<PommelIMEBridge::State>& state() const override { return current; }
  const std::optional<std::string>& notice() const override { return noticeText; }
  bool isCurrent() const override { return inUse; }
  std::optional<IMEMenuState> menuState() const override { return menu; }
  void refresh(bool deep) override { calls_.push_back(deep ? "ime.refresh deep" : "ime.refresh"); }
  void selectPrimary(const std::string& sourceID) override { calls_.push_back("ime.primary " + sourceID); }
  void setAutoConvert(bool on) override { calls_.push_back(on ? "ime.autoConvert on" : "ime.autoConvert off"); }
  void setUp() override { calls_.push_back("ime.setUp"); }
  void install() override { calls_.push_back("ime.install"); }
  void selectIME() override { calls_.push_back("ime.select"); }
  void openKeyboardSettings() override { calls_.push_back("ime.keyboardSettings"); }

  PommelIMEInstaller::Status installerStatus = PommelIMEInstaller::Status::ready;
  bool update = false;
  SetupPhase phase = SetupPhase::idle;
  std::optional<PommelIMEBridge::State> current;
  std::optional<std::string> noticeText;
  bool inUse = false;
  std::optional<IMEMenuState> menu;

 private:
  Calls& calls_;
};

// The function-key mode as the test sets it.
class FixedFunctionKeyMode final : public FunctionKeyModeControlling {
 public:
  std::optional<bool> standardFunctionKeys() const override { return standard; }
  bool setStandardFunctionKeys(bool value) override {
    standard = value;
    return true;
  }
  bool standard = false;
};

class AppModelsTest : public DiagnosticsModelTest {
 protected:
  AppModelsTest() { machine.bindMainThread(); }
  // The modules, and the menu whose parts hold their objects, go before the
  // machine they were built over.
  ~AppModelsTest() override {
    modules.reset();
    statusMenu.reset();
  }

  // The models, and every module over them as the launch builds them; the
  // switching model started and the login item read. The call log is
  // cleared. Again: all of it anew.
  void started() {
    modules.reset();
    statusMenu.reset();
    switching = SwitchingModel::create(switchingDependencies());
    diagnostics = DiagnosticsModel::create(diagnosticsDependencies());
    shell = ShellPreferences::create({.loginItem = loginItem, .permissions = settings, .preferences = preferences});
    statusMenu = StatusMenuModel::create();
    // Read from the mode as the launch builds it.
    functionKeys =
        std::make_shared<FunctionKeysSetting>(functionKeyMode, std::make_shared<NoExternalKeyboardRemapper>());
    modules = std::make_unique<FeatureServices>(
        machine, launchOptions, statusMenu, [] {},
        FeatureServices::PreviewModels{.switching = switching,
                                       .diagnostics = diagnostics,
                                       .shell = shell,
                                       .functionKeys = functionKeys,
                                       .inputMethod = imeController});
    addFeatures(*modules);
    switching->start();
    shell->readLaunchStatus();
    calls.clear();
  }

  // The module of that type; started() built it.
  template <class Feature>
  Feature& module() const {
    return modules->feature<Feature>();
  }

  // An input method over `installer` and the fixture's directory, whose
  // state the test tells with broadcast(): what it sends the input method
  // lands in the call log as "ime.command primary <id>" or "ime.command
  // autoConvert on|off", what it selects as "ime.select <id>".
  std::shared_ptr<InputMethodController> playedInputMethod(std::shared_ptr<const PommelIMEInstaller> installer) {
    return InputMethodController::create({
        .installer = std::move(installer),
        .enabledSources = [this] { return directory->sources; },
        .observeState =
            [this](InputMethodController::StateHandler handler) {
              imeState = std::move(handler);
              return platform::Subscription();
            },
        .send =
            [this](std::string_view, std::optional<platform::PlistValue::Dictionary> userInfo) {
              const auto command = PommelIMEBridge::Command::from(userInfo);
              if (!command) return;
              if (command->primarySourceID) calls.push_back("ime.command primary " + *command->primarySourceID);
              if (command->autoConvert)
                calls.push_back(*command->autoConvert ? "ime.command autoConvert on" : "ime.command autoConvert off");
            },
        .currentSourceID = [this] { return directory->current; },
        .selectSource =
            [this](const std::string& id) {
              calls.push_back("ime.select " + id);
              return true;
            },
        .activate = [] {},
        .confirmEnabled = [] { return false; },
        .settings = defaults,
        .schedule = [](double, std::function<void()>) {},
        .openURL = [](const std::string&) {},
    });
  }
  // What the input method tells of its state, to a played one.
  void broadcast(const PommelIMEBridge::State& state) {
    if (imeState) imeState(state.userInfo());
  }

  // The settings window's dependencies over `panes`, and every module's
  // pane that `panes` does not register, as the modules register them, but
  // those of `leftOut`; its server, notifications and queue are left to the
  // window's fixture (Support/SettingsWindowFixture.h).
  SettingsWindowController::Dependencies settingsDependencies(PaneTable panes = {},
                                                              const std::vector<SettingsPane>& leftOut = {}) {
    const auto registered = [&panes](const SettingsPane& pane) {
      return std::ranges::any_of(panes, [&pane](const PaneRegistration& r) { return r.pane == pane; });
    };
    for (const PaneRegistration& registration : panesOf(modules->features(), panePartsOf(modules->features())))
      if (!registered(registration.pane) && std::ranges::find(leftOut, registration.pane) == leftOut.end())
        panes.add(registration);
    return {.workspace = std::make_shared<platform::Workspace>(),
            .openPanel = nullptr,
            .panes = std::move(panes),
            .version = diagnostics->appVersion()};
  }

  std::shared_ptr<RecordingLoginItem> loginItem = std::make_shared<RecordingLoginItem>(calls);
  std::shared_ptr<FixedFunctionKeyMode> functionKeyMode = std::make_shared<FixedFunctionKeyMode>();
  std::shared_ptr<FunctionKeysSetting> functionKeys;
  // What the input method's module drives.
  std::shared_ptr<InputMethodController> imeController = InputMethodController::ephemeral();
  InputMethodController::StateHandler imeState;
  // For a view that takes the input method alone.
  std::shared_ptr<RecordingInputMethod> inputMethod = std::make_shared<RecordingInputMethod>(calls);
  std::shared_ptr<ShellPreferences> shell;
  std::shared_ptr<StatusMenuModel> statusMenu;

  // The machine the modules are built over: its resources an empty folder
  // (no input method carried, no sprites), its texts the source tree's
  // English ones, its home a temporary one, its defaults in memory, its
  // wall clock the fixture's `date`.
  testing_support::TempDir machineResources;
  testing_support::ScopedEnvironment machineResourcesHere{"POMMELBOX_RESOURCES", machineResources.path().c_str()};
  L10n::Override machineTexts{L10nLanguage::en, sourceTreeTables()};
  testing_support::TempHome machineHome;
  platform::ManualClock machineClock{5000};
  platform::PlatformServices machine{
      {.clock = &machineClock, .ephemeralDefaults = true, .wallClock = [this] { return date; }}};
  LaunchOptions launchOptions;
  std::unique_ptr<FeatureServices> modules;
};

}  // namespace pommelbox::models_test
