#pragma once
// The app's models as its modules build and wire them, over the recording
// stand-ins of SwitchingModelFixture.h and DiagnosticsModelFixture.h: the
// switching model with the Windows keys following its rules and the input
// method labelling its source, the diagnostics model, the shell's
// preferences over a recording login item, and the status menu's model
// with the parts of the engine, the tool features, the keyboard features
// and the windows, in the app's order. The keyboard features and the
// windows' rows write what they are asked into the same call log.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/AppKit/Workspace.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "PommelboxUI/App/AppWindowsFeature.h"
#include "PommelboxUI/Diagnostics/DiagnosticsFeature.h"
#include "PommelboxUI/Diagnostics/DiagnosticsModelFixture.h"
#include "PommelboxUI/InputMethod/InputMethodControlling.h"
#include "PommelboxUI/InputMethod/InputMethodFeature.h"
#include "PommelboxUI/Pro/FunctionKeysControlling.h"
#include "PommelboxUI/Pro/FunctionKeysFeature.h"
#include "PommelboxUI/Pro/ProController.h"
#include "PommelboxUI/Pro/ToolFeatures.h"
#include "PommelboxUI/Settings/RecordingLoginItem.h"
#include "PommelboxUI/Settings/SettingsWindowController.h"
#include "PommelboxUI/Settings/ShellPreferences.h"
#include "PommelboxUI/StatusMenu/StatusMenuModel.h"
#include "PommelboxUI/Switching/EngineFeature.h"
#include "PommelboxUI/TypoCorrection/TypoCorrectionControlling.h"
#include "PommelboxUI/TypoCorrection/TypoCorrectionFeature.h"
#include "PommelboxUI/WindowsKeys/WindowsKeysControlling.h"
#include "PommelboxUI/WindowsKeys/WindowsKeysFeature.h"

namespace pommelbox::models_test {

class RecordingWindowsKeys final : public WindowsKeysControlling {
 public:
  explicit RecordingWindowsKeys(Calls& calls) : calls_(calls) {}
  bool isEnabled() const override { return enabled; }
  void setEnabled(bool on) override {
    enabled = on;
    calls_.push_back(on ? "windowsKeys.enable" : "windowsKeys.disable");
    objectWillChange().send();
  }
  void rulesChanged(const std::vector<Rule>& list) override {
    rules = list;
    calls_.push_back("windowsKeys.rules");
  }
  void frontmostAppChanged(const std::optional<std::string>& bundleID) override {
    front = bundleID;
    calls_.push_back("windowsKeys.front");
  }

  bool enabled = false;
  std::vector<Rule> rules;
  std::optional<std::string> front;

 private:
  Calls& calls_;
};

class RecordingTypo final : public TypoCorrectionControlling {
 public:
  explicit RecordingTypo(Calls& calls) : calls_(calls) {}
  void frontmostAppChanged(std::optional<std::string> bundleID) override {
    front = std::move(bundleID);
    calls_.push_back("typo.front");
  }
  bool isEnabled() const override { return false; }
  void setEnabled(bool) override {}
  const std::optional<std::string>& notice() const override { return noNotice_; }
  bool koreanSpellingEnabled() const override { return true; }
  void setKoreanSpelling(bool) override {}
  const std::vector<std::string>& exceptionWords() const override { return noWords_; }
  bool addException(std::string_view) override { return false; }
  void removeException(std::string_view) override {}

  std::optional<std::string> front;

