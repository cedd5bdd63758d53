/*
 * Builds every simulated platform service from one Options value inside Impl, owns them, and hands
 * them out as shared pointers or references. Members are built in declaration order: the main run
 * loop comes early because most services hold it, and the input sources are either private or
 * shared with the user's other programs through a distributed notification center and a session
 * file in the runtime folder. Defaults domains come from files under the preferences folder, or,
 * with ephemeral defaults, from an in-memory cache kept for the root's life. The temporary folder
 * and the distributed center are made lazily on first request.
 */
#include "Platform/Services/PlatformServices.h"

#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "Platform/Accessibility/AccessibilityControl.h"
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/GlobalHotKeys.h"
#include "Platform/AppKit/OpenPanel.h"
#include "Platform/AppKit/Pasteboard.h"
#include "Platform/AppKit/SavePanel.h"
#include "Platform/AppKit/Screens.h"
#include "Platform/AppKit/StatusBar.h"
#include "Platform/AppKit/Window.h"
#include "Platform/AppKit/Workspace.h"
#include "Platform/Audio/AudioHardware.h"
#include "Platform/Events/EventMonitors.h"
#include "Platform/Events/EventSystem.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/DefaultsSeed.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/DistributedNotificationCenter.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/MainThread.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/ToolRunner.h"
#include "Platform/HID/HIDManager.h"
#include "Platform/IOKit/IORegistry.h"
#include "Platform/InputSources/InputSourceRegistryControl.h"
#include "Platform/Network/HttpTransport.h"
#include "Platform/Power/PowerManagement.h"
#include "Platform/Privacy/FullDiskAccess.h"
#include "Platform/Privacy/SecurityScopedBookmarks.h"
#include "Platform/ServiceManagement/LoginItem.h"

