// The app as its launch builds it, on a simulated machine and a manual
// clock: what is built and started, in which order, what the running app
// forwards, retries and saves, the Finder extension's URLs, and the order of
// the shutdown. The modules are reached through the delegate's list.

#include "PommelboxUI/App/AppDelegate.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <utility>
#include <variant>
#include <vector>

#include "Platform/Accessibility/AccessibilityControl.h"
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/ApplicationControl.h"
#include "Platform/AppKit/GlobalHotKeysControl.h"
#include "Platform/AppKit/OpenPanelControl.h"
#include "Platform/AppKit/Pasteboard.h"
#include "Platform/AppKit/StatusBarControl.h"
#include "Platform/AppKit/WindowControl.h"
#include "Platform/AppKit/WorkspaceControl.h"
#include "Platform/Events/EventSystemControl.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/InputSources/InputSourceRegistryControl.h"
#include "Platform/Power/PowerManagementControl.h"
#include "Platform/Privacy/FullDiskAccessControl.h"
#include "Platform/Privacy/SecurityScopedBookmarksControl.h"
#include "Platform/Services/PlatformServices.h"
#include "Platform/Views/ViewHost.h"
#include "PommelboxCore/Config/RuleStore.h"
#include "PommelboxCore/Engine/DiagnosticsRecorder.h"
#include "PommelboxCore/Engine/EngineCoordinator.h"
#include "PommelboxCore/Pro/FinderCopyPath.h"
#include "PommelboxCore/Pro/FinderMenuFile.h"
#include "PommelboxCore/Pro/NewFile.h"
#include "PommelboxCore/Storage/ClipboardHistoryStore.h"
#include "PommelboxCore/Storage/MemoStore.h"
#include "PommelboxCore/Storage/PrivateJSONFile.h"
#include "PommelboxCore/Typo/TypoCorrector.h"
#include "PommelboxCore/WindowsKeys/WindowsKeysContext.h"
#include "PommelboxUI/App/AppWindowsFeature.h"
#include "PommelboxUI/App/EditMenu.h"
#include "PommelboxUI/App/FeatureList.h"
#include "PommelboxUI/Cat/CatController.h"
#include "PommelboxUI/Cat/CatCoordinator.h"
#include "PommelboxUI/Cat/CatFeature.h"
#include "PommelboxUI/Cat/CatSettings.h"
#include "PommelboxUI/Cat/PetView.h"
#include "PommelboxUI/Devices/ConnectionHistoryFeature.h"
#include "PommelboxUI/Diagnostics/DiagnosticsFeature.h"
#include "PommelboxUI/Diagnostics/DiagnosticsModel.h"
#include "PommelboxUI/Features/FeatureServices.h"
#include "PommelboxUI/FunctionKeys/FunctionKeysFeature.h"
#include "PommelboxUI/FunctionKeys/FunctionKeysSetting.h"
#include "PommelboxUI/InputMethod/InputMethodController.h"
#include "PommelboxUI/InputMethod/InputMethodFeature.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/MouseButtons/MouseButtonsFeature.h"
#include "PommelboxUI/MouseButtons/MouseButtonsSetting.h"
#include "PommelboxUI/Notes/ClipboardWatcher.h"
#include "PommelboxUI/Notes/MemosViewModel.h"
#include "PommelboxUI/Notes/NotesFeature.h"
#include "PommelboxUI/Notes/NotesSettings.h"
#include "PommelboxUI/Onboarding/OnboardingWindowController.h"
#include "PommelboxUI/PaneShots.h"
#include "PommelboxUI/Pro/FocusOverlayController.h"
#include "PommelboxUI/Pro/PointerPane.h"
#include "PommelboxUI/Pro/ProController.h"
#include "PommelboxUI/Pro/ProFeature.h"
#include "PommelboxUI/Search/SearchFeature.h"
#include "PommelboxUI/Search/SearchService.h"
#include "PommelboxUI/Search/SearchSettings.h"
#include "PommelboxUI/Settings/SettingsWindowController.h"
#include "PommelboxUI/Settings/ShellPreferences.h"
#include "PommelboxUI/StatusMenu/StatusItemController.h"
#include "PommelboxUI/StatusMenu/StatusMenuModel.h"
#include "PommelboxUI/Switching/SwitchingFeature.h"
#include "PommelboxUI/Switching/SwitchingModel.h"
#include "PommelboxUI/TypoCorrection/TypoCorrectionController.h"
#include "PommelboxUI/TypoCorrection/TypoCorrectionFeature.h"
#include "PommelboxUI/WindowsKeys/WindowsKeysController.h"
#include "PommelboxUI/WindowsKeys/WindowsKeysFeature.h"
#include "Support/AppFeatures.h"
#include "Support/AppLaunchFixture.h"
#include "Support/CapturedLog.h"

namespace pommelbox {
namespace {

namespace files = platform::files;

using testing_support::feature;

// The input method's notifications stay in a folder of the test's own; the
// app takes the Finder extension's URLs.
class AppDelegateTest : public testing_support::AppLaunchFixture {
 protected:
  // Every test of this fixture, and of AppDelegateToolsTest below, which derives from it, launches
  // with these options: the input method's notifications go to the test's own folder, and the app
  // registers the URL scheme that the Finder requests in FinderURLsReachTheProFeature use.
  AppDelegateTest() : AppLaunchFixture({.ownNotifications = true, .services = {.urlSchemes = {"pommelbox"}}}) {}

