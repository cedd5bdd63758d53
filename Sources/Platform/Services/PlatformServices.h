#pragma once
// A program's composition root: the one object that owns the platform
// services the program uses. Each program's main builds one and binds its
// main thread; every test builds its own. Two in one process share nothing:
// each has its own main run loop and main queue, its own simulated machine
// and its own defaults (on disk only where a real domain file is shared, as
// two processes would share it).
//
//   int main() {
//     platform::PlatformServices services({.defaultsName = "net.pommelfield.pommelbox"});
//     services.bindMainThread();
//     auto listenTap = std::make_shared<pommelbox::ListenTap>(services.eventSystem());
//     ...
//     services.mainRunLoop().run();
//   }
//
// Product classes never see this object: main hands each one the services it
// uses, through its constructor or a Dependencies struct, as
// EngineCoordinator::Dependencies does. Tests run the root on virtual time
// with in-memory defaults and play the world through the control faces:
//
//   platform::ManualClock clock;
//   platform::PlatformServices services({.clock = &clock, .ephemeralDefaults = true});
//   services.bindMainThread();
//   controlOf(*services.eventSystem()).keyDown(...);   // EventSystemControl.h
//
// Everything is made when the root is built. The simulated machine starts as
// a fresh one: ABC installed, enabled and current (a root that plays a
// program among the user's others shares its input sources with them
// through the session in its runtime folder, and only a new session starts
// that way); Accessibility, Input
// Monitoring and Full Disk Access granted; one screen; on mains power; no
// audio, HID or USB devices; an empty pasteboard. Key events that reach the
// applications go to the frontmost one, whose focused text field (when the
// test gave it one, AccessibilityControl.h) types them.
//
// Lifetime: the root owns its main run loop and main queue, and hands them
// out for use in the call; whatever keeps one keeps a link (WeakRunLoop,
// WeakDispatchQueue). Every other service is handed out shared. So what is
// built over the root may outlive it: a tap, a timer, a watcher or a whole
// feature module dropped, stopped or invalidated after the root went
// reaches nothing that went with it. What it would take onto the loop is
// dropped, and the services it holds it keeps. Build the root first; the
// order things go in is free.
//
// Threads: the root may be built on any thread. Its main run loop belongs to
// no thread until bindMainThread(), which the thread that is to run it calls
// before it runs; work posted to it meanwhile waits.
//
// What stays process-wide, each saying why in its header: the file-event
// journal (FileSystemEventStream.h), the pool of concurrentPerform
// (ConcurrentPerform.h), the one object per defaults file (Defaults.h), the
// log sink (Log.h), as logging is the process's, and the bound main threads
// (MainThread.h).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/AppKit/SpellChecker.h"
#include "Platform/AppKit/Workspace.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/ServiceManagement/LoginItem.h"

