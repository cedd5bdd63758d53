/*
 * Drives Application through PlatformServices with a manual clock and ephemeral defaults, turning
 * each delegate callback into a text line in RecordingDelegate's events so tests can compare the
 * order of launch, URL, reopen and termination. The Control face from controlOf plays the system's
 * part: it delivers URL requests, asks for reopens and counts activations. A second fixture builds
 * an Application from its parts and has its print callback raise SIGTERM, so a SIGUSR1 menu dump
 * also ends run(). Other tests share one runtime folder between two PlatformServices to check the
 * lock, the socket and activation between copies, and launch an application whose services were
 * already destroyed.
 */
#include "Platform/AppKit/Application.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Platform/AppKit/AppSocket.h"
#include "Platform/AppKit/ApplicationControl.h"
#include "Platform/AppKit/StatusBar.h"
#include "Platform/AppKit/Window.h"
#include "Platform/AppKit/Workspace.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Services/PlatformServices.h"
#include "Platform/Views/Views.h"
#include "Support/TempDir.h"

namespace platform {
namespace {

class RecordingDelegate final : public ApplicationDelegate {
 public:
  void applicationDidFinishLaunching() override {
    events.push_back("launched");
    // onLaunch runs after "launched" is recorded, so whatever it triggers (termination, URLs) is
    // recorded after it.
    if (onLaunch) onLaunch();
  }
  void applicationOpenURLs(const std::vector<std::string>& urls) override {
    std::string line = "open";
    // All URLs of one request go on a single line, so a test can tell one call carrying three URLs
    // from three calls.
    for (const std::string& url : urls) line += " " + url;
    events.push_back(line);
  }
  bool applicationShouldHandleReopen(bool hasVisibleWindows) override {
    events.push_back(hasVisibleWindows ? "reopen with windows" : "reopen");
    // The delegate's reopen answer is whatever the test set; it starts as false.
    return reopens;
  }
  void applicationWillTerminate() override { events.push_back("will terminate"); }

  std::vector<std::string> events;
  std::function<void()> onLaunch;
  bool reopens = false;
};

class ApplicationTest : public ::testing::Test {
 protected:
  // The clock starts at 50, so a timer due after 10 fires when the clock reads 60.
  ManualClock clock{50};
  // With the scheme listed here, only URLs of that scheme reach the delegate; the tests below show
  // the match ignores letter case.
  PlatformServices services{{.clock = &clock, .ephemeralDefaults = true, .urlSchemes = {"pommelbox"}}};
  Application& app = *services.application();
  Application::Control& control = controlOf(app);
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();