namespace platform {

namespace {

std::unique_ptr<RunLoop> makeMainLoop(ManualClock* clock) {
  // With a ManualClock, the main loop reads time from it, so tests advance time by hand. Without
  // one, the loop uses its own clock.
  if (clock != nullptr) return std::make_unique<RunLoop>(RunLoop::Unbound{}, *clock);
  return std::make_unique<RunLoop>(RunLoop::Unbound{});
}

// Where the product's programs hold their locks; empty: the default.
std::string lockFolder(const PlatformServices::Options& o) {
  // runtimeFolder wins over notificationFolder. With only notificationFolder set to /n, locks go
  // to /n; with neither set, the result is empty.
  return !o.runtimeFolder.empty() ? o.runtimeFolder : o.notificationFolder;
}

Workspace::Options workspaceOptions(const PlatformServices::Options& o) {
  Workspace::Options w;
  if (!o.bundleIdentifier.empty()) w.currentApplication.bundleIdentifier = o.bundleIdentifier;
  if (!o.applicationName.empty()) w.currentApplication.localizedName = o.applicationName;
  w.currentApplication.processIdentifier = o.processIdentifier;
  w.lockFolder = lockFolder(o);
  // Only a live workspace fills an empty lock folder with the per-user default, and only a live
  // workspace opens URLs and launches applications.
  if (w.lockFolder.empty() && o.liveWorkspace) w.lockFolder = DistributedNotificationCenter::defaultFolder();
  w.opensURLsOnDesktop = o.liveWorkspace;
  w.launchesApplications = o.liveWorkspace;
  w.runningApplications = o.runningApplications;
  return w;
}

std::string finderExtensionHost(const PlatformServices::Options& o) {
  // With no host given, it sits beside the running executable under
  // Application::finderExtensionHostName. It is empty when the executable path cannot be found.
  if (!o.finderExtensionHost.empty()) return o.finderExtensionHost;
  const auto executable = bundle::executablePath();
  if (!executable) return {};
  return files::join(files::parentPath(*executable), Application::finderExtensionHostName);
}

// A home given is the whole home: its config home is in it too, whatever
// the process's environment says.
std::string configHomeOf(const PlatformServices::Options& o, const std::string& home) {
  // A given homeFolder of /tmp/h with no configHomeFolder gives /tmp/h/.config, ignoring
  // paths::configHome(). With neither option set, the environment's config home is used if there
  // is one.
  if (!o.configHomeFolder.empty()) return o.configHomeFolder;
  if (!o.homeFolder.empty()) return files::join(home, ".config");
  return paths::configHome().value_or(files::join(home, ".config"));
}

// What a new session holds: one keyboard layout, enabled and current.
PlistValue::Dictionary freshLayout() {
  // When no inputSources are given, the constructor installs this layout and selects it by its ID.
  return {{InputSourceRegistry::propertyID, "com.apple.keylayout.ABC"},
          {InputSourceRegistry::propertyLocalizedName, "ABC"},
          {InputSourceRegistry::propertyType, InputSourceRegistry::typeKeyboardLayout},
          {InputSourceRegistry::propertyLanguages, PlistValue::Array{PlistValue("en")}},
          {InputSourceRegistry::propertySelectCapable, true},
          {InputSourceRegistry::propertyCategory, InputSourceRegistry::categoryKeyboard}};
}

}  // namespace

// Members are destroyed in reverse order: everything that works on the main
// loop goes before it.
struct PlatformServices::Impl {
  // Members are initialized in the order they are declared, not the order listed here. loop exists
  // before queue, events, hotKeys, windowServer, statusBar and application take *loop, and
  // notifications already holds its center when windowServer and application receive it.
  explicit Impl(Options o)
      : options(std::move(o)),
        runtimeFolder(!lockFolder(options).empty() ? lockFolder(options)
                                                   : DistributedNotificationCenter::defaultFolder()),
        home(!options.homeFolder.empty() ? options.homeFolder : paths::home()),
        configHome(configHomeOf(options, home)),
        loop(makeMainLoop(options.clock)),
        queue(std::make_unique<DispatchQueue>("com.apple.main-thread", *loop)),
        events(std::make_shared<EventSystem>(
            *loop, EventSystem::Options{.tapsRefused = options.eventTapsRefused,
                                        .activeTapsRefused = options.activeEventTapsRefused})),
        inputSources(makeInputSources()),
        accessibility(std::make_shared<Accessibility>()),
        workspace(std::make_shared<Workspace>(workspaceOptions(options))),
        pasteboard(std::make_shared<Pasteboard>()),
        dragPasteboard(std::make_shared<Pasteboard>()),
        screens(std::make_shared<Screens>()),
        monitors(std::make_shared<EventMonitors>()),
        hotKeys(std::make_shared<GlobalHotKeys>(*loop)),
        power(std::make_shared<PowerManagement>()),
        audio(std::make_shared<AudioHardware>()),
        hid(std::make_shared<HIDSystem>(HIDSystem::Options{
            .parameterReadRefusal =
                options.hidParametersUnreadable ? std::optional(hidReturn::notPermitted) : std::nullopt})),
        registry(std::make_shared<IORegistry>()),
        fullDiskAccess(std::make_shared<FullDiskAccess>(home)),
        bookmarks(std::make_shared<SecurityScopedBookmarks>()),
        spellChecker(options.spellChecker ? options.spellChecker
                                          : std::make_shared<SpellChecker>(options.dictionaryFolder)),
        windowServer(std::make_shared<WindowServer>(*loop, notifications, screens, monitors)),
        savePanel(std::make_shared<SavePanel>(home)),
        openPanel(std::make_shared<OpenPanel>()),
        loginItem(std::make_shared<LoginItem>(
            !options.programPath.empty() ? options.programPath : bundle::executablePath().value_or(""), configHome,
            "Pommelbox", options.loginItemStatus)),
        httpTransport(options.liveNetwork ? network::makeCurlTransport() : network::makeOfflineTransport()),
        tools(options.tools ? options.tools : std::make_shared<LiveToolRunner>()),
        statusBar(std::make_shared<StatusBar>(*loop)),
        application(std::make_shared<Application>(Application::Options{
            .mainLoop = *loop,
            .notificationCenter = notifications,
            .windowServer = windowServer,
            .statusBar = statusBar,
            .bundleIdentifier = options.bundleIdentifier,
            .runtimeFolder = lockFolder(options),
            .finderExtensionHost = finderExtensionHost(options),
            .urlSchemes = options.urlSchemes,
        })) {
    // This check runs after every service is built. Throwing here destroys the members already
    // built, in reverse order.
    if (!DefaultsDomain::isValidName(options.defaultsName)) {
      throw std::invalid_argument("not a defaults domain name: \"" + options.defaultsName + "\"");
    }
    // The name was validated just above, so standardDefaults is never null.
    standardDefaults = suite(options.defaultsName);
    // A shared registry already got initialSources() through its Session, so only a private one
    // has its sources installed and selected here.
    if (!sharesInputSources) {
      // A fresh machine has one keyboard layout, current, unless told
      // otherwise.
      const std::vector<PlistValue::Dictionary> sources = initialSources();
      for (const PlistValue::Dictionary& source : sources) controlOf(*inputSources).install(source, true);
      // initialSources() is never empty: it returns either the one fresh layout or the non-empty
      // options.inputSources.
      const PlistValue::Dictionary& first = sources.front();
      // The first source becomes current only if it has an ID that is text; otherwise nothing is
      // selected.
      if (const auto id = first.find(InputSourceRegistry::propertyID); id != first.end() && id->second.text())
        controlOf(*inputSources).userSelect(*id->second.text());
    }
    // The applications the tests play type what reaches them.
    typing = controlOf(*accessibility).deliverKeysToFrontmostApplication(*events, *workspace, *inputSources);
  }

