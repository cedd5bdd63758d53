// What the launch adds for the settings, onboarding and What's New windows
// and the update check, on a simulated machine and a manual clock; and the
// first-run onboarding end to end.

#include "PommelboxUI/App/AppDelegate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/ApplicationControl.h"
#include "Platform/AppKit/Window.h"
#include "Platform/AppKit/WindowControl.h"
#include "Platform/AppKit/WorkspaceControl.h"
#include "Platform/Events/EventSystemControl.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/InputSources/InputSourceRegistryControl.h"
#include "Platform/Services/PlatformServices.h"
#include "Platform/Views/ViewHost.h"
#include "PommelboxCore/Config/RuleStore.h"
#include "PommelboxCore/Engine/DiagnosticsRecorder.h"
#include "PommelboxCore/Update/UpdateChecking.h"
#include "PommelboxUI/App/AppWindowsFeature.h"
#include "PommelboxUI/Devices/DeviceProfilesFeature.h"
#include "PommelboxUI/Diagnostics/DiagnosticsFeature.h"
#include "PommelboxUI/Diagnostics/DiagnosticsModel.h"
#include "PommelboxUI/Drawer/DrawerFeature.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/Onboarding/OnboardingWindowController.h"
#include "PommelboxUI/Pro/ProController.h"
#include "PommelboxUI/Pro/ProFeature.h"
#include "PommelboxUI/Settings/AboutPane.h"
#include "PommelboxUI/Settings/SettingsWindowController.h"
#include "PommelboxUI/Settings/ShellPreferences.h"
#include "PommelboxUI/Shared/FeedbackLink.h"
#include "PommelboxUI/StatusMenu/StatusItemController.h"
#include "PommelboxUI/StatusMenu/StatusMenuModel.h"
#include "PommelboxUI/Switching/SwitchingFeature.h"
#include "PommelboxUI/Switching/SwitchingModel.h"
#include "PommelboxUI/Update/UpdateController.h"
#include "PommelboxUI/Update/UpdatesFeature.h"
#include "PommelboxUI/Update/WhatsNew.h"
#include "PommelboxUI/Update/WhatsNewWindow.h"
#include "Support/AppFeatures.h"
#include "Support/AppLaunchFixture.h"

namespace pommelbox {
namespace {

namespace files = platform::files;
using testing_support::feature;

// Counts its requests and always offers version 9.0.
class CountingChecker final : public UpdateChecking {
 public:
  // Increments the atomic counter before answering, so a test can count calls made from the update
  // queue's thread; the release has no third field.
  LatestRelease latest() override {
    ++requests;
    return {"9.0", "https://pommelfield.net/9.0.dmg", std::nullopt};
  }
  // Atomic because the checker runs on the update queue's thread while the test reads the count on
  // the main thread.
  std::atomic<int> requests{0};
};

// Launches the app on the fixture's simulated machine with the test's own checker, and gives each
// test short paths to the features and window lists it inspects.
class AppLaunchWindowsTest : public testing_support::AppLaunchFixture {
 protected:
  // With the test's update checker.
  void launch(LaunchOptions launch) {
    // Overwrites whatever checker the caller put in the options, so every launch here counts its
    // requests in the shared checker.
    launch.updateChecker = checker;
    AppLaunchFixture::launch(std::move(launch));
  }
  SwitchingModel& switching() { return *feature<SwitchingFeature>(*delegate).switching(); }
  DiagnosticsModel& diagnostics() { return *feature<DiagnosticsFeature>(*delegate).model(); }
  ShellPreferences& shell() { return *windows().shell(); }
  StatusMenuModel& statusMenu() { return *windows().statusMenu(); }
  UpdatesFeature& updates() { return feature<UpdatesFeature>(*delegate); }
  AppWindowsFeature& windows() { return feature<AppWindowsFeature>(*delegate); }
  platform::DefaultsDomain& defaults() { return *services.standardDefaults(); }
  // The checker answers on the update queue's thread; its outcome comes back
  // through the main queue. The bound only guards against a hang.
  void waitForTheCheck() {
    // Wall-clock bound of thirty seconds; the manual clock does not drive this loop.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Keeps draining the main run loop while the controller still reports checking, because the
    // result only reaches the state after its hop back to the main queue; the yield lets the
    // update thread run.
    while (isChecking(updates().controller()->state()) && std::chrono::steady_clock::now() < until) {
      services.mainRunLoop().runPending();
      std::this_thread::yield();
    }
    // Fails if the bound ran out with the check still in flight.
    ASSERT_FALSE(isChecking(updates().controller()->state()));
  }
  std::vector<std::shared_ptr<platform::Window>> visibleWindows() {
    return controlOf(*services.windowServer()).visibleWindows();
  }