  void SetUp() override {
    services.bindMainThread();
    app.setDelegate(delegate);
  }
  std::vector<std::string>& events() { return delegate->events; }
};

TEST_F(ApplicationTest, RunLaunchesRunsTheMainLoopAndEndsWithZeroOnTerminate) {
  int retries = 0;
  // The repeating timer fires at 2, 4, 6, 8 and 10 of elapsed time, which is five times, before
  // the one-shot timer at 10 ends the run.
  services.mainRunLoop().addTimer(2, true, [&] { ++retries; });
  services.mainRunLoop().addTimer(10, false, [&] { app.terminate(); });
  EXPECT_FALSE(app.hasFinishedLaunching());
  EXPECT_EQ(app.run(), 0);
  EXPECT_TRUE(app.hasFinishedLaunching());
  EXPECT_TRUE(app.isTerminated());
  EXPECT_EQ(retries, 5);
  EXPECT_DOUBLE_EQ(clock.now(), 60);
  EXPECT_EQ(events(), (std::vector<std::string>{"launched", "will terminate"}));

  // A second terminate() must not reach the delegate again, and a terminated app refuses to run a
  // second time.
  app.terminate();
  EXPECT_EQ(events().size(), 2u) << "the delegate hears of the end once";
  EXPECT_THROW(app.run(), std::logic_error);
  EXPECT_FALSE(app.holdsLock()) << "no bundle identifier, no lock";
  EXPECT_FALSE(app.isListening());
}

TEST_F(ApplicationTest, TerminatingDuringTheLaunchEndsBeforeTheLoopRuns) {
  bool ran = false;
  // This posted block would run on the loop's first turn; terminating inside the launch callback
  // ends the run before that turn comes.
  services.mainRunLoop().post([&] { ran = true; });
  delegate->onLaunch = [&] { app.terminate(); };
  EXPECT_EQ(app.run(), 0);
  EXPECT_FALSE(ran);
  EXPECT_EQ(events(), (std::vector<std::string>{"launched", "will terminate"}));
}

TEST_F(ApplicationTest, URLsReachTheDelegateOnlyOnceLaunchedAndOnlyTheAppsOwn) {
  // A request made before finishLaunching is dropped, not held back until the launch.
  control.openURLs({"pommelbox://newfile?dir=/tmp"});
  // A request made from inside the launch callback is dropped too: the launch counts as ended only
  // after the callback returns.
  delegate->onLaunch = [&] { control.openURLs({"pommelbox://copypath?path=/tmp"}); };
  app.finishLaunching();
  EXPECT_EQ(events(), std::vector<std::string>{"launched"}) << "before the launch ended: dropped";

  // The prefix makes this URL longer than maximumURLSize by the prefix's own length.
  const std::string tooLong = "pommelbox://newfile?dir=" + std::string(Application::maximumURLSize, 'a');
  // Dropped: the other scheme, the URL with a space, the empty one, the over-long one and the bare
  // word without a colon. Kept: the query URL, the upper-case scheme exactly as written, and the
  // form without slashes.
  control.openURLs({"https://example.com/", "pommelbox://newfile?dir=/tmp&kind=txt", "pommelbox://new file", "",
                    tooLong, "pommelbox", "POMMELBOX://Terminal?dir=/a", "pommelbox:newfile"});
  // A request holding none of the app's URLs produces no event at all, which is why only two
  // events remain.
  control.openURLs({"mailto:someone@example.com"});
  ASSERT_EQ(events().size(), 2u);
  EXPECT_EQ(events()[1], "open pommelbox://newfile?dir=/tmp&kind=txt POMMELBOX://Terminal?dir=/a pommelbox:newfile")
      << "one request, the app's own URLs in their order, as they came";

  app.terminate();
  // Once terminated, URL requests are dropped, so "will terminate" stays the last event.
  control.openURLs({"pommelbox://newfile?dir=/tmp"});
  EXPECT_EQ(events().back(), "will terminate");
}

TEST_F(ApplicationTest, ActivationIsAnnouncedWhenTheAppWasNotActiveAndReopenAsksTheDelegate) {
  int announced = 0;
  // Only notifications sent by this app are counted.
  auto token = services.notificationCenter()->addObserver(Application::didBecomeActiveNotification, &app,
                                                          [&](const Notification&) { ++announced; });
  EXPECT_FALSE(app.isActive()) << "an accessory app is not activated by its launch";
  // Both calls count as activations (2), but the notification goes out only for the change from
  // inactive to active (1).
  app.activate(true);
  app.activate();
  EXPECT_TRUE(app.isActive());
  EXPECT_TRUE(services.windowServer()->isActive());
  EXPECT_EQ(announced, 1);
  EXPECT_EQ(control.activations(), 2);

  // Reopen returns the delegate's answer; the argument is passed on as whether windows are
  // visible.
  EXPECT_FALSE(control.reopen(false));
  delegate->reopens = true;
  EXPECT_TRUE(control.reopen(true));
  EXPECT_EQ(events(), (std::vector<std::string>{"reopen", "reopen with windows"}));
  delegate.reset();
  // With the delegate released, reopen answers true on its own.
  EXPECT_TRUE(control.reopen(false)) << "a delegate that is gone";
}

TEST_F(ApplicationTest, ItKeepsItsMainMenuAndActivationPolicy) {
  // There is no main menu until one is set, and the policy starts as regular.
  EXPECT_FALSE(app.mainMenu());
  EXPECT_EQ(app.activationPolicy(), ActivationPolicy::regular);
  app.setActivationPolicy(ActivationPolicy::accessory);
  const auto edit = std::make_shared<const Menu>(
      Menu{"Edit",
           {MenuItem{.title = "Redo",
                     .action = "redo:",
                     .keyEquivalent = "z",
                     .keyEquivalentModifiers = MenuItem::commandKey | MenuItem::shiftKey}}});
  // The first top-level item opens an empty submenu and the second opens Edit; the check below
  // shows the modifier mask on the nested item is kept.
  app.setMainMenu(Menu{"", {MenuItem{.submenu = std::make_shared<const Menu>()}, MenuItem{.submenu = edit}}});
  EXPECT_EQ(app.activationPolicy(), ActivationPolicy::accessory);
  ASSERT_TRUE(app.mainMenu());
  ASSERT_EQ(app.mainMenu()->items.size(), 2u);
  EXPECT_EQ(app.mainMenu()->items[1].submenu->items[0].keyEquivalentModifiers,
            MenuItem::commandKey | MenuItem::shiftKey);
}

// Runs the app in a program of its own making: signals reach it through the
// main loop while run() is in progress.
class ApplicationSignalTest : public ::testing::Test {
 protected:
  RunLoop loop;
  std::shared_ptr<WindowServer> windows = std::make_shared<WindowServer>(loop);
  std::shared_ptr<StatusBar> bar = std::make_shared<StatusBar>(loop);
  std::string printed;
  // Printing appends the text and then raises SIGTERM, so the first dump also ends run(); the test
  // process survives because run() handles SIGTERM while it is running.
  Application app{{.mainLoop = loop,
                   .notificationCenter = std::make_shared<NotificationCenter>(),
                   .windowServer = windows,
                   .statusBar = bar,
                   .print = [this](const std::string& text) {
                     printed += text;
                     raise(SIGTERM);
                   }}};
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

class OneRowMenu final : public StatusMenuDelegate {
 public:
  // The menu is emptied and rebuilt on each update, so repeated openings never pile up rows.
  void menuNeedsUpdate(StatusMenu& menu) override {
    menu.removeAllItems();
    auto header = StatusMenuItem::custom({[] { return views::Text("Pommelbox"); }, {200, 20}});
    // The dump uses this text row, not the custom view, which is why the printed header is just
    // the title.
    header.text = MenuTextRow::header("Pommelbox");
    menu.addItem(std::move(header));
    menu.addItem(StatusMenuItem::titled("Quit"));
  }
};

TEST_F(ApplicationSignalTest, SIGUSR1PrintsTheStatusMenusAndSIGTERMEndsTheApp) {
  auto builder = std::make_shared<OneRowMenu>();
  auto item = bar->statusItem();
  item->setMenu(std::make_shared<StatusMenu>());
  item->menu()->setDelegate(builder);
  // A status item with no menu adds nothing to the dump.
  auto bare = bar->statusItem();  // no menu: nothing to print
  app.setDelegate(delegate);
  // The signal is raised during the launch and is handled once the main loop runs.
  delegate->onLaunch = [] { raise(SIGUSR1); };

  EXPECT_EQ(app.run(), 0);
  EXPECT_EQ(printed, "Pommelbox\n    Quit\n");
  EXPECT_FALSE(item->menu()->isTracking()) << "closed again after printing";
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"launched", "will terminate"}));
  // Reads the current SIGTERM disposition without changing it.
  struct sigaction now {};
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL) << "the signals are the process's again once run() ends";
}