namespace platform {

class Accessibility;
class Application;
class AudioHardware;
class DefaultsSeed;
class DispatchQueue;
class DistributedNotificationCenter;
class EventMonitors;
class EventSystem;
class FullDiskAccess;
class GlobalHotKeys;
class HIDSystem;
class IORegistry;
class InputSourceRegistry;
class LoginItem;
class NotificationCenter;
class Pasteboard;
class PowerManagement;
class RunLoop;
class OpenPanel;
class SavePanel;
class Screens;
class SecurityScopedBookmarks;
class StatusBar;
class ToolRunning;
class WindowServer;
class Workspace;
namespace network {
class HttpTransport;
}

class PlatformServices {
 public:
  struct Options {
    // Virtual time for the main run loop and everything on it (it must
    // outlive the root); null: the system's uptime.
    ManualClock* clock = nullptr;
    // Keeps every defaults domain of the root in memory: nothing is written
    // to the preferences folder, nor read from it (tests, previews).
    bool ephemeralDefaults = false;
    // With ephemeralDefaults, each domain starts from a copy of what the
    // seed's domain of its name holds when first asked for, and no file is
    // ever written: the render tool shows the user's settings on machines
    // of its own and changes none of them. Roots that share a seed read
    // each file once. Null: every domain starts empty.
    std::shared_ptr<DefaultsSeed> defaultsSeed;
    // The program's own defaults domain.
    std::string defaultsName = DefaultsDomain::defaultStandardName;
    // Seconds since 1970; empty: the system's wall clock.
    WallClock wallClock;
    // Where the spell checker finds its hunspell dictionaries.
    std::string dictionaryFolder = SpellChecker::systemDictionaryFolder;
    // The spell checker itself, when the program made it before the root
    // (to have a dictionary loaded while the rest starts); null: one over
    // `dictionaryFolder`.
    std::shared_ptr<SpellChecker> spellChecker;
    // Where distributed notifications travel; empty: `runtimeFolder` when
    // given, else the per-user default.
    std::string notificationFolder;
    // Where the product's programs hold their locks and the app listens on
    // its socket; empty: `notificationFolder` when given, else the per-user
    // default.
    std::string runtimeFolder;
    // The user's home folder; empty: as HOME (else the user database) says
    // when the root is made (paths::home()).
    std::string homeFolder;
    // The user's config home, where the login item's autostart entry is;
    // empty: .config in the home folder given, else (no home given)
    // $XDG_CONFIG_HOME when it is absolute, else .config in the home folder
    // (paths::configHome()). A home given is the whole home: nothing of it
    // is taken from the process.
    std::string configHomeFolder;
    // The user's Application Support folder, where each of the product's
    // programs keeps its stores in a folder of its own name; empty:
    // Library/Application Support in the home folder above. The render
    // tool gives a temporary one, so that nothing it builds reads or writes
    // the user's stores.
    std::string applicationSupportFolder;
    // The program's resources: its text tables, its icon and the input
    // method the app carries; empty: the bundle's, when asked
    // (bundle::resourcePath(), which $POMMELBOX_RESOURCES overrides).
    std::string resourcesFolder;
    // Where the user's input methods are installed; empty: Library/Input
    // Methods in the home folder above.
    std::string inputMethodsFolder;
    // Where the program keeps its temporary files; empty: as TMPDIR says,
    // when asked (temporaryFolder()).
    std::string temporaryFolder;
    // The program the login item starts; empty: this process's executable.
    std::string programPath;
    // This program as the workspace lists it: its bundle identifier and
    // name (empty: none) and process id (0: this process's; a test playing
    // two programs in one process gives one of them another).
    std::string bundleIdentifier;
    std::string applicationName;
    std::int32_t processIdentifier = 0;
    // The program's workspace is the desktop's: it finds the product's
    // programs by their locks in the default runtime folder (or in the
    // runtime folder given, as it is in tests that play them) and hands web
    // and mail URLs to the desktop; the input sources are the session's,
    // shared in the same folder. Tests leave it off.
    bool liveWorkspace = false;
    // The app's URLs: the schemes it opens, and the one program whose URLs
    // it takes, the Finder extension's host (empty:
    // Application::finderExtensionHostName beside this process's executable).
    std::vector<std::string> urlSchemes;
    std::string finderExtensionHost;
    // Requests reach the network (the update feed); otherwise every one
    // fails as on a machine without a connection. Tests leave it off.
    bool liveNetwork = false;
    // What runs the system's reporting tools ("pmset", "system_profiler");
    // null: child processes (LiveToolRunner). Tests hand a runner that
    // prints their fixtures, or finds no program.
    std::shared_ptr<ToolRunning> tools;