  std::vector<PlistValue::Dictionary> initialSources() const {
    // Given sources replace the fresh layout entirely; they are not added to it.
    if (options.inputSources.empty()) return {freshLayout()};
    return options.inputSources;
  }

  // A program among the user's others (the workspace finds them in the
  // runtime folder) shares the session's input sources with them.
  std::shared_ptr<InputSourceRegistry> makeInputSources() {
    // A runtimeFolder alone does not make the sources shared. That takes a live workspace or a
    // notification folder.
    if (!options.liveWorkspace && options.notificationFolder.empty())
      return std::make_shared<InputSourceRegistry>(*loop);
    // This center is kept in distributed, so distributedNotifications() later returns this same
    // one instead of making another.
    distributed = std::make_shared<DistributedNotificationCenter>(
        DistributedNotificationCenter::Options{notificationFolder(), *loop});
    // If the center is not ready, the sources stay private, but distributed still holds the failed
    // center, and distributedNotifications() returns it.
    if (distributed->status() != DistributedNotificationCenter::Status::ready) {
      Logger{"net.pommelfield.pommelbox", "Services"}.error("input sources stay in this program: {}",
                                                            {pub(distributed->failureReason())});
      return std::make_shared<InputSourceRegistry>(*loop);
    }
    sharesInputSources = true;
    // All sharing programs use input-sources.json in the runtime folder, seeded with
    // initialSources() for a session that has none yet.
    return std::make_shared<InputSourceRegistry>(
        *loop,
        InputSourceRegistry::Session{files::join(runtimeFolder, "input-sources.json"), distributed, initialSources()});
  }

  // Where distributed notifications travel; empty: the per-user default.
  const std::string& notificationFolder() const {
    // The precedence is the reverse of lockFolder: notificationFolder wins over runtimeFolder. The
    // reference points into options, so it lives as long as this Impl.
    return !options.notificationFolder.empty() ? options.notificationFolder : options.runtimeFolder;
  }

  std::string preferences() const { return paths::preferences(home); }

