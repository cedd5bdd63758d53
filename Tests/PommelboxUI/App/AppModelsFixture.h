#pragma once
// The app's modules as the launch builds them (addFeatures over
// FeatureServices), over a simulated machine of the fixture's own
// (SimulatedMachine.h), for the tests of the wires between them: the status
// menu's parts, the rules the Windows keys follow, the labels the input
// method gives its own source, the onboarding the loaded rules complete,
// what the settings window asks of each. Every module builds its own models
// over the machine, as in the app; a test plays the machine around them
// through its control faces and the helpers below.
//
// The machine starts with ABC, 2-Set Korean and Russian
// (SwitchingModelFixture.h) installed and enabled, ABC current; both
// permissions granted; its distributed notifications in a folder of its
// own; its wall clock the fixture's `date`. The rule file is `configPath`,
// in a folder of the test's own. started() builds the modules, starts the
// engine's (the switching model loads the rules and starts the engine) and
// reads the login item; no other module is started.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/AppKit/Workspace.h"
#include "Platform/AppKit/WorkspaceControl.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DistributedNotificationCenter.h"
#include "Platform/Foundation/Files.h"
#include "Platform/InputSources/InputSourceRegistry.h"
#include "Platform/InputSources/InputSourceRegistryControl.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/Config/RuleStore.h"
#include "PommelboxCore/Engine/EngineCoordinator.h"
#include "PommelboxCore/IMEBridge/PommelIMEBridge.h"
#include "PommelboxCore/IMEBridge/PommelIMEInstaller.h"
#include "PommelboxCore/InputSources/InputSourceCatalog.h"
#include "PommelboxUI/App/AppWindowsFeature.h"
#include "PommelboxUI/App/FeatureList.h"
#include "PommelboxUI/Diagnostics/DiagnosticsFeature.h"
#include "PommelboxUI/Diagnostics/DiagnosticsModel.h"
#include "PommelboxUI/Features/FeatureServices.h"
#include "PommelboxUI/FunctionKeys/FunctionKeysFeature.h"
#include "PommelboxUI/FunctionKeys/FunctionKeysSetting.h"
#include "PommelboxUI/IMEBundle.h"
#include "PommelboxUI/InputMethod/InputMethodController.h"
#include "PommelboxUI/InputMethod/InputMethodFeature.h"
#include "PommelboxUI/Settings/AppPreferences.h"
#include "PommelboxUI/Settings/SettingsWindowController.h"
#include "PommelboxUI/Settings/ShellPreferences.h"
#include "PommelboxUI/StatusMenu/StatusMenuModel.h"
#include "PommelboxUI/Switching/SwitchingFeature.h"
#include "PommelboxUI/Switching/SwitchingModel.h"
#include "PommelboxUI/Switching/SwitchingModelFixture.h"
#include "Support/SimulatedMachine.h"

namespace pommelbox::models_test {

class AppModelsTest : public ::testing::Test {
 protected:
  // The modules, and the menu whose parts hold their objects, go before the
  // machine they were built over.
  ~AppModelsTest() override { released(); }

  // Every module over the machine as the launch builds it; the engine's
  // started and the login item read. Again: all of it anew, over the
  // machine as it is now.
  void started() {
    released();
    launchOptions.configOverride = configPath;
    modules = std::make_unique<FeatureServices>(machine, launchOptions, StatusMenuModel::create(), [] {});
    addFeatures(*modules);
    statusMenu = modules->statusMenu();
    switching = module<SwitchingFeature>().switching();
    diagnostics = module<DiagnosticsFeature>().model();
    shell = module<AppWindowsFeature>().shell();
    functionKeys = module<FunctionKeysFeature>().setting();
    imeController = module<InputMethodFeature>().controller();
    module<SwitchingFeature>().start();
    shell->readLaunchStatus();
  }

  // The module of that type; started() built it.
  template <class Feature>
  Feature& module() const {
    return modules->feature<Feature>();
  }
  EngineCoordinator& engine() const { return *module<SwitchingFeature>().engine(); }