    // The simulated machine as it starts, for a program that shows states
    // it cannot bring about itself (the render tool's previews; tests play
    // the same through the control faces). Left as they are, the machine
    // is a fresh one (see above).
    //
    // Its keyboard input sources, installed and enabled in this order, the
    // first current; empty: ABC alone. Each holds the properties the
    // registry reports (InputSourceRegistry::property...).
    std::vector<PlistValue::Dictionary> inputSources;
    // The event system refuses every tap while Input Monitoring still
    // reads as granted (the engine is held back, a permission missing).
    bool eventTapsRefused = false;
    // It refuses active taps alone (the shortcut tap is unavailable).
    bool activeEventTapsRefused = false;
    // The status the system reports for the login item, whatever its entry
    // says, until the program registers or unregisters it (as one waiting
    // for the user's approval); none: the entry's.
    std::optional<LoginItem::Status> loginItemStatus;
    // The HID system refuses to read its parameters: the function-key
    // mode cannot be read.
    bool hidParametersUnreadable = false;
    // Other applications that run, in launch order.
    std::vector<RunningApplication> runningApplications;
  };

  // Throws std::invalid_argument for a defaults name that cannot name a file.
  explicit PlatformServices(Options options);
  ~PlatformServices();
  PlatformServices(const PlatformServices&) = delete;
  PlatformServices& operator=(const PlatformServices&) = delete;

  // Makes the calling thread the program's main thread: the one that runs
  // the main loop, and that main-thread-only calls are checked against
  // while the root lives (MainThread.h). Calling it again on the same
  // thread does nothing; from another thread it throws std::logic_error.
  void bindMainThread();
  // True on the bound main thread.
  bool isMainThread() const;

  // The main thread's run loop and the queue bound to it ("on the main
  // queue" everywhere in the product means this queue), for use in the
  // call: what keeps one keeps a WeakRunLoop or a WeakDispatchQueue made
  // from it.
  RunLoop& mainRunLoop() const;
  DispatchQueue& mainQueue() const;
  // Seconds on the main loop's clock (0 once the loop is gone), and seconds
  // since 1970.
  UptimeClock uptimeClock() const;
  WallClock wallClock() const;

  // The user's runtime folder, where notifications travel, the product's
  // programs hold their locks, input methods listen and the session keeps
  // its input sources: Options::runtimeFolder, else
  // Options::notificationFolder, else the per-user default
  // (DistributedNotificationCenter::defaultFolder()). Every service that
  // keeps something there checks the folder first and stays out of one the
  // user cannot trust (PrivateFolder.h); a program's main refuses to start
  // in such a folder before it builds the root.
  const std::string& runtimeFolder() const;
  // The user's folders and the program's resources, each the option given,
  // else as the process says. The home and config home are fixed when the
  // root is made, and every service the root makes keeps to them: the
  // login item, the save panel, Full Disk Access and the defaults files
  // ask nothing of the process. Product code outside the platform layer
  // takes its folders from here only (scripts/check-layering).
  //
  // Options::homeFolder, else paths::home() as the root was made.
  const std::string& homeFolder() const;
  // The account's home as the machine's account database records it: the
  // home folder given in Options::homeFolder (a test's or a preview's
  // machine is an account of its own), else the process user's entry
  // (paths::userDatabaseHome()), whatever HOME says; none when that entry
  // is missing or names no folder.
  std::optional<std::string> accountHome() const;
  // Options::configHomeFolder, else ".config" in the home folder given,
  // else paths::configHome(), else ".config" in homeFolder().
  const std::string& configHomeFolder() const;
  // "Library/Preferences" in homeFolder(): where the defaults domains keep
  // their files.
  std::string preferencesFolder() const;
  // ".local/share/Trash" in homeFolder(): the user's trash.
  std::string trashFolder() const;
  // Options::applicationSupportFolder, else "Library/Application Support"
  // in homeFolder().
  std::string applicationSupportFolder() const;
  // Options::resourcesFolder, else the bundle's; none when the program
  // runs from no bundle and $POMMELBOX_RESOURCES is not set.
  std::optional<std::string> resourcesFolder() const;
  // Options::inputMethodsFolder, else "Library/Input Methods" in
  // homeFolder().
  std::string inputMethodsFolder() const;
  // Options::temporaryFolder, else processTemporaryFolder(). Fixed at the
  // first call, so a TMPDIR of no use is logged once for the root.
  const std::string& temporaryFolder() const;
  // The process's temporary folder: $TMPDIR when it is an absolute path
  // naming a folder this user can write into, else the system's "/tmp", as
  // other programs take it (paths::temporary()); a TMPDIR that is set but of
  // no use is logged, at each call. For a program that makes a folder there
  // before it can build its root (the render tool, whose root keeps its
  // runtime folder in it).
  static std::string processTemporaryFolder();