  std::shared_ptr<DefaultsDomain> suite(const std::string& name) {
    // An invalid name gives null, not an exception; only the constructor throws for a bad standard
    // name.
    if (!DefaultsDomain::isValidName(name)) return nullptr;
    // Without ephemeral defaults, each call asks DefaultsDomain::suite for the domain under the
    // preferences folder.
    if (!options.ephemeralDefaults) return DefaultsDomain::suite(name, preferences());
    // Kept for the root's life, as a file would keep them.
    std::lock_guard lock(mutex);
    // operator[] adds an empty slot the first time a name is seen; the slot is filled below, and
    // every later call for that name returns the same domain.
    auto& domain = ephemeralSuites[name];
    if (!domain) {
      // A seed that has a domain of this name starts the ephemeral domain with that content;
      // otherwise it starts empty.
      const auto file = options.defaultsSeed ? options.defaultsSeed->domain(name) : nullptr;
      domain = file ? DefaultsDomain::ephemeral(*file, name) : DefaultsDomain::ephemeral(name);
    }
    return domain;
  }

  // The main thread once bound; goes last, so what is destroyed before it
  // is still checked.
  std::optional<MainThreadBinding> mainThread;
  // options is declared right after mainThread because almost every later initializer reads it.
  Options options;
  // Falls back to the distributed center's default folder, so runtimeFolder() is never empty, even
  // when lockFolder(options) is.
  std::string runtimeFolder;
  // The given home, or paths::home(). The config home, full disk access, the save panel and the
  // preferences folder all derive from it.
  std::string home;
  std::string configHome;
  std::unique_ptr<RunLoop> loop;
  std::unique_ptr<DispatchQueue> queue;
  std::shared_ptr<NotificationCenter> notifications = std::make_shared<NotificationCenter>();
  // Before the input sources, which announce their changes on it.
  std::shared_ptr<DistributedNotificationCenter> distributed;
  // This is declared before inputSources, so its false initializer runs before makeInputSources
  // sets it. If it were declared after, it would be reset to false.
  bool sharesInputSources = false;
  std::shared_ptr<EventSystem> events;
  std::shared_ptr<InputSourceRegistry> inputSources;
  std::shared_ptr<Accessibility> accessibility;
  std::shared_ptr<Workspace> workspace;
  std::shared_ptr<Pasteboard> pasteboard;
  std::shared_ptr<Pasteboard> dragPasteboard;
  std::shared_ptr<Screens> screens;
  std::shared_ptr<EventMonitors> monitors;
  std::shared_ptr<GlobalHotKeys> hotKeys;
  std::shared_ptr<PowerManagement> power;
  std::shared_ptr<AudioHardware> audio;
  std::shared_ptr<HIDSystem> hid;
  std::shared_ptr<IORegistry> registry;
  // Its protected user folders lie under this same home.
  std::shared_ptr<FullDiskAccess> fullDiskAccess;
  std::shared_ptr<SecurityScopedBookmarks> bookmarks;
  std::shared_ptr<SpellChecker> spellChecker;
  std::shared_ptr<WindowServer> windowServer;
  std::shared_ptr<SavePanel> savePanel;
  std::shared_ptr<OpenPanel> openPanel;
  // The program is programPath, or else the executable path, or else an empty string when neither
  // is known.
  std::shared_ptr<LoginItem> loginItem;
  std::shared_ptr<network::HttpTransport> httpTransport;
  std::shared_ptr<ToolRunning> tools;
  std::shared_ptr<StatusBar> statusBar;
  std::shared_ptr<Application> application;