 private:
  Calls& calls_;
  std::optional<std::string> noNotice_;
  std::vector<std::string> noWords_;
};

class RecordingFunctionKeys final : public FunctionKeysControlling {
 public:
  bool standard() const override { return isStandard; }
  void set(bool value) override { isStandard = value; }
  bool isStandard = false;
};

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

class AppModelsTest : public DiagnosticsModelTest {
 protected:
  // The parts the modules hand the status menu, in the app's order: the
  // engine's, the tool features', the keyboard features' and the windows'.
  std::vector<MenuPart> menuParts() {
    return {EngineFeature::menuPart(switching),
            ToolFeatures::menuPart(pro),
            WindowsKeysFeature::menuPart(windowsKeys),
            TypoCorrectionFeature::menuPart(typo),
            InputMethodFeature::menuPart(inputMethod),
            FunctionKeysFeature::menuPart(functionKeys),
            AppWindowsFeature::menuPart(shell, windowRows())};
  }
  // The windows' rows, noted in the call log.
  AppWindowsFeature::MenuRows windowRows() {
    return {.openSettings = [this] { calls.push_back("windows.settings"); },
            .openBugReport = [this] { calls.push_back("windows.bugReport"); },
            .openFeedback = [this] { calls.push_back("windows.feedback"); },
            .quit = [this] { calls.push_back("windows.quit"); }};
  }

  // Every model built and wired as the modules do, with the parts `parts`
  // makes over them in the status menu; the switching model started and the
  // login item read. The call log is cleared.
  void started(const std::function<std::vector<MenuPart>()>& parts) {
    switching = SwitchingModel::create(switchingDependencies());
    rulesFollowed = WindowsKeysFeature::followRules(*switching, keysFollowing);
    imeLabels = switching->labelOwnSources(InputMethodFeature::sourceLabels(imeLabelling));
    diagnostics = DiagnosticsModel::create(diagnosticsDependencies());
    shell = ShellPreferences::create({.loginItem = loginItem, .permissions = settings, .preferences = preferences});
    loadedRules = AppWindowsFeature::completeOnboardingForLoadedRules(*switching, shell);
    statusMenu = StatusMenuModel::create();
    for (MenuPart& part : parts()) statusMenu->add(std::move(part));
    switching->start();
    shell->readLaunchStatus();
    calls.clear();
  }
  // The panes of the models' modules: Switching and Diagnostics.
  PaneTable modelPanes() { return {EngineFeature::pane(switching, {}, {}), DiagnosticsFeature::pane(diagnostics)}; }
  // The settings window's dependencies over `panes`, as the modules fill
  // them in; its server, notifications and queue are left to the window's
  // fixture (Support/SettingsWindowFixture.h).
  SettingsWindowController::Dependencies settingsDependencies(PaneTable panes) {
    SettingsWindowController::Dependencies d{.workspace = std::make_shared<platform::Workspace>(),
                                             .openPanel = nullptr,
                                             .panes = std::move(panes),
                                             .version = diagnostics->appVersion(),
                                             .observed = {shell}};
    PaneParts parts;
    EngineFeature::addPaneParts(parts, switching);
    DiagnosticsFeature::addPaneParts(parts, diagnostics);
    parts.fill(d);
    return d;
  }

  // With the parts of menuParts().
  void started() {
    started([this] { return menuParts(); });
  }

  std::shared_ptr<RecordingLoginItem> loginItem = std::make_shared<RecordingLoginItem>(calls);
  // The tool features' timer runs here.
  platform::ManualClock toolClock;
  platform::RunLoop toolLoop{toolClock};
  std::shared_ptr<ProController> pro = ProController::create(ProController::nullServices(defaults, toolLoop));
  std::shared_ptr<RecordingWindowsKeys> windowsKeys = std::make_shared<RecordingWindowsKeys>(calls);
  std::shared_ptr<RecordingTypo> typo = std::make_shared<RecordingTypo>(calls);
  std::shared_ptr<RecordingFunctionKeys> functionKeys = std::make_shared<RecordingFunctionKeys>();
  std::shared_ptr<RecordingInputMethod> inputMethod = std::make_shared<RecordingInputMethod>(calls);
  // What follows the rules and labels its own source, as their modules wire
  // them.
  std::shared_ptr<WindowsKeysControlling> keysFollowing = windowsKeys;
  std::shared_ptr<InputMethodControlling> imeLabelling = inputMethod;
  std::shared_ptr<ShellPreferences> shell;
  std::shared_ptr<StatusMenuModel> statusMenu;
  platform::Subscription imeLabels;
  platform::Subscription loadedRules;
};

}  // namespace pommelbox::models_test