TEST(ApplicationLaunch, OneCopyHoldsTheLockAndListensAnotherActivatesItThroughTheWorkspace) {
  testing_support::TempDir runtime;
  ManualClock clock;
  // Naming this test program as the extension host makes its own openURL call below count as
  // coming from the host.
  const std::string self = bundle::executablePath().value_or("");
  PlatformServices first({.clock = &clock,
                          .ephemeralDefaults = true,
                          .runtimeFolder = runtime.path(),
                          .bundleIdentifier = "net.example.menubar",
                          .urlSchemes = {"pommelbox"},
                          .finderExtensionHost = self});
  first.bindMainThread();
  auto delegate = std::make_shared<RecordingDelegate>();
  first.application()->setDelegate(delegate);
  first.application()->finishLaunching();
  EXPECT_TRUE(first.application()->holdsLock());
  EXPECT_TRUE(first.application()->isListening());

  // A second copy, played in this process under another process id.
  PlatformServices second({.clock = &clock,
                           .ephemeralDefaults = true,
                           .runtimeFolder = runtime.path(),
                           .bundleIdentifier = "net.example.menubar",
                           .processIdentifier = 4242});
  second.bindMainThread();
  second.application()->finishLaunching();
  EXPECT_FALSE(second.application()->holdsLock());
  EXPECT_FALSE(second.application()->isListening()) << "only the lock's holder listens";
  // The list holds the asking copy first and then the lock's holder.
  const auto running = second.workspace()->runningApplications("net.example.menubar");
  ASSERT_EQ(running.size(), 2u) << "itself, and the copy holding the lock";
  EXPECT_EQ(running[0].processIdentifier, 4242);
  EXPECT_FALSE(first.application()->isActive());
  EXPECT_TRUE(running[1].activate());
  first.mainRunLoop().runPending();
  EXPECT_TRUE(first.application()->isActive());

  // The first copy takes URLs from its host (this test program) through
  // its socket.
  EXPECT_TRUE(openURL("pommelbox://newfile?dir=/tmp", appSocketPath("net.example.menubar", runtime.path()), 120.0));
  first.mainRunLoop().runPending();
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"launched", "open pommelbox://newfile?dir=/tmp"}));

  // Without a bundle identifier there is nothing to hold.
  PlatformServices bare({.clock = &clock, .ephemeralDefaults = true, .runtimeFolder = runtime.path()});
  bare.bindMainThread();
  bare.application()->finishLaunching();
  EXPECT_FALSE(bare.application()->holdsLock());
  EXPECT_FALSE(bare.application()->isListening());
}