  // Guards ephemeralSuites and the lazy creation of distributed.
  mutable std::mutex mutex;
  std::map<std::string, std::shared_ptr<DefaultsDomain>> ephemeralSuites;
  std::shared_ptr<DefaultsDomain> standardDefaults;
  // Makes temporaryFolder() resolve its folder once, even when called from several threads.
  std::once_flag temporaryAsked;
  std::string temporaryFolder;
  // Holds the services above by reference: goes first.
  Subscription typing;
};

// Any exception from Impl's constructor, such as a bad defaults name, passes out of here.
PlatformServices::PlatformServices(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}

PlatformServices::~PlatformServices() = default;

void PlatformServices::bindMainThread() {
  impl_->loop->bindToCurrentThread();
  // A second call binds the loop again but keeps the MainThreadBinding made by the first.
  if (!impl_->mainThread) impl_->mainThread.emplace();
}

// The main thread is whichever thread the loop is bound to, so this is false everywhere before
// bindMainThread().
bool PlatformServices::isMainThread() const { return impl_->loop->isCurrent(); }

RunLoop& PlatformServices::mainRunLoop() const { return *impl_->loop; }

DispatchQueue& PlatformServices::mainQueue() const { return *impl_->queue; }

UptimeClock PlatformServices::uptimeClock() const {
  // The clock captures a WeakRunLoop by value and asks the loop for now() on every call.
  return [loop = WeakRunLoop(*impl_->loop)] { return loop.now(); };
}

WallClock PlatformServices::wallClock() const {
  // An injected wall clock wins; otherwise wallClockNow is used.
  if (impl_->options.wallClock) return impl_->options.wallClock;
  return wallClockNow;
}

const std::string& PlatformServices::runtimeFolder() const { return impl_->runtimeFolder; }

const std::string& PlatformServices::homeFolder() const { return impl_->home; }

std::optional<std::string> PlatformServices::accountHome() const {
  // A given home wins. Otherwise the user database's home is used, and an empty recorded home
  // counts as none.
  if (!impl_->options.homeFolder.empty()) return impl_->options.homeFolder;
  std::optional<std::string> recorded = paths::userDatabaseHome();
  if (!recorded || recorded->empty()) return std::nullopt;
  return recorded;
}

const std::string& PlatformServices::configHomeFolder() const { return impl_->configHome; }

std::string PlatformServices::preferencesFolder() const { return impl_->preferences(); }

// The trash is derived from the home this root uses, not from the process's environment.
std::string PlatformServices::trashFolder() const { return paths::trash(impl_->home); }

std::string PlatformServices::applicationSupportFolder() const {
  const std::string& given = impl_->options.applicationSupportFolder;
  return given.empty() ? paths::applicationSupport(impl_->home) : given;
}

std::optional<std::string> PlatformServices::resourcesFolder() const {
  const std::string& given = impl_->options.resourcesFolder;
  if (!given.empty()) return given;
  return bundle::resourcePath();
}

std::string PlatformServices::inputMethodsFolder() const {
  const std::string& given = impl_->options.inputMethodsFolder;
  return given.empty() ? paths::inputMethods(impl_->home) : given;
}

// The folder is settled once and the string is cached, so the reference stays valid and the same
// for the root's life.
const std::string& PlatformServices::temporaryFolder() const {
  std::call_once(impl_->temporaryAsked, [this] {
    if (!impl_->options.temporaryFolder.empty()) {
      impl_->temporaryFolder = impl_->options.temporaryFolder;
      return;
    }
    impl_->temporaryFolder = processTemporaryFolder();
  });
  return impl_->temporaryFolder;
}

std::string PlatformServices::processTemporaryFolder() {
  Result<std::string> named = paths::temporary();
  // A failure is logged, and then paths::systemTemporary is used instead of failing the caller.
  if (!named) {
    Logger{"net.pommelfield.pommelbox", "Services"}.error("{}; temporary files go to {}",
                                                          {pub(named.error().message), pub(paths::systemTemporary)});
  }
  return std::move(named).value_or(paths::systemTemporary);
}

std::shared_ptr<NotificationCenter> PlatformServices::notificationCenter() const { return impl_->notifications; }

std::shared_ptr<DistributedNotificationCenter> PlatformServices::distributedNotifications() const {
  std::lock_guard lock(impl_->mutex);
  // The center is made only if makeInputSources did not make one. It uses the same
  // notificationFolder(), under the same mutex as the defaults cache.
  if (!impl_->distributed) {
    impl_->distributed = std::make_shared<DistributedNotificationCenter>(
        DistributedNotificationCenter::Options{impl_->notificationFolder(), *impl_->loop});
  }
  return impl_->distributed;
}

std::shared_ptr<EventSystem> PlatformServices::eventSystem() const { return impl_->events; }
std::shared_ptr<InputSourceRegistry> PlatformServices::inputSources() const { return impl_->inputSources; }
std::shared_ptr<Accessibility> PlatformServices::accessibility() const { return impl_->accessibility; }
std::shared_ptr<Workspace> PlatformServices::workspace() const { return impl_->workspace; }
std::shared_ptr<Pasteboard> PlatformServices::pasteboard() const { return impl_->pasteboard; }
std::shared_ptr<Pasteboard> PlatformServices::dragPasteboard() const { return impl_->dragPasteboard; }
std::shared_ptr<Screens> PlatformServices::screens() const { return impl_->screens; }
std::shared_ptr<SecurityScopedBookmarks> PlatformServices::bookmarks() const { return impl_->bookmarks; }
std::shared_ptr<EventMonitors> PlatformServices::eventMonitors() const { return impl_->monitors; }
std::shared_ptr<GlobalHotKeys> PlatformServices::hotKeys() const { return impl_->hotKeys; }
std::shared_ptr<PowerManagement> PlatformServices::power() const { return impl_->power; }
std::shared_ptr<AudioHardware> PlatformServices::audio() const { return impl_->audio; }
std::shared_ptr<HIDSystem> PlatformServices::hid() const { return impl_->hid; }
std::shared_ptr<IORegistry> PlatformServices::ioRegistry() const { return impl_->registry; }
std::shared_ptr<FullDiskAccess> PlatformServices::fullDiskAccess() const { return impl_->fullDiskAccess; }
std::shared_ptr<SpellChecker> PlatformServices::spellChecker() const { return impl_->spellChecker; }
std::shared_ptr<WindowServer> PlatformServices::windowServer() const { return impl_->windowServer; }
std::shared_ptr<SavePanel> PlatformServices::savePanel() const { return impl_->savePanel; }
std::shared_ptr<OpenPanel> PlatformServices::openPanel() const { return impl_->openPanel; }
std::shared_ptr<LoginItem> PlatformServices::loginItem() const { return impl_->loginItem; }
std::shared_ptr<network::HttpTransport> PlatformServices::httpTransport() const { return impl_->httpTransport; }
std::shared_ptr<ToolRunning> PlatformServices::tools() const { return impl_->tools; }
std::shared_ptr<Application> PlatformServices::application() const { return impl_->application; }
std::shared_ptr<StatusBar> PlatformServices::statusBar() const { return impl_->statusBar; }

std::shared_ptr<DefaultsDomain> PlatformServices::standardDefaults() const { return impl_->standardDefaults; }

std::shared_ptr<DefaultsDomain> PlatformServices::globalDefaults() const {
  // With ephemeral defaults, the global domain is cached like any other suite, under its reserved
  // name.
  return impl_->suite(DefaultsDomain::globalDomainName);
}

std::shared_ptr<DefaultsDomain> PlatformServices::defaultsSuite(const std::string& name) const {
  return impl_->suite(name);
}

std::shared_ptr<DefaultsDomain> PlatformServices::foreignDefaults(const std::string& name) const {
  // With ephemeral defaults, a foreign domain is the same cached object as the suite of that name.
  if (!impl_->options.ephemeralDefaults) return DefaultsDomain::foreign(name, impl_->preferences());
  return impl_->suite(name);
}

}  // namespace platform