  // The program's in-process notification centre.
  std::shared_ptr<NotificationCenter> notificationCenter() const;
  // Notifications between this user's processes, delivered on the main
  // loop, in Options::notificationFolder, else Options::runtimeFolder, else
  // the per-user default. Made on first use, as it creates that folder (at
  // once when the input sources are shared, as they announce changes
  // there).
  std::shared_ptr<DistributedNotificationCenter> distributedNotifications() const;

  std::shared_ptr<EventSystem> eventSystem() const;
  // Shared with the user's other programs when the workspace is live or a
  // notification folder is given (where the workspace finds the product's
  // programs); else in memory.
  std::shared_ptr<InputSourceRegistry> inputSources() const;
  std::shared_ptr<Accessibility> accessibility() const;
  std::shared_ptr<Workspace> workspace() const;
  std::shared_ptr<Pasteboard> pasteboard() const;
  // What a drag in progress offers, as the drag pasteboard holds it.
  std::shared_ptr<Pasteboard> dragPasteboard() const;
  std::shared_ptr<Screens> screens() const;
  std::shared_ptr<EventMonitors> eventMonitors() const;
  std::shared_ptr<GlobalHotKeys> hotKeys() const;
  std::shared_ptr<PowerManagement> power() const;
  std::shared_ptr<AudioHardware> audio() const;
  std::shared_ptr<HIDSystem> hid() const;
  std::shared_ptr<IORegistry> ioRegistry() const;
  std::shared_ptr<FullDiskAccess> fullDiskAccess() const;
  // The folders a sandboxed app keeps the user's grants for.
  std::shared_ptr<SecurityScopedBookmarks> bookmarks() const;
  std::shared_ptr<SpellChecker> spellChecker() const;
  // Every window and panel of the program, on the main run loop.
  std::shared_ptr<WindowServer> windowServer() const;
  std::shared_ptr<SavePanel> savePanel() const;
  std::shared_ptr<OpenPanel> openPanel() const;
  // The program's own login item (Options::programPath), its entry in
  // configHomeFolder().
  std::shared_ptr<LoginItem> loginItem() const;
  // HTTP for the program's few requests (Options::liveNetwork).
  std::shared_ptr<network::HttpTransport> httpTransport() const;
  // The system's reporting tools, run for what they print (Options::tools).
  std::shared_ptr<ToolRunning> tools() const;
  // The program's application object, and its items in the menu bar.
  std::shared_ptr<Application> application() const;
  std::shared_ptr<StatusBar> statusBar() const;

  // The program's own domain (Options::defaultsName), in
  // preferencesFolder() unless the root keeps its defaults in memory.
  std::shared_ptr<DefaultsDomain> standardDefaults() const;
  // The preferences every application reads (DefaultsDomain::globalDomainName);
  // in memory for a root with ephemeral defaults, as every domain is.
  std::shared_ptr<DefaultsDomain> globalDefaults() const;
  // Another named domain of the program (the same object for the same name
  // while anyone holds it); null for a name that cannot name a file.
  std::shared_ptr<DefaultsDomain> defaultsSuite(const std::string& name) const;
  // A domain another program keeps (the system's symbolic hot keys), for
  // reading: a read-only view of its file; in memory for a root with
  // ephemeral defaults, as every domain is (seeded from the file when the
  // root seeds its defaults). Null for a name that cannot name a file.
  std::shared_ptr<DefaultsDomain> foreignDefaults(const std::string& name) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