  // These accessors dereference the delegate and the pointers its features return without a check,
  // so a test calls them only after launch() has built the modules.
  platform::Application& app() { return *services.application(); }
  platform::DefaultsDomain& defaults() { return *services.standardDefaults(); }
  SwitchingFeature& switchingFeature() { return feature<SwitchingFeature>(*delegate); }
  SwitchingModel& switching() { return *switchingFeature().switching(); }
  DiagnosticsModel& diagnostics() { return *feature<DiagnosticsFeature>(*delegate).model(); }
  ShellPreferences& shell() { return *feature<AppWindowsFeature>(*delegate).shell(); }
  StatusMenuModel& statusMenu() { return *feature<AppWindowsFeature>(*delegate).statusMenu(); }
  NotesFeature& notes() { return feature<NotesFeature>(*delegate); }
  SearchService& search() { return *feature<SearchFeature>(*delegate).service(); }
  // Reaches through the windows feature's status item controller to the platform item, the same
  // object the status bar holds and the menu tests open and track.
  platform::StatusItem& statusItem() { return *feature<AppWindowsFeature>(*delegate).statusItem()->statusItem(); }
};

// Needs no launch: configPath is called directly with the support folder of the fixture's machine,
// so nothing is built.
TEST_F(AppDelegateTest, TheRuleFileIsNamedByTheEnvironmentOrTheDefault) {
  // An absent override falls back to RuleStore's default file in the support folder.
  EXPECT_EQ(SwitchingFeature::configPath(std::nullopt, services.applicationSupportFolder()),
            RuleStore::defaultFilePath(services.applicationSupportFolder()));
  EXPECT_EQ(SwitchingFeature::configPath("", services.applicationSupportFolder()),
            RuleStore::defaultFilePath(services.applicationSupportFolder()))
      << "empty counts as absent";
  // A given path comes back as written: the tilde is not expanded, and the support folder passed
  // alongside ("/support") plays no part.
  EXPECT_EQ(SwitchingFeature::configPath("~/rules.json", "/support"), "~/rules.json") << "verbatim";
}

TEST_F(AppDelegateTest, TheLaunchBuildsTheAppAndTheModelStartsTheEngine) {
  // The version passed to the launch is the one the diagnostics model reports below.
  launch({.appVersion = "1.2.3"});
  ASSERT_TRUE(app().mainMenu());
  // The installed main menu compares equal to a freshly made edit menu.
  EXPECT_EQ(*app().mainMenu(), EditMenu::make());
  ASSERT_TRUE(switchingFeature().switching());
  EXPECT_EQ(diagnostics().appVersion(), "1.2.3");
  // The engine records into the recorder the diagnostics read, and the
  // switching model started it.
  EXPECT_EQ(switchingFeature().engine()->diagnostics(), switchingFeature().recorder());
  EXPECT_EQ(diagnostics().recorder(), switchingFeature().recorder());
  // The engine runs and the model reports it running with an ok status line, with nothing done
  // beyond the launch.
  EXPECT_EQ(switchingFeature().engine()->state(), EngineState::running());
  EXPECT_EQ(switching().engineState(), EngineState::running());
  EXPECT_EQ(switching().statusLine(), StatusLine::ok);
  // The launch adds exactly one item to the status bar, and it is the windows feature's item.
  EXPECT_EQ(controlOf(*services.statusBar()).items().size(), 1u);
  EXPECT_EQ(controlOf(*services.statusBar()).items()[0].get(), &statusItem());
  // Every service of search, notes and connection history is built, and the menu state carries its
  // audio part.
  EXPECT_TRUE(feature<SearchFeature>(*delegate).service() && feature<SearchFeature>(*delegate).settings() &&
              notes().settings() && notes().watcher() && notes().clipboard() &&
              feature<ConnectionHistoryFeature>(*delegate).recorder() && statusMenu().menuState().audio);
  // The menu's cat row shows the cat's setting and switches the cat.
  const auto& catModule = *feature<CatFeature>(*delegate).coordinator();
  // The test reads the cat's current setting instead of assuming a default, so it holds either
  // way: one toggle from the menu must flip the setting, the menu row and the stored default
  // together.
  const bool catShown = catModule.settings()->enabled();
  EXPECT_EQ(statusMenu().menuState().option("cat"), catShown);
  statusMenu().perform({MenuAction::ToggleOption{"cat"}});
  EXPECT_EQ(catModule.settings()->enabled(), !catShown);
  EXPECT_EQ(statusMenu().menuState().option("cat"), !catShown);
  // boolOnly reads the value stored under the key as a bool, so the toggle is written through to
  // the defaults at once, without a settle.
  EXPECT_EQ(defaults().boolOnly(CatSettings::enabledKey), !catShown) << "kept in the defaults";
}

// Each phase in its own order, which is not the build order: every module
// is built, in the delegate's one list; then the start (what ran before the
// rules first, the windows last), the permission retry and the quit each
// go their own way over that list. The retry runs from the launch until the
// quit, and never after.
TEST_F(AppDelegateTest, TheLaunchTheRetryAndTheQuitCallTheModulesInTheirOrder) {
  // One row of a phase table: the name of the call and the modules that receive it, in the order
  // they receive it.
  struct Calls {
    const char* call;
    std::vector<std::string> modules;
  };
  // The start covers every module but mouseButtons; the windows module comes last, so the
  // onboarding it opens sees every other module already started.
  const std::vector<Calls> launchOrder = {
      {"start",
       {"audio", "connectionHistory", "deviceProfiles", "updates", "switching", "pro", "search", "notes", "windowsKeys",
        "typoCorrection", "inputMethod", "cat", "drawer", "battery", "appWindows"}},
  };
  // Only these seven modules take part in the permission retry, in this order, which differs from
  // both the build order and the start order.
  const std::vector<Calls> retryOrder = {
      {"retry", {"search", "inputMethod", "switching", "pro", "windowsKeys", "typoCorrection", "mouseButtons"}},
  };
  // The quit makes three passes: a first stop, then the flushes, then a second stop. Notes is
  // flushed before it is stopped, and switching, which holds the engine, is stopped last.
  const std::vector<Calls> quitOrder = {
      {"stop", {"updates", "cat", "drawer", "search"}},
      {"flush", {"notes", "battery", "audio", "connectionHistory", "deviceProfiles"}},
      {"stop", {"notes", "pro", "windowsKeys", "typoCorrection", "switching"}},
  };
  // Flattens a table into "module call" strings in row order. For example, quitOrder gives
  // "updates stop", "cat stop", "drawer stop", "search stop", then "notes flush" and onward, the
  // form the phaseCalls results are compared against.
  const auto expected = [](const std::vector<Calls>& table) {
    std::vector<std::string> calls;
    for (const auto& row : table)
      for (const std::string& module : row.modules) calls.push_back(module + " " + row.call);
    return calls;
  };

  // The Windows keys are switched on before the launch so that their tap exists and the retry has
  // something to bring back.
  ASSERT_TRUE(defaults().set(WindowsKeysController::enabledKey, platform::PlistValue(true)));
  launch();
  const AppFeatureList& modules = delegate->features();
  // The feature list's names, in list order, equal the support's list of app modules; the three
  // phases below are checked against this same list.
  EXPECT_EQ(testing_support::namesOf(modules), testing_support::appModules);
  EXPECT_EQ(testing_support::phaseCalls(modules, startFeatures), expected(launchOrder));
  EXPECT_EQ(testing_support::phaseCalls(modules, retryFeatures), expected(retryOrder));
  EXPECT_EQ(testing_support::phaseCalls(modules, quitFeatures), expected(quitOrder));

  // The Windows keys' retry brings back their tap, gone as at the quit,
  // while the app runs; after its quit nothing does.
  auto& events = controlOf(*services.eventSystem());
  // Counted while every tap runs. Stopping the Windows keys' feature must remove exactly one tap,
  // its own.
  const std::size_t running = events.taps().size();
  feature<WindowsKeysFeature>(*delegate).stop();
  ASSERT_EQ(events.taps().size(), running - 1);
  // A single retry interval is enough for the tap to come back.
  runFor(AppDelegate::permissionRetryInterval);
  EXPECT_EQ(events.taps().size(), running) << "retried";
  app().terminate();
  // The quit stops every tap, the Windows keys' tap and the engine's alike.
  EXPECT_TRUE(events.taps().empty()) << "every tap stopped";
  // Three more intervals after the quit show that the retry timer ended with it.
  runFor(3 * AppDelegate::permissionRetryInterval);
  EXPECT_TRUE(events.taps().empty()) << "no retry after the quit";
}

TEST_F(AppDelegateTest, AModuleThatFailsToStartLeavesTheOthersStarted) {
  ASSERT_TRUE(defaults().set(WindowsKeysController::enabledKey, platform::PlistValue(true)));
  ASSERT_TRUE(defaults().set(NotesSettings::clipboardEnabledKey, platform::PlistValue(true)));
  // Without Accessibility the Windows keys' tap cannot start; nothing else
  // the launch starts needs it.
  controlOf(*services.accessibility()).revoke();
  // Set before the launch, so the typo corrector's context can only hold this bundle ID if the
  // start told it of the application in front.
  controlOf(*services.workspace())
      .setFrontmostApplication(
          platform::RunningApplication{.bundleIdentifier = "com.apple.TextEdit", .localizedName = "TextEdit"});
  launch();

  // Reported as the controller reports it, with the switch left on.
  const auto& windowsKeys = feature<WindowsKeysFeature>(*delegate).controller();
  // The failure is shown as the controller's localized notice. The user's switch stays on, and the
  // menu row still shows it on.
  EXPECT_EQ(windowsKeys->notice(), L10n::t(L10n::Key::windowsKeysNoPermission));
  EXPECT_TRUE(windowsKeys->isEnabled());
  EXPECT_EQ(statusMenu().menuState().option("windowsKeys"), true);
  // The ones before it run, and the ones after it were started all the
  // same: typo correction, next, heard of the application in front, and
  // the windows, last, opened the onboarding.
  EXPECT_EQ(switching().engineState(), EngineState::running());
  EXPECT_TRUE(notes().watcher()->isRunning());
  const auto& typo = *feature<TypoCorrectionFeature>(*delegate).controller();
  EXPECT_EQ(typo.context().frontmostBundleID, "com.apple.TextEdit");
  EXPECT_EQ(typo.notice(), std::nullopt);
  const auto& onboarding = feature<AppWindowsFeature>(*delegate).onboardingWindow();
  EXPECT_TRUE(onboarding->window() && onboarding->window()->isVisible());
  // Counted while the Windows keys' tap is missing, so the next retry must add exactly one tap.
  const std::size_t taps = controlOf(*services.eventSystem()).taps().size();

  // The next retry once Accessibility is granted brings it up.
  controlOf(*services.accessibility()).grant();
  // Once Accessibility is granted, one retry interval clears the notice and adds the tap.
  runFor(AppDelegate::permissionRetryInterval);
  EXPECT_EQ(windowsKeys->notice(), std::nullopt);
  EXPECT_EQ(controlOf(*services.eventSystem()).taps().size(), taps + 1);
}

// Every alternative of MenuAction, each as made by default.
template <std::size_t... Index>
std::vector<MenuAction> everyMenuAction(std::index_sequence<Index...>) {
  // The pack expands to one default-constructed value of each alternative in MenuAction's variant;
  // for a variant of N alternatives it yields N actions. Every alternative must therefore be
  // default-constructible.
  return {MenuAction{std::variant_alternative_t<Index, decltype(MenuAction::value)>{}}...};
}

// Each action of the status menu is carried out by exactly one module's
// part. The table is the variant's own alternatives and the toggle rows
// the menu shows: a new action or row is in it without a line here.
TEST_F(AppDelegateTest, EveryMenuActionHasExactlyOnePartThatCarriesItOut) {
  launch();
  // The index sequence runs over every alternative of the variant, so a newly added alternative is
  // tested with no change here.
  auto actions = everyMenuAction(std::make_index_sequence<std::variant_size_v<decltype(MenuAction::value)>>());
  // A ToggleOption made by default names no row, so it is dropped and replaced by one toggle for
  // each row the launched menu shows.
  std::erase_if(actions, [](const MenuAction& action) { return action.is<MenuAction::ToggleOption>(); });
  const std::vector<MenuOption> options = statusMenu().menuState().options;
  // Without rows the toggles would not be tested at all, so an empty list fails the test.
  ASSERT_FALSE(options.empty());
  for (const MenuOption& option : options) actions.push_back({MenuAction::ToggleOption{option.id}});
  // claimants counts the parts that would carry the action out: zero means nothing handles it, and
  // two or more means it would be carried out more than once. name(action) labels each failure.
  for (const MenuAction& action : actions) EXPECT_EQ(statusMenu().claimants(action), 1u) << name(action);
}

TEST_F(AppDelegateTest, OnlyTheModelStartsTheEngine) {
  // With the engine switched off in the defaults, the engine is still built but stays stopped and
  // the status line reads paused, so the launch alone does not start it.
  ASSERT_TRUE(defaults().set("engineEnabled", platform::PlistValue(false)));
  launch();
  EXPECT_EQ(switchingFeature().engine()->state(), EngineState::stopped());
  EXPECT_EQ(switching().statusLine(), StatusLine::paused);
}

TEST_F(AppDelegateTest, AnotherRunningCopyIsBroughtForwardAndNothingIsBuilt) {
  // A running application with the app's own bundle identifier stands for a copy started earlier.
  const auto other = controlOf(*services.workspace())
                         .launch({.bundleIdentifier = "net.pommelfield.pommelbox", .localizedName = "Pommelbox"});
  launch({.bundleIdentifier = "net.pommelfield.pommelbox"});
  // The copy found is activated exactly once, by its process identifier and with empty options.
  EXPECT_EQ(controlOf(*services.workspace()).activations(),
            (std::vector<platform::Workspace::Control::Activation>{{other.processIdentifier, {}}}));
  EXPECT_TRUE(app().isTerminated());
  // The main menu is installed before the check for another copy, so it exists even though the app
  // quits.
  EXPECT_TRUE(app().mainMenu()) << "the menu comes first";
  // Nothing past that check runs: no module, no status item, and no rule file written to the
  // support folder.
  EXPECT_TRUE(delegate->features().empty());
  EXPECT_TRUE(controlOf(*services.statusBar()).items().empty());
  EXPECT_FALSE(files::exists(RuleStore::defaultFilePath(services.applicationSupportFolder())));
}

TEST_F(AppDelegateTest, NoCopyOfItsOwnIsNoOtherCopy) {
  // A running application with a different bundle identifier does not count as another copy, so
  // the launch goes on as usual.
  controlOf(*services.workspace()).launch({.bundleIdentifier = "net.example.other", .localizedName = "Other"});
  launch({.bundleIdentifier = "net.pommelfield.pommelbox"});
  EXPECT_FALSE(app().isTerminated());
  EXPECT_TRUE(switchingFeature().switching());
  EXPECT_TRUE(controlOf(*services.workspace()).activations().empty());
}

TEST_F(AppDelegateTest, InputMonitoringIsAskedOnlyWhenMissingAndTheOnboardingIsDone) {
  const struct {
    bool granted;
    bool onboarded;
    int requests;
  } cases[] = {{false, true, 1}, {false, false, 0}, {true, true, 0}};
  for (const auto& c : cases) {
    // Each case gets a fresh simulated machine, so the defaults and the event system's request
    // count of one case never carry into the next; the fixture's own machine is not used.
    testing_support::SimulatedMachine caseMachine;
    platform::PlatformServices& machine = caseMachine.services;
    controlOf(*machine.eventSystem()).setListenEventAccess(c.granted);
    ASSERT_TRUE(machine.standardDefaults()->set("onboardingCompleted", platform::PlistValue(c.onboarded)));
    // The delegate is built and launched by hand on the case's machine instead of through the
    // fixture's launch().
    auto appDelegate = std::make_shared<AppDelegate>(machine, LaunchOptions{});
    machine.application()->setDelegate(appDelegate);
    machine.application()->finishLaunching();
    EXPECT_EQ(controlOf(*machine.eventSystem()).listenAccessRequests(), c.requests)
        << "granted " << c.granted << " onboarded " << c.onboarded;
    // The status line shows the missing permission exactly when access is not granted, whether or
    // not it was requested.
    EXPECT_EQ(feature<SwitchingFeature>(*appDelegate).switching()->statusLine() == StatusLine::permissionMissing,
              !c.granted);
    // Quitting within the iteration stops the case's modules before caseMachine goes out of scope.
    machine.application()->terminate();
  }
}

TEST_F(AppDelegateTest, TheAppsTimersRepeatInTheDefaultMode) {
  launch();
  // The search snapshot timer saves every 600 s, repeats, and has no tolerance.
  const auto& save = feature<SearchFeature>(*delegate).snapshotTimer();
  ASSERT_TRUE(save);
  EXPECT_EQ(save->interval(), 600);
  EXPECT_TRUE(save->repeats());
  EXPECT_EQ(save->tolerance(), 0);

  // The retry: every 2 s on the dot, and not while the status menu is open.
  // Each one starts again an engine whose tap the system took away.
  auto& events = controlOf(*services.eventSystem());
  // Disables every listen-only tap as the system does on a timeout, then settles so the engine
  // hears of it. The assertion makes sure the engine really is degraded for that reason before any
  // retry is expected.
  const auto takeTheEnginesTap = [&] {
    for (const auto& tap : events.taps())
      if (tap->options() == platform::TapOptions::listenOnly)
        events.disableTap(*tap, platform::EventType::tapDisabledByTimeout, false);
    settle();
    ASSERT_EQ(switching().engineState(), EngineState::degraded(DegradedReason::tapDisabled));
  };
  const auto retried = [&] { return switching().engineState() == EngineState::running(); };
  takeTheEnginesTap();
  // Right after the launch, the first retry is due 2.0 s after the start: 1.9 s leaves it pending,
  // and 0.1 s more reaches it.
  runFor(1.9);
  EXPECT_FALSE(retried());
  runFor(0.1);
  EXPECT_TRUE(retried());
  takeTheEnginesTap();
  auto& bar = controlOf(*services.statusBar());
  // While the status menu is open and tracked for 5 s, the run loop leaves default mode, so the 2
  // s retry timer does not fire even though more than one interval passes.
  ASSERT_TRUE(bar.openMenu(statusItem()));
  bar.track(statusItem(), 5);
  EXPECT_FALSE(retried());
  bar.closeMenu(statusItem());
  // After the menu closes, each of four intervals retries again, so the timer keeps repeating.
  for (int turn = 0; turn < 4; ++turn) {
    runFor(AppDelegate::permissionRetryInterval);
    EXPECT_TRUE(retried()) << "turn " << turn;
    takeTheEnginesTap();
  }
}

TEST_F(AppDelegateTest, ThePermissionRetryStartsTheEngineOnceInputMonitoringIsGranted) {
  controlOf(*services.eventSystem()).setListenEventAccess(false);
  launch();
  // Without Input Monitoring at the launch, the engine waits, degraded, for the permission.
  ASSERT_EQ(switching().engineState(), EngineState::degraded(DegradedReason::permissionMissing));
  controlOf(*services.eventSystem()).setListenEventAccess(true);

  // Not while the status menu is open: the retry is a default-mode timer.
  auto& bar = controlOf(*services.statusBar());
  auto& item = statusItem();
  ASSERT_TRUE(bar.openMenu(item));
  bar.track(item, 5);
  // The permission is already granted, yet the engine stays degraded while the menu tracks,
  // because the retry timer runs only in default mode.
  EXPECT_EQ(switching().engineState(), EngineState::degraded(DegradedReason::permissionMissing));
  bar.closeMenu(item);

  // 2.1 s after the menu closes covers at least one full retry interval.
  runFor(2.1);
  EXPECT_EQ(switching().engineState(), EngineState::running());
  EXPECT_EQ(switching().statusLine(), StatusLine::ok);
}

TEST_F(AppDelegateTest, TheRetryRefreshesSearchOnlyWhileItWaitsForItsPermission) {
  ASSERT_TRUE(files::createDirectories(dir.file("tree")));
  ASSERT_TRUE(defaults().set(SearchSettings::enabledKey, platform::PlistValue(true)));
  // The search root is a folder made in the test's directory, so a refresh has a real tree to
  // index.
  ASSERT_TRUE(defaults().set(SearchSettings::rootKey, platform::PlistValue(dir.file("tree"))));
  controlOf(*services.fullDiskAccess()).revoke();
  launch();
  settle();
  // The settle lets the launch's refresh finish, which stops at the missing Full Disk Access.
  ASSERT_TRUE(search().state().is<SearchState::NeedsPermission>());
  // 4.1 s covers two retries; with the permission still missing, the state is unchanged.
  runFor(4.1);
  EXPECT_TRUE(search().state().is<SearchState::NeedsPermission>());

  controlOf(*services.fullDiskAccess()).grant();
  // After the grant, the next retry refreshes the service and it leaves NeedsPermission.
  runFor(2.1);
  EXPECT_FALSE(search().state().is<SearchState::NeedsPermission>()) << "refreshed at the next retry";
  // The test ends without a quit, so the search service is shut down here by hand.
  search().shutdown();
}

TEST_F(AppDelegateTest, SystemEventsAndSourceChangesReachTheModelAndTheEngineOnce) {
  // The input source is installed before the launch, so the model lists it from the start and the
  // user can select it below.
  controlOf(*services.inputSources())
      .installKeyboard("com.apple.inputmethod.Korean.2SetKorean", "2-Set Korean",
                       platform::InputSourceRegistry::typeKeyboardInputMode, {"ko"});
  launch();
  // The diagnostics are turned on before the sleep and wake notices, whose resets are then read
  // back from the shared recorder.
  diagnostics().setDiagnosticsVisible(true);
  controlOf(*services.workspace()).willSleep();
  controlOf(*services.workspace()).didWake();
  runFor(0.1);
  std::vector<ResetReason> resets;
  for (const DiagnosticEntry& entry : diagnostics().recorder()->entries())
    if (const auto* event = entry.kind.asEngine())
      if (const auto* reset = event->as<EngineEvent::Reset>()) resets.push_back(reset->reason);
  // A sleep followed by a wake gives exactly two engine resets, in that order, so each notice
  // reaches the engine once.
  EXPECT_EQ(resets, (std::vector<ResetReason>{ResetReason::sleep, ResetReason::wake}));

  controlOf(*services.inputSources()).userSelect("com.apple.inputmethod.Korean.2SetKorean");
  runFor(0.1);
  // A source the user selects becomes the model's current source after the notice is delivered.
  EXPECT_EQ(switching().currentSourceID(), "com.apple.inputmethod.Korean.2SetKorean");

  const auto before = switching().sources().size();
  controlOf(*services.inputSources()).installKeyboard("com.apple.keylayout.Russian", "Russian");
  runFor(0.1);
  // Installing another keyboard adds exactly one source to the model's list.
  EXPECT_EQ(switching().sources().size(), before + 1);
}

TEST_F(AppDelegateTest, TheCatFollowsTheMenuRowShowsANewSourceOnceAndStopsAtTheQuit) {
  controlOf(*services.inputSources())
      .installKeyboard("com.apple.inputmethod.Korean.2SetKorean", "2-Set Korean",
                       platform::InputSourceRegistry::typeKeyboardInputMode, {"ko"});
  // Stored as a plain bool, with no explicit PlistValue, before the launch, so the cat starts with
  // its panel shown.
  ASSERT_TRUE(defaults().set(CatSettings::enabledKey, true));
  launch();
  CatController& cat = *feature<CatFeature>(*delegate).controller();
  ASSERT_TRUE(cat.panel());
  EXPECT_TRUE(cat.panel()->isVisible());
  EXPECT_EQ(statusMenu().menuState().option("cat"), true);
  // The coordinator holds the same controller the feature exposes, so the menu row and the panel
  // act on a single cat.
  EXPECT_EQ(feature<CatFeature>(*delegate).coordinator()->cat().get(), &cat);

  // Each toggle from the menu hides or shows the panel after a settle; switching it off also
  // stores false in the defaults.
  statusMenu().perform({MenuAction::ToggleOption{"cat"}});
  settle();
  EXPECT_FALSE(cat.panel()->isVisible());
  EXPECT_EQ(defaults().boolOnly(CatSettings::enabledKey), false);
  statusMenu().perform({MenuAction::ToggleOption{"cat"}});
  settle();
  EXPECT_TRUE(cat.panel()->isVisible());

  controlOf(*services.inputSources()).userSelect("com.apple.inputmethod.Korean.2SetKorean");
  runFor(0.1);
  // Selecting a source puts the model's current label on the cat's badge.
  EXPECT_EQ(cat.petView()->badge, switching().currentSourceLabel());
  // After 3 s the badge is gone, and a second notice about the same source does not bring it back.
  runFor(3);
  EXPECT_FALSE(cat.petView()->badge);
  switching().currentSourceChanged();  // the same source again
  EXPECT_FALSE(cat.petView()->badge);

  // The panel is moved just before the quit, so the saved origin must come from the quit itself.
  cat.panel()->setFrameOrigin({200, 100});
  app().terminate();
  // The quit closes the panel and hides the cat; the origin of (200, 100) is kept in the cat's
  // settings.
  EXPECT_FALSE(cat.panel());
  EXPECT_FALSE(cat.isShown());
  EXPECT_EQ(feature<CatFeature>(*delegate).coordinator()->settings()->savedOrigin(), (CatPoint{200, 100}));
}

TEST_F(AppDelegateTest, TheFrontAppsKindReachesTheEngine) {
  launch();
  auto& workspace = controlOf(*services.workspace());
  // A bundle identifier the engine counts as a guest OS console sets the engine's frontmost kind;
  // an ordinary application clears it to nullopt.
  workspace.setFrontmostApplication(
      platform::RunningApplication{.bundleIdentifier = "com.parallels.desktop.console", .localizedName = "Parallels"});
  runFor(0.1);
  EXPECT_EQ(switchingFeature().engine()->frontmostRemoteKind(), RemoteApps::Kind::guestOS);
  workspace.setFrontmostApplication(
      platform::RunningApplication{.bundleIdentifier = "com.apple.TextEdit", .localizedName = "TextEdit"});
  runFor(0.1);
  EXPECT_EQ(switchingFeature().engine()->frontmostRemoteKind(), std::nullopt);
}

// Each of the engine, the Windows keys and typo correction learns of the
// application in front on its own: the Windows keys work out its kind too.
TEST_F(AppDelegateTest, AFrontAppChangeReachesBothControllersAfterTheEngine) {
  launch();
  const auto& windowsKeys = *feature<WindowsKeysFeature>(*delegate).controller();
  const auto& typo = *feature<TypoCorrectionFeature>(*delegate).controller();
  // Each case gives the bundle ID reported as in front and the kind expected for it. The last case
  // has no bundle ID at all, and every context must then show none.
  const struct {
    std::optional<std::string> bundleID;
    std::optional<RemoteApps::Kind> kind;
  } cases[] = {
      {"com.teamviewer.TeamViewer", RemoteApps::Kind::remoteScreen},
      {"com.parallels.desktop.console", RemoteApps::Kind::guestOS},
      {"com.apple.TextEdit", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  auto& workspace = controlOf(*services.workspace());
  for (const auto& c : cases) {
    // The trace names the failing case, with "no bundle id" for the nullopt case.
    SCOPED_TRACE(c.bundleID.value_or("no bundle id"));
    // Only the bundle identifier is given; the localized name is left at its default.
    workspace.setFrontmostApplication(platform::RunningApplication{.bundleIdentifier = c.bundleID});
    runFor(0.1);
    // After a single delivery, the engine and the Windows keys agree on the kind, and both
    // controllers hold the same bundle ID.
    EXPECT_EQ(switchingFeature().engine()->frontmostRemoteKind(), c.kind);
    EXPECT_EQ(windowsKeys.context().frontmostBundleID, c.bundleID);
    EXPECT_EQ(windowsKeys.context().remoteKind, c.kind);
    EXPECT_EQ(typo.context().frontmostBundleID, c.bundleID);
  }
}

TEST_F(AppDelegateTest, SettingsChangesReachTheirServices) {
  launch();
  notes().settings()->setRetentionDays(30);
  notes().settings()->setMaxCount(1000);
  // Right after the setter, the history still has its earlier retention of 7 days, 7 × 86400 =
  // 604800 s, because the change is delivered on the main queue.
  EXPECT_EQ(notes().history()->retention(), 7 * 86400.0) << "delivered on the main queue";
  settle();
  // After the settle, 30 days arrive as 30 × 86400 = 2592000 s, along with the new limit of 1000
  // entries.
  EXPECT_EQ(notes().history()->retention(), 2592000.0);
  EXPECT_EQ(notes().history()->maxCount(), 1000);

  notes().settings()->setClipboardEnabled(true);
  settle();
  EXPECT_TRUE(notes().watcher()->isRunning());

  // Without Full Disk Access a refresh of the search service waits for it.
  controlOf(*services.fullDiskAccess()).revoke();
  // Switching search on does not refresh at once: the state stays Off until the delivery, and then
  // it waits in NeedsPermission.
  feature<SearchFeature>(*delegate).settings()->setEnabled(true);
  EXPECT_TRUE(search().state().is<SearchState::Off>());
  runFor(0.1);
  EXPECT_TRUE(search().state().is<SearchState::NeedsPermission>()) << "refreshed";
}

TEST_F(AppDelegateTest, QuitFromTheMenuWritesAWaitingMemoAndFlushesTheClipboard) {
  launch();
  // Both texts are left pending before the quit, so only the quit can have written them to their
  // files.
  notes().memos()->edit("remember the milk");
  notes().history()->add("copied just now", std::nullopt);
  auto& bar = controlOf(*services.statusBar());
  auto& item = statusItem();
  ASSERT_TRUE(bar.openMenu(item));
  // The quit item is found by its localized title and chosen from the open menu, the way a user
  // quits.
  ASSERT_TRUE(bar.choose(item, L10n::t(L10n::Key::menuQuit)));
  ASSERT_TRUE(app().isTerminated());

  const auto memos =
      files::readFile(PrivateJSONFile::defaultURL(MemoStore::fileName, services.applicationSupportFolder()));
  ASSERT_TRUE(memos);
  EXPECT_NE(memos->find("remember the milk"), std::string::npos);
  const auto history = files::readFile(
      PrivateJSONFile::defaultURL(ClipboardHistoryStore::fileName, services.applicationSupportFolder()));
  ASSERT_TRUE(history);
  EXPECT_NE(history->find("copied just now"), std::string::npos);
  // The same quit stops the engine and the clipboard watcher.
  EXPECT_EQ(switchingFeature().engine()->state(), EngineState::stopped());
  EXPECT_FALSE(notes().watcher()->isRunning());
}

TEST_F(AppDelegateTest, QuitRetriesAMemoSaveThatFailedEarlier) {
  launch();
  // While a folder stands at the memo file's path the save fails and the
  // memo stays pending in the store; by the quit the path is free again.
  const std::string path = PrivateJSONFile::defaultURL(MemoStore::fileName, services.applicationSupportFolder());
  // A folder at the memo file's path makes the save fail, since the file cannot be written over a
  // folder.
  ASSERT_TRUE(files::createDirectories(path));
  notes().memos()->edit("call the bank");
  // Waiting one save delay and a little more lets the delayed save run and fail; the memo then
  // stays pending in the store.
  runFor(MemosViewModel::saveDelay + 0.1);
  // The path is freed before the quit, so the quit's retry of the save can succeed.
  ASSERT_TRUE(files::removeItem(path));

  app().terminate();

  const auto memos = files::readFile(path);
  ASSERT_TRUE(memos);
  EXPECT_NE(memos->find("call the bank"), std::string::npos);
}

TEST_F(AppDelegateTest, TheKeyboardControllersAreBuiltStartedRetriedAndStopped) {
  ASSERT_TRUE(defaults().set(WindowsKeysController::enabledKey, platform::PlistValue(true)));
  ASSERT_TRUE(defaults().set(MouseButtonsSetting::enabledKey, platform::PlistValue(true)));
  auto& events = controlOf(*services.eventSystem());
  launch();
  const auto& windowsKeys = feature<WindowsKeysFeature>(*delegate).controller();
  const auto& mouseButtons = feature<MouseButtonsFeature>(*delegate).setting();
  // The status menu shows the modules' controllers and relays their changes.
  const auto& functionKeys = feature<FunctionKeysFeature>(*delegate).setting();
  const auto& inputMethod = feature<InputMethodFeature>(*delegate).controller();
  // The status menu shows the function keys' standard setting and the input method's menu state as
  // the controllers hold them.
  EXPECT_EQ(statusMenu().menuState().option("functionKeys"), functionKeys->standard());
  EXPECT_EQ(statusMenu().menuState().ime, inputMethod->menuState());
  int changes = 0;
  // Counts every change the status menu announces. One send from the typo controller and one from
  // the input method give 2, so each change is relayed exactly once.
  auto relayed = statusMenu().objectWillChange().subscribe([&] { ++changes; }, nullptr);
  feature<TypoCorrectionFeature>(*delegate).controller()->objectWillChange().send();
  inputMethod->objectWillChange().send();
  EXPECT_EQ(changes, 2);
  // Cancelled before the rest of the test, so later changes do not reach a counter that has done
  // its job.
  relayed.cancel();
  PaneParts parts;
  feature<MouseButtonsFeature>(*delegate).addPaneParts(parts);
  // The mouse buttons module puts a card maker under the Pointer pane's slot; called with default
  // privacy panes, it has to produce a card.
  const auto mouseButtonsCard = parts.take(PointerPaneSlots::mouseButtonsCard)(PrivacyPanes{});
  ASSERT_TRUE(mouseButtonsCard) << "the Pointer pane's card";
  {
    // The card switches the module's own setting.
    platform::views::ViewHost card({640, 300}, [&] { return *mouseButtonsCard; });
    const auto toggle = platform::views::By::text(L10n::t(L10n::Key::mouseButtonsToggle));
    ASSERT_TRUE(card.setOn(toggle, false));
    EXPECT_FALSE(mouseButtons->enabled());
    ASSERT_TRUE(card.setOn(toggle, true));
    EXPECT_TRUE(mouseButtons->enabled());
  }
  feature<InputMethodFeature>(*delegate).addPaneParts(parts);
  // The input method module fills the onboarding's set-up slot with its own controller; an empty
  // slot yields nullptr and fails.
  EXPECT_EQ(parts.take(OnboardingWindowSlots::inputMethodSetup)().value_or(nullptr), inputMethod)
      << "the onboarding's set-up step";
  // The switching model watches events through the machine's own event monitors.
  EXPECT_EQ(switching().eventMonitors(), services.eventMonitors());
  // Started after the model: the Windows keys run, their notice clear.
  EXPECT_TRUE(windowsKeys->isEnabled());
  EXPECT_EQ(windowsKeys->notice(), std::nullopt);
  EXPECT_FALSE(mouseButtons->needsAccessibility());
  EXPECT_EQ(statusMenu().menuState().option("windowsKeys"), true);
  // Counted with every tap running, for comparison after the permission is revoked and granted
  // again.
  const std::size_t running = events.taps().size();

  // The retry notices a withdrawn permission.
  controlOf(*services.accessibility()).revoke();
  // A 2 s wait gives one retry interval: the retry notices the revoked Accessibility, shows the
  // notice and drops at least one tap.
  runFor(2);
  EXPECT_EQ(windowsKeys->notice(), L10n::t(L10n::Key::windowsKeysNoPermission));
  EXPECT_LT(events.taps().size(), running);
  controlOf(*services.accessibility()).grant();
  // After the grant, the next retry clears the notice and restores the same number of taps.
  runFor(2);
  EXPECT_EQ(windowsKeys->notice(), std::nullopt);
  EXPECT_EQ(events.taps().size(), running);

  app().terminate();
  EXPECT_EQ(switchingFeature().engine()->state(), EngineState::stopped());
  // The quit stops the engine, while the Windows keys' user switch stays on.
  EXPECT_TRUE(windowsKeys->isEnabled()) << "stopping the tap is no switching off";
}

TEST_F(AppDelegateTest, TerminatingAfterAnEarlyExitStopsNothing) {
  // Another copy is running, so the launch exits early, as in
  // AnotherRunningCopyIsBroughtForwardAndNothingIsBuilt.
  controlOf(*services.workspace()).launch({.bundleIdentifier = "net.pommelfield.pommelbox"});
  launch({.bundleIdentifier = "net.pommelfield.pommelbox"});
  EXPECT_TRUE(app().isTerminated());
  // Calling the terminate handler again after the early exit finds no modules, so it stops nothing
  // and leaves no tap.
  delegate->applicationWillTerminate();
  EXPECT_TRUE(delegate->features().empty()) << "nothing built, nothing to stop";
  EXPECT_TRUE(controlOf(*services.eventSystem()).taps().empty());
}

// The tool features through the launch: their hot keys only once started,
// the Finder menu file and requests, the power source, the quit's teardowns.
class AppDelegateToolsTest : public AppDelegateTest {
 protected:
  // Like the fixture's accessors, this dereferences without a check and is called only after a
  // launch.
  ProController& pro() { return *feature<ProFeature>(*delegate).controller(); }
  // Counts the registered hot keys whose signature equals the four-character code made from
  // "PBOX", which marks the tool features' keys. The optional code is dereferenced, so the
  // conversion must succeed.
  std::size_t toolHotKeys() {
    std::size_t count = 0;
    for (const auto& key : controlOf(*services.hotKeys()).registered())
      if (key.id.signature == *platform::fourCharCode(std::string_view("PBOX"))) ++count;
    return count;
  }
  // None while the file cannot be read (not written yet).
  std::optional<std::string> finderMenu() {
    // The file stays unread until it has been written, or after a test removes it.
    platform::Result<std::string> contents = files::readFile(FinderMenuFile::url(services.applicationSupportFolder()));
    return contents ? std::optional<std::string>(std::move(*contents)) : std::nullopt;
  }
};

// The app's modules as the launch builds them, started and quit through
// the phases, where modules of the test's own standing in for the tool
// features and the Windows keys look at the machine as those are called.
TEST_F(AppDelegateToolsTest, NoHotKeyBeforeTheStartSixAfterAndTheTeardownsBeforeTheWindowsKeysStop) {
  std::optional<std::size_t> keysAtStart, keysAtWindowsKeysStop;
  std::optional<bool> heldAtWindowsKeysStop;
  const LaunchOptions launchOptions;
  // The modules are built through FeatureServices on the fixture's machine, with default launch
  // options, a fresh status menu model and a callback that does nothing, so no delegate and no
  // launch() take part.
  FeatureServices built(services, launchOptions, StatusMenuModel::create(), [] {});
  addFeatures(built);
  // standIns wraps each built module. The callback gets the module, the name of the call and the
  // real call as make; it records its snapshot before calling make, so each snapshot shows the
  // machine just before that module's own call runs.
  const AppFeatureList modules = testing_support::standIns(
      built.features(), [&](const AppFeature& module, std::string_view call, const std::function<void()>& make) {
        if (module.name() == "pro" && call == "start") keysAtStart = toolHotKeys();
        if (module.name() == "windowsKeys" && call == "stop") {
          keysAtWindowsKeysStop = toolHotKeys();
          heldAtWindowsKeysStop = !controlOf(*services.power()).activeAssertions().empty();
        }
        make();
      });
  startFeatures(modules);
  // At pro's start no tool hot key is registered yet; after the start phase there are six.
  EXPECT_EQ(keysAtStart, 0u) << "built and handed to the model without a hot key";
  EXPECT_EQ(toolHotKeys(), 6u) << "five window actions and the focus toggle";

  ProController& tools = *built.feature<ProFeature>().controller();
  StatusMenuModel& menu = *built.statusMenu();
  // Keeping the Mac awake forever holds a power assertion, and switching focus on shows the
  // overlay, so the quit has both to tear down.
  tools.setKeepAwake(KeepAwakeMode::forever);
  tools.setFocus(true);
  EXPECT_TRUE(menu.menuState().pro->focusEnabled) << "the menu shows the module's controller";
  // The status item's indicators are the ones the tool controller reports.
  EXPECT_EQ(menu.statusItemAppearance().indicators, tools.statusIndicators());
  ASSERT_FALSE(controlOf(*services.power()).activeAssertions().empty());
  const auto& overlay = built.feature<ProFeature>().focusOverlay();
  ASSERT_TRUE(overlay->isShowing());
  quitFeatures(modules);
  // At the Windows keys' stop, the tool hot keys and the power assertion are already gone, so the
  // tool teardowns run before the Windows keys stop.
  EXPECT_EQ(keysAtWindowsKeysStop, 0u);
  EXPECT_EQ(heldAtWindowsKeysStop, false);
  EXPECT_FALSE(overlay->isShowing());
  // The quit hides the overlay but keeps the stored focus setting true.
  EXPECT_EQ(defaults().boolOnly("proFocusEnabled"), true) << "dimming comes back at the next launch";
}

TEST_F(AppDelegateToolsTest, TheFinderMenuFileIsWrittenAtLaunchAndAtEachNewSet) {
  // Before the launch, openTerminal is already disabled in the defaults; the launch writes the
  // file from that list.
  ASSERT_TRUE(defaults().set("finderMenuDisabled", platform::PlistValue::Array{"openTerminal"}));
  launch();
  EXPECT_EQ(finderMenu(), "openTerminal");
  pro().setFinderItem(FinderMenuItem::copyPath, false);
  // The file lists the disabled items one per line, here copyPath then openTerminal, and it is
  // rewritten within the setter, with no settle.
  EXPECT_EQ(finderMenu(), "copyPath\nopenTerminal") << "at once";

  // The same set again writes nothing: a file removed stays away.
  ASSERT_EQ(std::remove(FinderMenuFile::url(services.applicationSupportFolder()).c_str()), 0);
  pro().setFinderItem(FinderMenuItem::copyPath, false);
  settle();
  EXPECT_EQ(finderMenu(), std::nullopt);
  pro().setFinderItem(FinderMenuItem::openTerminal, true);
  pro().setFinderItem(FinderMenuItem::copyPath, true);
  // Once both items are enabled again, the file is written empty: it exists with no content, which
  // differs from the nullopt of a missing file.
  EXPECT_EQ(finderMenu(), "");
}

// The Finder pane as the app shows it: each switch stored and the file the
// extension reads written again at once.
TEST_F(AppDelegateToolsTest, TheFinderPaneSwitchesItemsIntoTheExtensionsFile) {
  launch();
  const auto& settingsWindow = feature<AppWindowsFeature>(*delegate).settingsWindow();
  // The settings window is shown on the Finder pane, and its content is driven through the window
  // server's view host.
  settingsWindow->show(ProFeature::finderPane);
  auto& host = controlOf(*services.windowServer()).content(*settingsWindow->window());
  using platform::views::By;
  using platform::views::Role;
  // Each switch is found by the item's localized name and the toggle role, and switching it off
  // must succeed.
  ASSERT_TRUE(host.setOn(By::text(L10n::finderItemName(FinderMenuItem::copyPath)).withRole(Role::toggle), false));
  ASSERT_TRUE(host.setOn(By::text(L10n::finderItemName(FinderMenuItem::openTerminal)).withRole(Role::toggle), false));
  // Both switches are stored as the array of disabled items, and the extension's file is rewritten
  // with the same two items.
  EXPECT_EQ(defaults().object("finderMenuDisabled"),
            platform::PlistValue(platform::PlistValue::Array{"copyPath", "openTerminal"}));
  EXPECT_EQ(finderMenu(), "copyPath\nopenTerminal");
  // The new-file enable button opens the system settings' extensions pane through the workspace,
  // which records every URL opened.
  ASSERT_TRUE(host.tap(By::text(L10n::t(L10n::Key::newFileEnable))));
  const auto opened = controlOf(*services.workspace()).openedURLs();
  EXPECT_NE(std::find(opened.begin(), opened.end(), "x-apple.systempreferences:com.apple.ExtensionsPreferences"),
            opened.end());
}

TEST_F(AppDelegateToolsTest, PicturesOfTheSettingsWindowOnTheToolPanes) {
  launch();
  const auto& settingsWindow = feature<AppWindowsFeature>(*delegate).settingsWindow();
  // Each tool pane is shown in turn in one settings window.
  for (const SettingsPane pane : {ProFeature::keyboardPane, ProFeature::windowsPane, ProFeature::pointerPane,
                                  ProFeature::finderPane, ProFeature::systemPane}) {
    settingsWindow->show(pane);
    auto& host = controlOf(*services.windowServer()).content(*settingsWindow->window());
    // Every pane renders at 940 × 600 and shows its own title as text; the pane's raw name labels
    // a failure.
    EXPECT_EQ(host.size(), (platform::views::Size{940, 600}));
    EXPECT_TRUE(host.find(platform::views::By::text(title(pane)).withRole(platform::views::Role::text))) << toRaw(pane);
    // Writes the picture under the "ToolPanes" group, named after the pane's raw name.
    pane_shots::write(host, "ToolPanes", "settings-window-" + std::string(toRaw(pane)));
  }
}

TEST_F(AppDelegateToolsTest, FinderURLsReachTheProFeature) {
  launch();
  const std::string folder = dir.file("target");
  ASSERT_TRUE(files::createDirectories(folder));
  testing_support::CapturedLog log("app");
  // Three requests in one delivery: a new text file in the folder, a copy of two paths, and a
  // format request for a folder. The copy-path URL is optional and is dereferenced, so making it
  // must succeed.
  controlOf(app()).openURLs({NewFile::url(folder, NewFileKind::text), *FinderCopyPath::url({"/tmp/a", "/tmp/b"}),
                             "pommelbox://format?dir=%2Ftmp"});
  settle();
  EXPECT_TRUE(files::exists(folder + "/untitled.txt"));
  // The new file is created as untitled.txt and revealed alone, in one reveal.
  EXPECT_EQ(controlOf(*services.workspace()).revealed(),
            std::vector<std::vector<std::string>>{{folder + "/untitled.txt"}});
  // The two copied paths reach the pasteboard joined by a newline.
  EXPECT_EQ(services.pasteboard()->stringForType(platform::Pasteboard::typeString), "/tmp/a\n/tmp/b");
  // The format request is refused and logged exactly once; the captured log's text is printed on
  // failure.
  EXPECT_EQ(log.count("refused a Finder request"), 1u) << log.text();
  EXPECT_TRUE(controlOf(*services.openPanel()).requests().empty()) << "not sandboxed: no grant asked for";
}

TEST_F(AppDelegateToolsTest, InTheSandboxANewFileWaitsForTheUsersGrant) {
  launch({.sandboxed = true});
  const std::string folder = dir.file("granted");
  ASSERT_TRUE(files::createDirectories(folder));
  // The open panel's next answer is set beforehand, so the grant the sandbox needs is given
  // without a user.
  controlOf(*services.openPanel()).chooseNext({folder});
  controlOf(app()).openURLs({NewFile::url(folder, NewFileKind::folder)});
  settle();
  // Exactly one panel request is made, and it starts in the machine's home folder.
  ASSERT_EQ(controlOf(*services.openPanel()).requests().size(), 1u);
  EXPECT_EQ(controlOf(*services.openPanel()).requests()[0].directory, services.homeFolder())
      << "the machine's account's home, not the process's";
  // With the grant, the folder is created as "untitled folder", and the bookmark for the granted
  // folder is accessed exactly once.
  EXPECT_TRUE(files::isDirectory(folder + "/untitled folder"));
  EXPECT_EQ(controlOf(*services.bookmarks()).accessed(), std::vector<std::string>{folder});
}

TEST_F(AppDelegateToolsTest, TheScrollTapWaitsForAccessibilityAndTheRetryStartsIt) {
  ASSERT_TRUE(defaults().set("proScrollMouse", "traditional"));
  // Counts the taps whose mask holds only the scroll-wheel event bit.
  const auto scrollTaps = [&] {
    std::size_t count = 0;
    for (const auto& tap : controlOf(*services.eventSystem()).taps())
      if (tap->mask() == platform::maskBit(platform::EventType::scrollWheel)) ++count;
    return count;
  };
  // Without Accessibility the scroll tap cannot start: there is no tap and the failure notice
  // shows.
  controlOf(*services.accessibility()).revoke();
  launch();
  EXPECT_EQ(scrollTaps(), 0u);
  EXPECT_EQ(pro().scrollNotice(), L10n::t(L10n::Key::scrollNoticeFailed));
  // A retry while Accessibility is still revoked adds no tap.
  runFor(AppDelegate::permissionRetryInterval);
  EXPECT_EQ(scrollTaps(), 0u);

  controlOf(*services.accessibility()).grant();
  // After the grant, one retry starts exactly one scroll tap and clears the notice.
  runFor(AppDelegate::permissionRetryInterval);
  EXPECT_EQ(scrollTaps(), 1u);
  EXPECT_EQ(pro().scrollNotice(), std::nullopt);
  // Going back to the system scroll direction for the mouse removes the tap.
  pro().setScrollDirection(ScrollDirection::system, ScrollDevice::mouse);
  EXPECT_EQ(scrollTaps(), 0u);
}

TEST_F(AppDelegateToolsTest, APowerChangeMakesTheModelAnnounceAndTheSliderSetsTheLevel) {
  launch();
  pro().setKeepAwake(KeepAwakeMode::forever);
  settle();
  // On the default power source, keep-awake reports that it takes effect with the lid closed as
  // well.
  EXPECT_TRUE(statusMenu().statusItemAppearance().indicators.keepAwake->lidEffective);
  int changes = 0;
  const auto token = statusMenu().objectWillChange().subscribe([&] { ++changes; }, nullptr);
  // Switching the machine to battery power makes the status menu announce a change at least once,
  // and the indicator then reports no lid effect.
  controlOf(*services.power()).setProvidingPowerSource(std::string(platform::power_source_types::battery));
  settle();
  EXPECT_GE(changes, 1);
  EXPECT_FALSE(statusMenu().statusItemAppearance().indicators.keepAwake->lidEffective);

  // A focus dim level set from the menu reaches the tool controller unchanged, 0.25 here.
  statusMenu().perform({MenuAction::SetFocusDim{0.25}});
  EXPECT_EQ(pro().focusDim(), 0.25);
}

TEST_F(AppDelegateTest, TheRuleFileFromTheEnvironment) {
  const std::string corrupt = dir.file("corrupt.json");
  // A lone "{" cannot be parsed, so it makes the corrupt case.
  ASSERT_TRUE(files::writeAtomically(corrupt, "{", 0600));
  const std::string fifo = dir.file("fifo.json");
  // A FIFO at the path must be reported, not read: opening one for reading waits for a writer, and
  // none ever opens it here.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    const char* name;
    std::string path;
    bool problem;
  } cases[] = {
      {"missing", dir.file("nothing-here.json"), false},
      {"corrupt", corrupt, true},
      {"a folder", dir.path(), true},
      {"a FIFO", fifo, true},
  };
  for (const auto& c : cases) {
    // Each case launches on a fresh machine with the path as the rule override, so no case sees
    // another's state.
    testing_support::SimulatedMachine caseMachine;
    platform::PlatformServices& machine = caseMachine.services;
    auto appDelegate = std::make_shared<AppDelegate>(machine, LaunchOptions{.configOverride = c.path});
    machine.application()->setDelegate(appDelegate);
    machine.application()->finishLaunching();
    const SwitchingModel& m = *feature<SwitchingFeature>(*appDelegate).switching();
    EXPECT_EQ(m.storeProblem().has_value(), c.problem) << c.name;
    // In every case the model starts with no rules; rule editing is allowed and the status line is
    // clear only when there is no problem.
    EXPECT_TRUE(m.rules().empty()) << c.name;
    EXPECT_EQ(m.canEditRules(), !c.problem) << c.name;
    EXPECT_EQ(m.statusLine() == StatusLine::configProblem, c.problem) << c.name;
    machine.application()->terminate();
  }
  // The missing case leaves the file missing, so the launch writes no rule file.
  EXPECT_FALSE(files::exists(dir.file("nothing-here.json"))) << "nothing written at launch";
}

}  // namespace
}  // namespace pommelbox