  // The rules written to the rule file, as another run of the app left it.
  void writeRules(const std::vector<Rule>& rules) const {
    RuleStore writer(configPath);
    writer.load();
    for (const Rule& r : rules) writer.add(r);
  }
  // The app's preferences as the machine keeps them now.
  std::shared_ptr<AppPreferences> storedPreferences() const {
    return std::make_shared<AppPreferences>(machine.standardDefaults());
  }

  // The machine's keyboard sources, as the user sets them.
  platform::InputSourceRegistry::Control& sources() const { return controlOf(*machine.inputSources()); }
  void enableSource(const InputSourceInfo& source) const {
    const auto listed = machine.inputSources()->list({std::nullopt, source.id}, true);
    if (listed && !listed->empty())
      sources().setEnabled(source.id, true);
    else
      sources().install(InputSourceCatalog::registryEntry(source), true);
  }

  // The input method as the app carries it in its resources, and as the
  // user's input methods folder holds it once installed.
  std::string carriedInputMethod() const {
    return simulated.resources.file(std::string(PommelIMEBridge::bundleFileName));
  }
  void carryInputMethod() const { ime_test::makeBundle(carriedInputMethod(), "3"); }
  void installInputMethod() const {
    PommelIMEInstaller(carriedInputMethod(), machine.inputMethodsFolder(), PommelIMEInstaller::Dependencies{})
        .install();
  }
  bool inputMethodInstalled() const {
    return platform::files::exists(
        platform::files::join(machine.inputMethodsFolder(), std::string(PommelIMEBridge::bundleFileName)));
  }
  // What the input method tells of its state, once the module's
  // controller has heard it (the notification travels through the
  // machine's folder; the wait is for its delivery, not a time).
  void imeSays(const PommelIMEBridge::State& state) {
    ASSERT_TRUE(machine.distributedNotifications()->post(std::string(PommelIMEBridge::stateName), std::nullopt,
                                                         state.userInfo()));
    ASSERT_TRUE(delivered([&] { return imeController->state() == state; })) << "the input method's state";
  }
  // The settings the app's commands left in the input method's domain.
  platform::DefaultsDomain& imeStore() const { return *machine.defaultsSuite(std::string(PommelIMEBridge::bundleID)); }

  // Whether `done` holds once the main loop has run what reached it from
  // other threads, waiting for up to 30 s of real time.
  bool delivered(const std::function<bool()>& done) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < until) {
      machine.mainRunLoop().runPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }

  // The URLs the machine was asked to open, in order.
  std::vector<std::string> openedURLs() const { return controlOf(*machine.workspace()).openedURLs(); }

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

  // 2024-03-05T05:07:09Z.
  double date = 1709615229;
  testing_support::SimulatedMachine simulated{
      {.ownNotifications = true,
       .services = {
           .wallClock = [this] { return date; },
           .inputSources = {InputSourceCatalog::registryEntry(kABC), InputSourceCatalog::registryEntry(kKorean),
                            InputSourceCatalog::registryEntry(kRussian)}}}};
  platform::PlatformServices& machine = simulated.services;
  std::string configPath = simulated.dir.file("config.json");
  LaunchOptions launchOptions{.appVersion = "1.4.0"};

  std::unique_ptr<FeatureServices> modules;
  // The modules' own, once started() built them.
  std::shared_ptr<StatusMenuModel> statusMenu;
  std::shared_ptr<SwitchingModel> switching;
  std::shared_ptr<DiagnosticsModel> diagnostics;
  std::shared_ptr<ShellPreferences> shell;
  std::shared_ptr<FunctionKeysSetting> functionKeys;
  std::shared_ptr<InputMethodController> imeController;

 private:
  void released() {
    switching.reset();
    diagnostics.reset();
    shell.reset();
    functionKeys.reset();
    imeController.reset();
    modules.reset();
    statusMenu.reset();
  }
};

}  // namespace pommelbox::models_test
