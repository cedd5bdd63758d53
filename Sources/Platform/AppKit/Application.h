#pragma once
// The application: the program's one application object, through which the
// system launches the app, hands it URLs, asks it to reopen and ends it, and
// which the app tells how it shows itself (activation policy, main menu,
// coming to the front). What the system says goes to the delegate.
//
//   auto& app = services.application();
//   app.setDelegate(delegate);                        // held weakly: main keeps it
//   app.setActivationPolicy(platform::ActivationPolicy::accessory);
//   return app.run();
//
// Launch. run() launches the app, then runs the main loop until the app
// terminates. Launching takes the app's lock in the runtime folder
// (ProcessLock.h) when the app has a bundle identifier, and while this copy
// holds it listens on the app's socket (AppSocket.h), where the user's other
// programs ask it to come to the front or hand it URLs; then the delegate's
// applicationDidFinishLaunching runs, and the launch has ended. Another copy
// finds this one by its lock (Workspace::runningApplications) and activates
// it over that socket. Without a bundle identifier there is no lock and no
// socket. An application kept past its machine (its main loop gone) launches
// nothing: finishLaunching() takes no lock, listens on no socket, tells the
// delegate nothing and throws nothing, and run() answers its exit status at
// once, taking no signal. terminate() still tells the delegate, which may
// have been built by a launch before the machine went.
//
// URLs, from the socket or the control face, reach the delegate's
// applicationOpenURLs only once the launch has ended, and only those that
// parse as URLs (Url.h) of one of the app's schemes and hold at most
// `maximumURLSize` bytes; the others are dropped and logged without their
// text.
//
// Termination. terminate() runs the delegate's applicationWillTerminate once,
// then run() returns the exit status it was given, 0 unless said otherwise.
// While run() is in progress, SIGTERM, SIGINT and SIGHUP terminate the app
// on the main loop as terminate() does, and SIGUSR1 shows the status menus
// on the text screen: each status item's menu opens as a click would open
// it, its rows are printed (MenuText.h), one line each, and it closes
// again. A text that cannot be printed (its reader is gone) is logged. The
// signals' handlers only wake the main loop (SignalRelay.h); one of these
// signals that was ignored when the program started stays ignored.
//
// Signals. The app's main holds these signals from its first line
// (holdSignalsAtStart); run() takes them once the launch has ended and the
// main loop is about to run, so one that came while the app started is
// handled then: a menu printed, or the app terminated with its quit steps.
//
// Everything here runs on the main thread.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/AppKit/Menu.h"
#include "Platform/AppKit/Workspace.h"
#include "Platform/Foundation/RunLoop.h"

namespace platform {

class NotificationCenter;
class StatusBar;
class WindowServer;

class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  // The launch: the delegate builds the app here.
  virtual void applicationDidFinishLaunching() {}
  // URLs to open, in the order they came.
  virtual void applicationOpenURLs(const std::vector<std::string>& /*urls*/) {}
  // The user asked the running app to reopen (as by launching it again from
  // the Finder); answers whether the app did.
  virtual bool applicationShouldHandleReopen(bool /*hasVisibleWindows*/) { return true; }
  // The app is about to end; the last call the delegate gets.
  virtual void applicationWillTerminate() {}
};

class Application {
 public:
  class Control;  // the face tests play the system with: ApplicationControl.h

  static constexpr const char* didBecomeActiveNotification = "NSApplicationDidBecomeActiveNotification";
  static constexpr std::size_t maximumURLSize = 4 * 1024 * 1024;
  // Where the app looks for the Finder extension's host: beside its own
  // executable, under this name.
  static constexpr const char* finderExtensionHostName = "PommelboxFinder";

  struct Options {
    // The program's main loop, notification centre (where activation is
    // announced), windows and status bar. Once the loop is gone, the
    // application neither runs nor takes anything onto it.
    WeakRunLoop mainLoop;
    std::shared_ptr<NotificationCenter> notificationCenter;
    std::shared_ptr<WindowServer> windowServer;
    std::shared_ptr<StatusBar> statusBar;
    // The app's bundle identifier; empty: no lock and no socket.
    std::string bundleIdentifier;
    // Where the lock and the socket are; empty: the default runtime folder.
    std::string runtimeFolder;
    // The one program whose URLs are taken (AppSocket.h).
    std::string finderExtensionHost;
    // The URL schemes the app opens ("pommelbox"), in lower case.
    std::vector<std::string> urlSchemes;
    // Where the status menus' text goes; empty: standard output.
    std::function<void(const std::string& text)> print;
  };

  // Throws std::invalid_argument when a service is missing (a link to no
  // loop among them).
  explicit Application(Options options);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Held weakly; a delegate that is gone hears nothing.
  void setDelegate(std::weak_ptr<ApplicationDelegate> delegate);

  ActivationPolicy activationPolicy() const { return policy_; }
  void setActivationPolicy(ActivationPolicy policy) { policy_ = policy; }

  // None until the app installs one.
  const std::optional<Menu>& mainMenu() const { return mainMenu_; }
  void setMainMenu(Menu menu) { mainMenu_ = std::move(menu); }

  // Makes the app the active one; announces didBecomeActiveNotification on
  // the notification centre when it was not.
  void activate(bool ignoringOtherApps = false);
  bool isActive() const;

  // The first line of the app's main: holds the signals run() takes, and
  // ignores SIGPIPE (SignalRelay::holdAtStart).
  static void holdSignalsAtStart();

  // Launches the app (see above) and runs the main loop until it terminates;
  // answers the exit status. Once per application; throws std::logic_error
  // when called again.
  int run();
  // The launch alone, without the signals: for a test that drives the main
  // loop itself. run() calls it; later calls do nothing.
  void finishLaunching();
  // Ends the app: the delegate's applicationWillTerminate, then the end of
  // run(), which answers `exitStatus`. Later calls do nothing.
  void terminate(int exitStatus = 0);

  bool hasFinishedLaunching() const { return launched_; }
  bool isTerminated() const { return terminated_; }
  // Whether this copy holds the app's lock, and listens on its socket.
  bool holdsLock() const;
  bool isListening() const;

 private:
  struct Launch;
  void openURLs(const std::vector<std::string>& urls);
  bool isOpenable(const std::string& url) const;
  void printStatusMenus();

  Options options_;
  std::weak_ptr<ApplicationDelegate> delegate_;
  ActivationPolicy policy_ = ActivationPolicy::regular;
  std::optional<Menu> mainMenu_;
  std::unique_ptr<Launch> launch_;
  bool launching_ = false;
  bool launched_ = false;
  bool running_ = false;
  bool ran_ = false;
  bool terminating_ = false;
  bool terminated_ = false;
  int exitStatus_ = 0;
  std::unique_ptr<Control> control_;
};

}  // namespace platform