// An application kept past its machine (the root, and its main loop with it,
// gone), as whatever holds it may keep it: nothing launches. The runtime
// folder gets no lock and no socket, the delegate hears of no launch, and
// run() answers at once, leaving a signal that waits for whoever takes it.
TEST(ApplicationPastItsMachine, LaunchesNothingAndRunAnswersAtOnce) {
  testing_support::TempDir runtime;
  ManualClock clock;
  auto services =
      std::make_unique<PlatformServices>(PlatformServices::Options{.clock = &clock,
                                                                   .ephemeralDefaults = true,
                                                                   .runtimeFolder = runtime.path(),
                                                                   .bundleIdentifier = "net.example.menubar",
                                                                   .urlSchemes = {"pommelbox"}});
  services->bindMainThread();
  const std::shared_ptr<Application> app = services->application();
  const auto delegate = std::make_shared<RecordingDelegate>();
  app->setDelegate(delegate);
  // Only the services are destroyed; the shared_ptr keeps the Application itself alive.
  services.reset();
  const auto inRuntime = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(runtime.path()))
      names.push_back(entry.path().filename().string());
    return names;
  };
  // A snapshot of the runtime folder, so any lock or socket file created later would show up as a
  // difference.
  const std::vector<std::string> before = inRuntime();

  EXPECT_NO_THROW(app->finishLaunching());
  EXPECT_FALSE(app->hasFinishedLaunching());
  EXPECT_FALSE(app->holdsLock());
  EXPECT_FALSE(app->isListening());
  EXPECT_EQ(inRuntime(), before) << "no lock file, no socket";

  // SIGUSR1 is blocked and then raised so that it stays pending; if run() unblocked or waited on
  // it, the signal would be consumed.
  sigset_t waiting;
  sigemptyset(&waiting);
  sigaddset(&waiting, SIGUSR1);
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &waiting, &previous);
  raise(SIGUSR1);
  int status = -1;
  EXPECT_NO_THROW(status = app->run());
  EXPECT_EQ(status, 0);
  sigset_t pending;
  sigpending(&pending);
  EXPECT_TRUE(sigismember(&pending, SIGUSR1)) << "run() took the signal: it unblocked what it observes";
  // A zero timeout takes the pending signal without waiting, so it is not delivered once the old
  // mask is restored, where SIGUSR1's default action would end the test process.
  const timespec none{};
  sigtimedwait(&waiting, nullptr, &none);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);

  EXPECT_TRUE(delegate->events.empty()) << "nothing launched";
  // Terminating still works and still creates no files.
  EXPECT_NO_THROW(app->terminate());
  EXPECT_TRUE(app->isTerminated());
  EXPECT_EQ(inRuntime(), before);
}

}  // namespace
}  // namespace platform