  // Shared, so delegates built by hand in a test can be given the same instance.
  std::shared_ptr<CountingChecker> checker = std::make_shared<CountingChecker>();
};

TEST_F(AppLaunchWindowsTest, TheLaunchChecksForUpdatesOnceThenEverySixHoursWhenDue) {
  // Version 1.2 is below the checker's 9.0, so the launch check should find an update available.
  launch({.appVersion = "1.2"});
  ASSERT_TRUE(updates().controller());
  EXPECT_EQ(updates().controller()->currentVersion(), "1.2");
  // The launch check is asynchronous; the count and state below are only settled after it ends.
  waitForTheCheck();
  EXPECT_EQ(checker->requests, 1);
  EXPECT_EQ(updates().controller()->state(),
            UpdateController::State(UpdateController::Available{{"9.0", "https://pommelfield.net/9.0.dmg", {}}}));
  // The panes show the live controller: what it found.
  PaneParts parts;
  // The pane parts come from the features; taking the update status slot and calling it builds the
  // view from the controller's current state.
  updates().addPaneParts(parts);
  const auto status = parts.take(AboutPaneSlots::updateStatus)();
  ASSERT_TRUE(status);
  // Hosts the status view at 480 by 120 so its text can be searched.
  platform::views::ViewHost row({480, 120}, [&status] { return *status; });
  EXPECT_TRUE(row.find(platform::views::By::text(L10n::t(L10n::Key::updAvailable, "9.0"))));
  // The finished check stores its time under lastCheckKey; the due tests below depend on it.
  ASSERT_TRUE(defaults().object(UpdateController::lastCheckKey));

  ASSERT_TRUE(updates().timer());
  EXPECT_TRUE(updates().timer()->repeats());
  // One repeating timer at the check interval drives the later checks.
  EXPECT_EQ(updates().timer()->interval(), UpdatesFeature::checkInterval);
  // The last check is fresh: the next tick finds nothing due.
  runFor(UpdatesFeature::checkInterval);
  EXPECT_FALSE(isChecking(updates().controller()->state()));
  // The count stays at one, so the tick did not reach the checker.
  EXPECT_EQ(checker->requests, 1);
  // Without a stored check, the next tick checks.
  ASSERT_TRUE(defaults().remove(UpdateController::lastCheckKey));
  runFor(UpdatesFeature::checkInterval);
  waitForTheCheck();
  // Without a stored time the check counts as due, so this tick makes the second request.
  EXPECT_EQ(checker->requests, 2);

  services.application()->terminate();
  // Terminating invalidates the repeating timer, so it cannot fire after the app has gone.
  EXPECT_FALSE(updates().timer()->isValid());
}

TEST_F(AppLaunchWindowsTest, AutomaticChecksSwitchedOffMeanNoCheckAtLaunch) {
  // Stored before the launch so the delegate reads it while starting.
  ASSERT_TRUE(defaults().set(UpdateController::autoCheckKey, false));
  launch({.appVersion = "1.2"});
  // A second of manual clock gives any launch work time to run; zero requests and an Idle state
  // show no check began.
  runFor(1);
  EXPECT_EQ(checker->requests, 0);
  EXPECT_EQ(updates().controller()->state(), UpdateController::State(UpdateController::Idle{}));
}

// The shipped tables hold notes for 1.0.0 only.
TEST_F(AppLaunchWindowsTest, AfterAnUpdateTheNotesOpenOneSecondAfterTheLaunch) {
  // Onboarding is marked done so the first-run path does not take the place of the notes; 0.9 is
  // below the running 1.0.0.
  ASSERT_TRUE(defaults().set("onboardingCompleted", true));
  ASSERT_TRUE(defaults().set(WhatsNewController::lastSeenKey, "0.9"));
  launch({.appVersion = "1.0.0"});
  EXPECT_EQ(defaults().string(WhatsNewController::lastSeenKey), "1.0.0") << "written at once";
  // At 0.9 s nothing is open; at 1.1 s exactly the notes window is, so the open waits one second
  // of clock.
  runFor(0.9);
  EXPECT_TRUE(visibleWindows().empty());
  runFor(0.2);
  ASSERT_EQ(visibleWindows().size(), 1u);
  EXPECT_EQ(visibleWindows().front(), windows().whatsNewWindow()->window());
  EXPECT_EQ(visibleWindows().front()->title(), "What's New");
  // The app is made active, so the notes window comes to the front.
  EXPECT_TRUE(services.windowServer()->isActive());
}

TEST_F(AppLaunchWindowsTest, NothingIsShownOnAFirstRunOrWhenTheVersionWasSeen) {
  // Three cases: a first run with no last-seen version, a last-seen version equal to the running
  // one, and a last-seen 1.1 newer than the running 1.0.0.
  struct Case {
    const char* name;
    bool onboarded;
    std::optional<std::string> lastSeen;
  };
  for (const Case& c :
       {Case{"first run", false, std::nullopt}, Case{"seen", true, "1.0.0"}, Case{"went back", true, "1.1"}}) {
    SCOPED_TRACE(c.name);
    // A machine per case, so defaults and windows cannot leak from one case into the next.
    testing_support::SimulatedMachine caseMachine;
    platform::PlatformServices& machine = caseMachine.services;
    ASSERT_TRUE(machine.standardDefaults()->set("onboardingCompleted", c.onboarded));
    if (c.lastSeen) {
      ASSERT_TRUE(machine.standardDefaults()->set(WhatsNewController::lastSeenKey, *c.lastSeen));
    }
    // Built by hand instead of through the fixture's launch, which works on the fixture's single
    // machine.
    auto appDelegate =
        std::make_shared<AppDelegate>(machine, LaunchOptions{.appVersion = "1.0.0", .updateChecker = checker});
    machine.application()->setDelegate(appDelegate);
    machine.application()->finishLaunching();
    // Two seconds pass the one-second delay before the notes would open.
    caseMachine.runFor(2);
    EXPECT_FALSE(feature<AppWindowsFeature>(*appDelegate).whatsNewWindow()->window());
    // In every case the key ends at the running version, including the went-back case, where it is
    // lowered from 1.1.
    EXPECT_EQ(machine.standardDefaults()->string(WhatsNewController::lastSeenKey), "1.0.0");
    // Terminated so this case's timers stop before the next case starts.
    machine.application()->terminate();
  }
}

TEST_F(AppLaunchWindowsTest, ARuleFileProblemLeavesWhatsNewAloneAtThatLaunch) {
  ASSERT_TRUE(defaults().set("onboardingCompleted", true));
  ASSERT_TRUE(defaults().set(WhatsNewController::lastSeenKey, "0.9"));
  // A lone "{" is unreadable JSON, so the rule store reports a problem.
  ASSERT_TRUE(files::writeAtomically(dir.file("config.json"), "{", 0600));
  launch({.appVersion = "1.0.0", .configOverride = dir.file("config.json")});
  ASSERT_TRUE(switching().storeProblem());
  runFor(2);
  EXPECT_FALSE(windows().whatsNewWindow()->window());
  // The last-seen version is not advanced when the notes are held back.
  EXPECT_EQ(defaults().string(WhatsNewController::lastSeenKey), "0.9");
}

TEST_F(AppLaunchWindowsTest, TheAboutPaneCanReopenTheRunningVersionsNotes) {
  launch({.appVersion = "1.0.0"});
  // 1.0.0 has notes in the shipped tables, so the About pane offers them.
  EXPECT_TRUE(windows().paneActions().whatsNewAvailable());
  ASSERT_TRUE(windows().paneActions().showWhatsNew);
  windows().paneActions().showWhatsNew();
  ASSERT_TRUE(windows().whatsNewWindow()->window());
  EXPECT_TRUE(windows().whatsNewWindow()->window()->isVisible());

  testing_support::SimulatedMachine otherMachine;
  platform::PlatformServices& other = otherMachine.services;
  // A second machine running "dev", a version with no notes.
  auto dev = std::make_shared<AppDelegate>(other, LaunchOptions{.appVersion = "dev", .updateChecker = checker});
  other.application()->setDelegate(dev);
  other.application()->finishLaunching();
  const auto devActions = feature<AppWindowsFeature>(*dev).paneActions();
  EXPECT_FALSE(devActions.whatsNewAvailable());
  // The action still exists and can be called, but opens no window.
  devActions.showWhatsNew();
  EXPECT_FALSE(feature<AppWindowsFeature>(*dev).whatsNewWindow()->window());
  other.application()->terminate();
}

TEST_F(AppLaunchWindowsTest, AFirstRunOpensTheOnboardingAndNothingElse) {
  // No onboarding flag is stored, so this launch is a first run.
  launch({.appVersion = "1.0.0"});
  ASSERT_TRUE(windows().onboardingWindow()->window());
  EXPECT_TRUE(windows().onboardingWindow()->window()->isVisible());
  EXPECT_FALSE(windows().settingsWindow()->window()) << "built at the first show only";
  runFor(2);
  // Two seconds later the onboarding is still the only visible window.
  EXPECT_EQ(visibleWindows().size(), 1u) << "no What's New on a first run";
}

TEST_F(AppLaunchWindowsTest, AnUnreadableRuleFileOpensTheSettingsAtTheRules) {
  // Same unreadable file as above but with no onboarding flag: the rule problem wins over the
  // first run.
  ASSERT_TRUE(files::writeAtomically(dir.file("config.json"), "{", 0600));
  launch({.appVersion = "1.0.0", .configOverride = dir.file("config.json")});
  ASSERT_TRUE(windows().settingsWindow()->window());
  EXPECT_TRUE(windows().settingsWindow()->window()->isVisible());
  EXPECT_EQ(windows().settingsWindow()->navigation()->pane(), SettingsPane::switching);
  EXPECT_FALSE(windows().onboardingWindow()->window());
}

TEST_F(AppLaunchWindowsTest, TheMenuReopenAndThePanesReachTheirWindows) {
  ASSERT_TRUE(defaults().set("onboardingCompleted", true));
  launch({.appVersion = "1.0.0"});
  EXPECT_FALSE(windows().settingsWindow()->window());
  EXPECT_FALSE(windows().onboardingWindow()->window());

  // The bug-report entry opens Settings at the diagnostics pane, and showing that pane starts
  // recording.
  statusMenu().perform({MenuAction::OpenBugReport{}});
  const auto settings = windows().settingsWindow()->window();
  ASSERT_TRUE(settings);
  EXPECT_EQ(windows().settingsWindow()->navigation()->pane(), SettingsPane::diagnostics);
  EXPECT_TRUE(diagnostics().recorder()->isRecording());

  settings->close();
  // A tenth of a second lets the close reach the diagnostics pane, which then stops recording.
  runFor(0.1);
  EXPECT_FALSE(diagnostics().recorder()->isRecording());
  // A reopen with no visible windows brings back the existing settings window, still on the pane
  // it showed.
  EXPECT_TRUE(controlOf(*services.application()).reopen(false));
  EXPECT_TRUE(settings->isVisible());
  EXPECT_EQ(windows().settingsWindow()->navigation()->pane(), SettingsPane::diagnostics) << "the pane it shows";

  windows().settingsWindow()->navigation()->setPane(AppWindowsFeature::aboutPane);
  statusMenu().perform({MenuAction::OpenSettings{}});
  EXPECT_EQ(windows().settingsWindow()->navigation()->pane(), AppWindowsFeature::aboutPane);
  // Opening Settings keeps the pane last chosen and reuses the same window, so the server holds
  // only one.
  EXPECT_EQ(controlOf(*services.windowServer()).windows().size(), 1u);

  // The focus slider sets the tools' level as it is dragged.
  statusMenu().perform({MenuAction::SetFocusDim{0.3}});
  EXPECT_DOUBLE_EQ(feature<ProFeature>(*delegate).controller()->focusDim(), 0.3);
  // The feedback page opens in the browser.
  statusMenu().perform({MenuAction::OpenFeedback{}});
  // Exactly one URL is opened, the feedback link.
  EXPECT_EQ(controlOf(*services.workspace()).openedURLs(), (std::vector<std::string>{std::string(FeedbackLink::url)}));

  // The General pane's button runs the onboarding again.
  windows().settingsWindow()->show(AppWindowsFeature::generalPane);
  // The settings window's content, for finding and tapping the General pane's controls.
  auto& general = controlOf(*services.windowServer()).content(*windows().settingsWindow()->window());
  ASSERT_TRUE(general.tap(platform::views::By::text(L10n::t(L10n::Key::generalRunOnboarding))));
  ASSERT_TRUE(windows().onboardingWindow()->window());
  EXPECT_TRUE(windows().onboardingWindow()->window()->isVisible());
  // Running the onboarding again clears the completed flag in the shell preferences.
  EXPECT_FALSE(shell().onboardingCompleted());
}

// The panes that show several features' objects: each piece is there, from
// the module that brings it.
TEST_F(AppLaunchWindowsTest, ThePanesShowThePiecesEveryModuleBringsToThem) {
  using platform::views::By;
  using Key = L10n::Key;
  // Onboarding is marked done so only Settings is opened here.
  ASSERT_TRUE(defaults().set("onboardingCompleted", true));
  launch({.appVersion = "1.0.0"});
  const struct {
    SettingsPane pane;
    Key text;
  } pieces[] = {
      {ProFeature::keyboardPane, Key::audioShortcutTitle},                // audio
      {ProFeature::keyboardPane, Key::fnKeysTitle},                       // function keys
      {ProFeature::pointerPane, Key::mouseButtonsTitle},                  // mouse buttons
      {SettingsPane::switching, Key::typoTitle},                          // typo correction
      {SettingsPane::switching, Key::imeTitle},                           // input method
      {DrawerFeature::drawerPane, Key::searchCardTitle},                  // file search
      {DrawerFeature::drawerPane, Key::notesClipboardCardTitle},          // notes
      {DeviceProfilesFeature::devicesPane, Key::connectionHistoryEmpty},  // connection history
  };
  // The same settings window is shown at each pane in turn, so its content is fetched again after
  // every show.
  for (const auto& piece : pieces) {
    windows().settingsWindow()->show(piece.pane);
    auto& host = controlOf(*services.windowServer()).content(*windows().settingsWindow()->window());
    // A failure names the pane and the missing text.
    EXPECT_TRUE(host.find(By::text(L10n::t(piece.text)))) << toRaw(piece.pane) << ": " << L10n::t(piece.text);
  }
}

// A first run on a machine with Korean and ABC whose user has not yet
// allowed Input Monitoring: the onboarding through the app as it runs.
TEST_F(AppLaunchWindowsTest, TheFirstRunOnboardingEndToEnd) {
  using platform::views::By;
  using platform::views::Role;
  // Installs 2-Set Korean as a keyboard layout next to the simulated machine's ABC.
  controlOf(*services.inputSources())
      .installKeyboard("com.apple.inputmethod.Korean.2SetKorean", "2-Set Korean",
                       platform::InputSourceRegistry::typeKeyboardLayout, {"ko"});
  auto& events = controlOf(*services.eventSystem());
  // Input Monitoring is denied at launch, so the permission step has to wait.
  events.setListenEventAccess(false);
  launch({.appVersion = "1.0.0"});
  const auto window = windows().onboardingWindow()->window();
  ASSERT_TRUE(window);
  auto& page = controlOf(*services.windowServer()).content(*window);

  ASSERT_TRUE(page.tap(By::text("Next")));  // the right Command key
  // The picker page selects Korean and ABC by itself, as the two sources the machine offers.
  const auto pickers = page.findAll(By::role(Role::picker));
  ASSERT_EQ(pickers.size(), 2u);
  EXPECT_EQ(pickers[0].selection, "2-Set Korean");
  EXPECT_EQ(pickers[1].selection, "ABC");

  // Leaving the picker page writes the rule file, makes one rule and enables the engine before
  // permission is granted.
  ASSERT_TRUE(page.tap(By::text("Next")));
  EXPECT_TRUE(files::exists(RuleStore::defaultFilePath(services.applicationSupportFolder())))
      << "the rule file is written";
  ASSERT_EQ(switching().rules().size(), 1u);
  EXPECT_TRUE(switching().engineEnabled());
  EXPECT_TRUE(page.find(By::text("Waiting for permission…")));

  // Back removes the rule; Next makes it again.
  ASSERT_TRUE(page.tap(By::text("Back")));
  EXPECT_TRUE(switching().rules().empty());
  ASSERT_TRUE(page.tap(By::text("Next")));
  ASSERT_EQ(switching().rules().size(), 1u);

  // The step waits until access is granted and the 2 s retry starts the engine.
  runFor(4);
  EXPECT_FALSE(page.find(By::text("Next").withRole(Role::button))->isEnabled);
  events.setListenEventAccess(true);
  // Once access is granted, one retry interval plus a small margin is enough for the step to
  // report it.
  runFor(AppDelegate::permissionRetryInterval + 0.1);
  EXPECT_TRUE(page.find(By::text("Permission granted.")));
  ASSERT_TRUE(page.tap(By::text("Next")));
  EXPECT_TRUE(page.find(By::text("Try it")));

  // One tap of the right Command key switches, verified.
  const std::uint16_t rightCommand = keyCode(ModifierKey::rightCommand);
  // The flags hold the Command family bit and the right-Command device bit, as for the key held
  // down.
  const std::uint64_t held = flagMask(ModifierFamily::command) | deviceMask(ModifierKey::rightCommand);
  // Key down, a tenth of a second, key up with no flags: one tap.
  events.flagsChanged(rightCommand, held);
  runFor(0.1);
  events.flagsChanged(rightCommand, 0);
  // A second lets the switch and its check finish.
  runFor(1);
  EXPECT_EQ(switching().switchCount(), 1);
  EXPECT_EQ(controlOf(*services.inputSources()).currentID(), "com.apple.inputmethod.Korean.2SetKorean");
  EXPECT_TRUE(page.find(By::text("It works!")));

  // The app carries no input method here: the test step is the last.
  ASSERT_TRUE(page.tap(By::text("Done")));
  // Done hides the window at once; the completion is stored a tenth of a second later, in the
  // shell and in defaults.
  EXPECT_FALSE(window->isVisible());
  runFor(0.1);
  EXPECT_TRUE(shell().onboardingCompleted());
  EXPECT_EQ(defaults().boolOnly("onboardingCompleted"), true);
}

}  // namespace
}  // namespace pommelbox
