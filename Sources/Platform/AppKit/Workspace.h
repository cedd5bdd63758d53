#pragma once
// The workspace: the session's notifications (sleep and wake, fast user
// switching, the screen being locked and unlocked), the running applications
// and which one is in front, opening URLs, revealing files, and the
// accessibility display options.
//
// Sleep, wake, session changes, application activations and display option
// changes arrive on the workspace's own notification centre; screen locking
// is announced by the system as distributed notifications, which the
// simulated session posts on `distributedCenter()`, its stand-in for the
// system's distributed notifications as this process sees them. Every
// notification is posted when the control face (or an activation) causes it,
// on that thread; observers that want the main queue ask for it when they
// register.
//
// Applications. The simulated session's applications are played by the
// control face: it launches them, brings them to the front and ends them,
// and it records what this process asks of them (activations, terminations).
// This process is an application too (`currentApplication()`). Besides, the
// product's own programs are real processes: each holds its lock
// (ProcessLock.h) in the workspace's lock folder, and a workspace given that
// folder lists them by the bundle identifier in the lock's name; asking one
// to terminate sends its process SIGTERM, if it still holds its lock, and
// asking one to activate asks it over its socket (AppSocket.h), which fails
// when it does not listen there.
//
// URLs and files. `open`, `openFile` and `activateFileViewerSelecting` are
// recorded for the control face. The app's own workspace
// (Options::opensURLsOnDesktop) also hands https and mailto URLs, and files
// as file URLs, to the desktop's opener ("xdg-open", the URL its one
// argument, never a shell) when a display is available ($DISPLAY or
// $WAYLAND_DISPLAY set), and reveals files through the desktop's file
// manager (its ShowItems over D-Bus, else the folder of the first opened);
// it does so on a queue of its own, one program at a time, each given 10 s,
// so no call waits for it. Nor does destroying the workspace (the app's
// quit): what has not started yet is dropped, and a program still running
// is left to end on its own, neither killed nor waited for. The system's
// settings pages and other schemes have no handler here: they open nothing.
//
// Installed applications. The control face installs simulated ones (a
// bundle identifier and the program that plays it); a workspace that
// launches applications (Options::launchesApplications) also knows the
// system's own by the desktop's programs: the terminal
// ("com.apple.Terminal") is "x-terminal-emulator" when it is on the PATH.
// Opening a folder with an application is recorded; a workspace that
// launches applications also starts the program, with no argument at all
// and the folder as its working directory, so that nothing of the folder's
// name is ever read as an option or a command. The program is not waited for.
//
// URLs of the product's app ("pommelbox:") go to the running app over its
// socket in the lock folder (AppSocket.h), on that same queue, so `open`
// never waits for the app either; nobody is told whether the app took one.
// The app takes them without coming forward; a configuration that
// `activates` then asks it to come to the front. This build never launches
// the app for a URL: with no app listening, nothing happens. A workspace
// without a lock folder (the tests' own) only records them. Destroying the
// workspace waits for the URLs still being handed over, each at most the
// socket's time-out.
//
// Threads: any thread; no lock is held while observers run.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Views/Symbols.h"

namespace platform {

struct WorkspaceCore;

enum class ActivationPolicy : std::uint8_t {
  regular,     // an ordinary application, in the Dock and the app switcher
  accessory,   // a menu-bar or helper application with windows but no Dock icon
  prohibited,  // a background program with no user interface
};

// How a URL is opened.
struct OpenConfiguration {
  // The application that opens it comes to the front.
  bool activates = true;
  bool operator==(const OpenConfiguration&) const = default;
};

struct ActivationOptions {
  // Comes to the front even while another application is active.
  bool ignoringOtherApps = false;
  bool operator==(const ActivationOptions&) const = default;
};

// An application as the workspace describes it when asked: a snapshot, to
// be asked for again (by process id) to learn whether it still runs. The
// bundle identifier and the name may be missing, as for a bare executable.
struct RunningApplication {
  std::optional<std::string> bundleIdentifier;
  std::optional<std::string> localizedName;
  std::int32_t processIdentifier = 0;  // 0: not yet known (the control face assigns one)
  ActivationPolicy activationPolicy = ActivationPolicy::regular;
  bool isTerminated = false;

  // Asks the application to come to the front; false when it cannot be
  // asked (it has ended, or the description did not come from a workspace).
  bool activate(ActivationOptions options = {}) const;
  // Asks the application to quit, as its Quit command would, without
  // waiting for it; false when it cannot be asked (as above, or a product
  // process that no longer holds its lock).
  bool terminate() const;

  // The same application described the same way (the workspace it came
  // from does not count).
  bool operator==(const RunningApplication& other) const;

