// What the launch adds for the update check and the What's New window, on a
// simulated machine and a manual clock.

#include "PommelboxUI/AppDelegate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/Window.h"
#include "Platform/AppKit/WindowControl.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/Update/UpdateChecking.h"
#include "PommelboxUI/AppModel.h"
#include "PommelboxUI/L10nOverride.h"
#include "PommelboxUI/UpdateController.h"
#include "PommelboxUI/WhatsNew.h"
#include "PommelboxUI/WhatsNewWindow.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

namespace files = platform::files;

// Counts its requests and always offers version 9.0.
class CountingChecker final : public UpdateChecking {
 public:
  // Called on the update queue's thread, hence the atomic counter; the third field of the release
  // is left empty.
  LatestRelease latest() override {
    ++requests;
    return {"9.0", "https://pommelfield.net/9.0.dmg", std::nullopt};
  }
  std::atomic<int> requests{0};
};

class AppLaunchWindowsTest : public ::testing::Test {
 protected:
  // Binds the main thread so that main-queue work posted by the launch runs when the test pumps
  // mainRunLoop.
  AppLaunchWindowsTest() { services.bindMainThread(); }
  // Terminates the application if a test launched one and did not terminate it itself, so every
  // test ends with the app terminated.
  ~AppLaunchWindowsTest() override {
    if (delegate && !services.application().isTerminated()) services.application().terminate();
  }

  // Injects the counting checker into every launch, installs the delegate, then finishes
  // launching, which starts the delegate's launch work.
  void launch(AppDelegate::Launch launch) {
    launch.updateChecker = checker;
    delegate = std::make_shared<AppDelegate>(services, std::move(launch));
    services.application().setDelegate(delegate);
    services.application().finishLaunching();
  }
  AppModel& model() { return *delegate->model(); }
  platform::DefaultsDomain& defaults() { return *services.standardDefaults(); }
  // Runs the main loop up to `seconds` past the manual clock's current time, so timers due in that
  // span fire.
  void runFor(double seconds) { services.mainRunLoop().runUntil(clock.now() + seconds); }
  // The checker answers on the update queue's thread; its outcome comes back
  // through the main queue.
  void waitForTheCheck() {
    // A wall-clock deadline of 10 seconds, because the checker runs on a real thread that the
    // manual clock does not drive; the assertion after the loop fails if the check is still
    // running at the deadline.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (isChecking(delegate->updates()->state()) && std::chrono::steady_clock::now() < until) {
      // Pumping the main run loop delivers the outcome posted back from the update queue, and
      // yielding gives that thread time to run.
      services.mainRunLoop().runPending();
      std::this_thread::yield();
    }
    ASSERT_FALSE(isChecking(delegate->updates()->state()));
  }
  std::vector<std::shared_ptr<platform::Window>> visibleWindows() {
    return controlOf(*services.windowServer()).visibleWindows();
  }

  // Forces English so the window title compares as "What's New".
  L10n::Override english{L10nLanguage::en};
  testing_support::TempHome home;
  // A manual clock starting at 5000, shared with the services below, so timers follow runFor
  // rather than real time.
  platform::ManualClock clock{5000};
  platform::PlatformServices services{{.clock = &clock, .ephemeralDefaults = true}};
  std::shared_ptr<CountingChecker> checker = std::make_shared<CountingChecker>();
  std::shared_ptr<AppDelegate> delegate;
};

TEST_F(AppLaunchWindowsTest, TheLaunchChecksForUpdatesOnceThenEverySixHoursWhenDue) {
  launch({.appVersion = "1.2"});
  ASSERT_TRUE(delegate->updates());
  EXPECT_EQ(model().updates(), delegate->updates()) << "the live controller replaced the throw-away one";
  EXPECT_EQ(model().updates()->currentVersion(), "1.2");
  waitForTheCheck();
  EXPECT_EQ(checker->requests, 1);
  EXPECT_EQ(model().updates()->state(),
            UpdateController::State(UpdateController::Available{{"9.0", "https://pommelfield.net/9.0.dmg", {}}}));
  ASSERT_TRUE(defaults().object(UpdateController::lastCheckKey));

  ASSERT_TRUE(delegate->updateTimer());
  EXPECT_TRUE(delegate->updateTimer()->repeats());
  EXPECT_EQ(delegate->updateTimer()->interval(), AppDelegate::updateCheckInterval);
  // The last check is fresh: the next tick finds nothing due.
  runFor(AppDelegate::updateCheckInterval);
  EXPECT_FALSE(isChecking(model().updates()->state()));
  EXPECT_EQ(checker->requests, 1);
  // Without a stored check, the next tick checks.
  ASSERT_TRUE(defaults().remove(UpdateController::lastCheckKey));
  runFor(AppDelegate::updateCheckInterval);
  waitForTheCheck();
  EXPECT_EQ(checker->requests, 2);

  services.application().terminate();
  // Termination invalidates the repeating timer.
  EXPECT_FALSE(delegate->updateTimer()->isValid());
}

TEST_F(AppLaunchWindowsTest, AutomaticChecksSwitchedOffMeanNoCheckAtLaunch) {
  // Set before the launch, because the launch decides from it whether to check.
  ASSERT_TRUE(defaults().set(UpdateController::autoCheckKey, false));
  launch({.appVersion = "1.2"});
  runFor(1);
  EXPECT_EQ(checker->requests, 0);
  EXPECT_EQ(model().updates()->state(), UpdateController::State(UpdateController::Idle{}));
}