  // The workspace the description came from; activate() and terminate() go
  // through it. Set by the workspace.
  std::weak_ptr<WorkspaceCore> workspace;
};

class Workspace {
 public:
  class Control;  // the face tests play the world with: WorkspaceControl.h

  static constexpr const char* willSleepNotification = "NSWorkspaceWillSleepNotification";
  static constexpr const char* didWakeNotification = "NSWorkspaceDidWakeNotification";
  static constexpr const char* screensDidSleepNotification = "NSWorkspaceScreensDidSleepNotification";
  static constexpr const char* screensDidWakeNotification = "NSWorkspaceScreensDidWakeNotification";
  static constexpr const char* sessionDidResignActiveNotification = "NSWorkspaceSessionDidResignActiveNotification";
  static constexpr const char* sessionDidBecomeActiveNotification = "NSWorkspaceSessionDidBecomeActiveNotification";
  static constexpr const char* screenIsLockedNotification = "com.apple.screenIsLocked";
  static constexpr const char* screenIsUnlockedNotification = "com.apple.screenIsUnlocked";
  // Posted when an application comes to the front; the user info holds it
  // under `applicationUserInfoKey` (read it back with `application(of:)`).
  static constexpr const char* didActivateApplicationNotification = "NSWorkspaceDidActivateApplicationNotification";
  static constexpr const char* applicationUserInfoKey = "NSWorkspaceApplicationKey";
  static constexpr const char* accessibilityDisplayOptionsDidChangeNotification =
      "NSWorkspaceAccessibilityDisplayOptionsDidChangeNotification";

  struct Options {
    // This process as an application; its process id 0 stands for getpid().
    RunningApplication currentApplication;
    // Where the product's programs hold their locks (ProcessLock); empty:
    // none are looked for, and only simulated applications are listed.
    std::string lockFolder;
    // The app's own workspace: hands https and mailto URLs to the desktop.
    bool opensURLsOnDesktop = false;
    // The desktop's URL opener, run with the URL as its one argument.
    std::string desktopOpener = "xdg-open";
    // What asks the desktop's file manager over the session bus to show
    // files: dbus-send's arguments follow.
    std::string sessionBusSender = "dbus-send";
    // Opening with an application starts it (see above).
    bool launchesApplications = false;
    // Other applications that run when the workspace is made, in launch
    // order, each given a process id when it has none (as the control
    // face's launch() does).
    std::vector<RunningApplication> runningApplications;
  };

  Workspace();
  explicit Workspace(Options options);
  ~Workspace();
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  NotificationCenter& notificationCenter();
  NotificationCenter& distributedCenter();

  // This process.
  RunningApplication currentApplication() const;
  // None when no application is in front.
  std::optional<RunningApplication> frontmostApplication() const;
  // The applications that run now (none terminated): this process, the
  // simulated ones in the order they were launched, then the product's
  // programs found by their locks.
  std::vector<RunningApplication> runningApplications() const;
  // Those of them with this bundle identifier (exact match).
  std::vector<RunningApplication> runningApplications(const std::string& bundleIdentifier) const;
  // The application with this process id, terminated ones included while
  // the session still knows them; none when there is none.
  std::optional<RunningApplication> runningApplication(std::int32_t processIdentifier) const;
  // The application a did-activate notification carries; none when the
  // user info or its entry is missing or not an application.
  std::optional<RunningApplication> application(const Notification& notification) const;

  // Opens the URL with the application that handles it (see above), as
  // open(url, {}) does.
  void open(const std::string& url);
  // The same, with how the application is to open it.
  void open(const std::string& url, const OpenConfiguration& configuration);
  // Opens the file or folder at `path` (absolute) with its default
  // application, as its file URL: every character but the unreserved ones
  // and "/" percent-encoded, so that no name reads as an option. A path that
  // forms no file URL (relative, holding NUL) opens nothing.
  void openFile(const std::string& path);
  // Shows the files selected in a file manager window.
  void activateFileViewerSelecting(const std::vector<std::string>& paths);

  // "file://" and `path` encoded as openFile() hands it on; none for a path
  // that is not absolute or holds NUL.
  static std::optional<std::string> fileURL(std::string_view path);

  // The icon of the item at `path`, by its kind: a folder, an application,
  // an image, a text, any other document (also what does not exist).
  views::SymbolName icon(const std::string& path) const;

  // Where the application with this bundle identifier is installed; none
  // when there is none.
  std::optional<std::string> applicationPath(const std::string& bundleIdentifier) const;
  // Opens the folder with the application installed at `applicationPath`
  // (see above). Failures to start it are logged, not reported.
  void openFolder(const std::string& folder, const std::string& applicationPath);

  // The user asked for reduced motion.
  bool accessibilityDisplayShouldReduceMotion() const;

 private:
  std::shared_ptr<WorkspaceCore> core_;
  std::unique_ptr<Control> control_;
};

}  // namespace platform