// The shipped tables hold notes for 1.0.0 only.
TEST_F(AppLaunchWindowsTest, AfterAnUpdateTheNotesOpenOneSecondAfterTheLaunch) {
  ASSERT_TRUE(defaults().set("onboardingCompleted", true));
  // "0.9" is older than the launched 1.0.0, which makes the notes due.
  ASSERT_TRUE(defaults().set(WhatsNewController::lastSeenKey, "0.9"));
  launch({.appVersion = "1.0.0"});
  // The last-seen version is written during the launch, before the window opens.
  EXPECT_EQ(defaults().string(WhatsNewController::lastSeenKey), "1.0.0") << "written at once";
  // At 0.9 s nothing is shown, and by 1.1 s the window is up, bracketing the one-second delay.
  runFor(0.9);
  EXPECT_TRUE(visibleWindows().empty());
  runFor(0.2);
  ASSERT_EQ(visibleWindows().size(), 1u);
  EXPECT_EQ(visibleWindows().front(), delegate->whatsNewWindow()->window());
  EXPECT_EQ(visibleWindows().front()->title(), "What's New");
  // Showing the notes also activates the app.
  EXPECT_TRUE(services.windowServer()->isActive());
}

TEST_F(AppLaunchWindowsTest, NothingIsShownOnAFirstRunOrWhenTheVersionWasSeen) {
  struct Case {
    const char* name;
    bool onboarded;
    std::optional<std::string> lastSeen;
  };
  // All three cases launch 1.0.0: not yet onboarded, 1.0.0 already seen, and a last-seen 1.1 newer
  // than the running version. None opens the window, yet each leaves lastSeenKey at 1.0.0.
  for (const Case& c : {Case{"first run", false, std::nullopt}, Case{"seen", true, "1.0.0"},
                        Case{"went back", true, "1.1"}}) {
    SCOPED_TRACE(c.name);
    // Each case gets its own clock and services, so defaults and windows from one case do not
    // carry into the next.
    platform::ManualClock caseClock{5000};
    platform::PlatformServices machine{{.clock = &caseClock, .ephemeralDefaults = true}};
    machine.bindMainThread();
    ASSERT_TRUE(machine.standardDefaults()->set("onboardingCompleted", c.onboarded));
    if (c.lastSeen) {
      ASSERT_TRUE(machine.standardDefaults()->set(WhatsNewController::lastSeenKey, *c.lastSeen));
    }
    auto appDelegate = std::make_shared<AppDelegate>(machine, AppDelegate::Launch{.appVersion = "1.0.0",
                                                                                 .updateChecker = checker});
    machine.application().setDelegate(appDelegate);
    machine.application().finishLaunching();
    // Two seconds is past the one-second delay after which the notes would open.
    machine.mainRunLoop().runUntil(caseClock.now() + 2);
    EXPECT_FALSE(appDelegate->whatsNewWindow()->window());
    EXPECT_EQ(machine.standardDefaults()->string(WhatsNewController::lastSeenKey), "1.0.0");
    machine.application().terminate();
  }
}

TEST_F(AppLaunchWindowsTest, ARuleFileProblemLeavesWhatsNewAloneAtThatLaunch) {
  ASSERT_TRUE(defaults().set("onboardingCompleted", true));
  ASSERT_TRUE(defaults().set(WhatsNewController::lastSeenKey, "0.9"));
  testing_support::TempDir dir;
  // "{" is not valid JSON, so the model reports a store problem at launch.
  ASSERT_TRUE(files::writeAtomically(dir.file("config.json"), "{", 0600));
  launch({.appVersion = "1.0.0", .configOverride = dir.file("config.json")});
  ASSERT_TRUE(model().storeProblem());
  runFor(2);
  EXPECT_FALSE(delegate->whatsNewWindow()->window());
  // The last-seen version stays "0.9", so the notes are still due at a later launch.
  EXPECT_EQ(defaults().string(WhatsNewController::lastSeenKey), "0.9");
}

TEST_F(AppLaunchWindowsTest, TheAboutPaneCanReopenTheRunningVersionsNotes) {
  launch({.appVersion = "1.0.0"});
  // With no defaults set, 1.0.0 still has shipped notes, so the About pane's action is offered.
  EXPECT_TRUE(model().whatsNewAvailable());
  ASSERT_TRUE(model().onShowWhatsNew);
  model().onShowWhatsNew();
  ASSERT_TRUE(delegate->whatsNewWindow()->window());
  EXPECT_TRUE(delegate->whatsNewWindow()->window()->isVisible());

  platform::ManualClock otherClock{5000};
  platform::PlatformServices other{{.clock = &otherClock, .ephemeralDefaults = true}};
  other.bindMainThread();
  // A "dev" version has no shipped notes, so the action is not offered and calling it opens no
  // window.
  auto dev = std::make_shared<AppDelegate>(other, AppDelegate::Launch{.appVersion = "dev", .updateChecker = checker});
  other.application().setDelegate(dev);
  other.application().finishLaunching();
  EXPECT_FALSE(dev->model()->whatsNewAvailable());
  dev->model()->onShowWhatsNew();
  EXPECT_FALSE(dev->whatsNewWindow()->window());
  other.application().terminate();
}

}  // namespace
}  // namespace pommelbox
