#include "PommelboxUI/AppDelegate.h"

#include <utility>

#include "Platform/AppKit/Workspace.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Url.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/ActiveTap.h"
#include "PommelboxCore/Config/LegacyMigration.h"
#include "PommelboxCore/Config/RuleStore.h"
#include "PommelboxCore/Diagnostics/DiagnosticsRecorder.h"
#include "PommelboxCore/Engine/EngineCoordinator.h"
#include "PommelboxCore/InputSourceCatalog.h"
#include "PommelboxCore/InputSourceSwitcher.h"
#include "PommelboxCore/ListenTap.h"
#include "PommelboxCore/LiveGuestKeySender.h"
#include "PommelboxCore/LiveInputSourceService.h"
#include "PommelboxCore/Notes/ClipboardFavoritesStore.h"
#include "PommelboxCore/Notes/ClipboardHistoryStore.h"
#include "PommelboxCore/Notes/MemoStore.h"
#include "PommelboxCore/Notes/PrivateJSONFile.h"
#include "PommelboxCore/Permissions.h"
#include "PommelboxCore/Pro/FinderCopyPath.h"
#include "PommelboxCore/Pro/FinderTerminal.h"
#include "PommelboxCore/Pro/NewFile.h"
#include "PommelboxCore/Search/LiveFileEventSource.h"
#include "PommelboxCore/SecureInput.h"
#include "PommelboxCore/SystemEventObserver.h"
#include "PommelboxUI/AppModel.h"
#include "PommelboxUI/Audio/CoreAudioDeviceService.h"
#include "PommelboxUI/Cat/CatSettings.h"
#include "PommelboxUI/Devices/ConnectionSources.h"
#include "PommelboxUI/EditMenu.h"
#include "PommelboxUI/FinderRequestHandling.h"
#include "PommelboxUI/FrontmostAppObserver.h"
#include "PommelboxUI/LiveInputSourceDirectory.h"
#include "PommelboxUI/LiveReportDelivery.h"
#include "PommelboxUI/LiveRunningApps.h"
#include "PommelboxUI/Notes/ClipboardViewModel.h"
#include "PommelboxUI/Notes/ClipboardWatcher.h"
#include "PommelboxUI/Notes/LiveClipboardSource.h"
#include "PommelboxUI/Notes/MemosViewModel.h"
#include "PommelboxUI/Notes/NotesSettings.h"
#include "PommelboxUI/Pro/ProController.h"
#include "PommelboxUI/SMAppLoginItem.h"
#include "PommelboxUI/Search/LiveFullDiskAccess.h"
#include "PommelboxUI/Search/SearchService.h"
#include "PommelboxUI/Search/SearchSettings.h"
#include "PommelboxUI/StatusItemController.h"
#include "PommelboxUI/StatusLine.h"
#include "PommelboxUI/UserDefaultsPreferences.h"
#include "PommelboxUI/WorkspaceSettingsOpener.h"

namespace pommelbox {

namespace {

const platform::Logger& log() {
  static const platform::Logger logger{"net.pommelfield.pommelbox", "app"};
  return logger;
}

// Calls `member` on the target while it lives.
template <class T>
std::function<void()> weakly(const std::shared_ptr<T>& target, void (T::*member)()) {
  return [weak = std::weak_ptr<T>(target), member] {
    if (auto strong = weak.lock()) ((*strong).*member)();
  };
}

}  // namespace

AppDelegate::AppDelegate(platform::PlatformServices& services, Launch launch)
    : services_(services),
      launch_(std::move(launch)),
      systemObserver_(std::make_shared<SystemEventObserver>(services.workspace(), services.inputSources(),
                                                            services.mainQueue())),
      directory_(std::make_shared<LiveInputSourceDirectory>(services.inputSources(), services.mainQueue())),
      frontmostObserver_(std::make_shared<FrontmostAppObserver>(services.workspace(), services.mainQueue())) {}

AppDelegate::~AppDelegate() {
  if (retryTimer_) retryTimer_->invalidate();
  if (searchTimer_) searchTimer_->invalidate();
}

std::string AppDelegate::configPath(const std::optional<std::string>& configOverride) {
  if (configOverride && !configOverride->empty()) return *configOverride;
  return RuleStore::defaultFilePath();
}

bool AppDelegate::activateExistingInstance() {
  if (!launch_.bundleIdentifier) return false;
  const auto workspace = services_.workspace();
  const std::int32_t self = workspace->currentApplication().processIdentifier;
  for (const platform::RunningApplication& other : workspace->runningApplications(*launch_.bundleIdentifier)) {
    if (other.processIdentifier == self) continue;
    other.activate();
    return true;
  }
  return false;
}

void AppDelegate::applicationDidFinishLaunching() {
  platform::Application& app = services_.application();
  app.setMainMenu(EditMenu::make());
  if (activateExistingInstance()) {
    log().notice("another copy of the app is running; it was brought forward");
    app.terminate();
    return;
  }
  LegacyMigration::runAtLaunch(*services_.standardDefaults());

  buildEngine();
  // The tool features as far as this build has them: the hot keys of the
  // window actions and of focus dimming.
  pro_ = std::make_shared<ProController>(services_.standardDefaults());
  catSettings_ = std::make_shared<CatSettings>(services_.standardDefaults());
  buildSearch();
  buildNotes();
  buildConnectionHistory();
  buildModel();
  observeTheSystem();

  statusController_ = StatusItemController::create({model_, services_.statusBar(), services_.workspace(),
                                                    &services_.mainRunLoop(), &services_.mainQueue(), {}});
  statusController_->onQuit = [&app] { app.terminate(); };

  startFeatures();

  // Asked once per launch, and only of someone who finished the onboarding:
  // a first run asks from the onboarding window.
  if (model_->statusLine() == StatusLine::permissionMissing && model_->onboardingCompleted())
    (void)Permissions::requestInputMonitoring(*services_.eventSystem());
  retryTimer_ = services_.mainRunLoop().addTimer(permissionRetryInterval, true,
                                                 weakly(shared_from_this(), &AppDelegate::permissionRetry));
  log().info("launched, version {}", {platform::pub(launch_.appVersion)});
}

void AppDelegate::buildEngine() {
  auto catalog = std::make_shared<InputSourceCatalog>(services_.inputSources());
  auto switcher = std::make_shared<InputSourceSwitcher>(catalog, services_.mainRunLoop());
  engine_ = EngineCoordinator::make({
      std::make_shared<ListenTap>(services_.eventSystem()),
      std::make_shared<ActiveTap>(services_.eventSystem(), services_.accessibility()),
      std::make_shared<LiveInputSourceService>(switcher, services_.standardDefaults()),
      std::make_shared<SystemSecureInput>(services_.eventSystem()),
      std::make_shared<LiveGuestKeySender>(services_.eventSystem(), services_.accessibility()),
      tapMaximum,
      services_.uptimeClock(),
      [&queue = services_.mainQueue()](std::function<void()> work) { queue.async(std::move(work)); },
  });
}

void AppDelegate::buildSearch() {
  searchSettings_ = std::make_shared<SearchSettings>(services_.standardDefaults());
  search_ = SearchService::create(
      searchSettings_, std::make_shared<LiveFullDiskAccess>(services_.fullDiskAccess()),
      std::make_shared<LiveFileEventSource>(), SearchService::defaultSnapshotURL(), {}, {},
      [&queue = services_.mainQueue()](std::function<void()> job) { queue.async(std::move(job)); });
}

void AppDelegate::buildNotes() {
  platform::DispatchQueue& main = services_.mainQueue();
  notesSettings_ = std::make_shared<NotesSettings>(services_.standardDefaults());
  clipboardQueue_ = std::make_shared<platform::DispatchQueue>("net.pommelfield.pommelbox.clipboard-store");
  clipboardStore_ = ClipboardHistoryStore::create(
      PrivateJSONFile::defaultURL(ClipboardHistoryStore::fileName), notesSettings_->retention(),
      notesSettings_->maxCount(), ClipboardHistoryStore::defaultMaxTotalBytes, clipboardQueue_, services_.wallClock());
  clipboardWatcher_ = ClipboardWatcher::create(
      std::make_shared<LiveClipboardSource>(services_.pasteboard(), services_.workspace()), clipboardStore_,
      notesSettings_, services_.mainRunLoop());
  auto favorites = std::make_shared<ClipboardFavoritesStore>(
      PrivateJSONFile::defaultURL(ClipboardFavoritesStore::fileName), services_.wallClock());
  clipboardViewModel_ = ClipboardViewModel::create(
      clipboardStore_, clipboardWatcher_, notesSettings_, std::move(favorites),
      [&main](double delay, std::function<void()> work) { main.asyncAfter(delay, std::move(work)); });
  auto memos = std::make_shared<MemoStore>(PrivateJSONFile::defaultURL(MemoStore::fileName), services_.wallClock());
  memosViewModel_ = MemosViewModel::create(
      std::move(memos),
      [&main](double delay, std::shared_ptr<platform::WorkItem> item) { main.asyncAfter(delay, item); });
}

void AppDelegate::buildConnectionHistory() {
  connectionSources_.push_back(std::make_unique<USBConnectionSource>(services_.ioRegistry(), services_.mainQueue()));
  connectionSources_.push_back(
      std::make_unique<BluetoothInputConnectionSource>(services_.hid(), services_.mainRunLoop()));
  connectionSources_.push_back(
      std::make_unique<BluetoothAudioConnectionSource>(services_.audio(), services_.mainQueue()));
  connectionHistory_ = std::make_shared<ConnectionHistoryRecorder>(
      PrivateJSONFile(PrivateJSONFile::defaultURL(ConnectionHistoryRecorder::fileName)), services_.wallClock());
  for (const auto& source : connectionSources_) {
    source->start([weak = std::weak_ptr<ConnectionHistoryRecorder>(connectionHistory_)](const ConnectionSignal& signal) {
      if (auto recorder = weak.lock()) (void)recorder->handle(signal);
    });
  }
}

void AppDelegate::buildModel() {
  auto loginItem = services_.loginItem();
  AppModel::Dependencies d;
  d.store = std::make_shared<RuleStore>(configPath(launch_.configOverride));
  d.engine = engine_;
  d.directory = directory_;
  d.loginItem = std::make_shared<SMAppLoginItem>(loginItem);
  d.settings = std::make_shared<WorkspaceSettingsOpener>(WorkspaceSettingsOpener::Dependencies{
      services_.eventSystem(), services_.accessibility(), services_.workspace(), loginItem});
  d.preferences = std::make_shared<UserDefaultsPreferences>(services_.standardDefaults());
  d.appVersion = launch_.appVersion;
  d.diagnostics = std::make_shared<DiagnosticsRecorder>();
  d.runningApps = std::make_shared<LiveRunningApps>(services_.workspace());
  d.reportDelivery = std::make_shared<LiveReportDelivery>(LiveReportDelivery::Dependencies{
      services_.savePanel(), services_.pasteboard(), services_.workspace(), services_.windowServer()});
  d.environment = DiagnosticsEnvironment::live();
  d.pro = pro_;
  d.catSettings = catSettings_;
  d.audio = std::make_shared<CoreAudioDeviceService>(services_.audio(), services_.mainQueue());
  d.connectionHistory = connectionHistory_;
  model_ = AppModel::create(std::move(d));
  model_->setSearch(search_);
  model_->setSearchSettings(searchSettings_);
  model_->setNotesSettings(notesSettings_);
  model_->setClipboardWatcher(clipboardWatcher_);
  model_->setClipboardViewModel(clipboardViewModel_);
}

void AppDelegate::observeTheSystem() {
  std::weak_ptr<AppModel> model = model_;
  systemObserver_->onEvent = [model](SystemEvent event) {
    if (auto m = model.lock()) m->systemEvent(event);
  };
  systemObserver_->onInputSourcesChanged = weakly(model_, &AppModel::sourcesChanged);
  systemObserver_->start();
  frontmostObserver_->onChange = [model](const std::optional<std::string>& bundleID) {
    if (auto m = model.lock()) m->frontmostAppChanged(bundleID);
  };
  frontmostObserver_->start();
  directory_->onSelectedChanged = weakly(model_, &AppModel::currentSourceChanged);
  directory_->startObserving();
}

void AppDelegate::startFeatures() {
  platform::DispatchQueue& main = services_.mainQueue();
  model_->start();
  search_->refresh();
  searchObserver_ = searchSettings_->objectWillChange().subscribe(weakly(search_, &SearchService::refresh), &main);

  clipboardWatcher_->refresh();
  notesObserver_ = notesSettings_->objectWillChange().subscribe(
      [watcher = std::weak_ptr<ClipboardWatcher>(clipboardWatcher_),
       store = std::weak_ptr<ClipboardHistoryStore>(clipboardStore_),
       settings = std::weak_ptr<NotesSettings>(notesSettings_)] {
        if (auto w = watcher.lock()) w->refresh();
        const auto s = store.lock();
        const auto n = settings.lock();
        if (s && n) s->setLimits(n->retentionDays() * 86400.0, n->maxCount());
      },
      &main);
  searchTimer_ = services_.mainRunLoop().addTimer(searchSaveInterval, true,
                                                  weakly(search_, &SearchService::saveSnapshotIfNeeded));
}

void AppDelegate::permissionRetry() {
  if (search_ && search_->state().is<SearchState::NeedsPermission>()) search_->refresh();
  if (model_) model_->retryPermissionIfNeeded();
}

void AppDelegate::applicationOpenURLs(const std::vector<std::string>& urls) {
  for (const std::string& url : urls) dispatch(url);
}

void AppDelegate::dispatch(const std::string& url) {
  const auto components = platform::UrlComponents::parse(url);
  const std::optional<std::string> host = components ? components->host : std::nullopt;
  const auto& handler = launch_.finderRequests;
  if (host == NewFile::host) {
    if (handler) handler->handleNewFileRequest(url);
  } else if (host == FinderTerminal::host) {
    if (handler) handler->handleTerminalRequest(url);
  } else if (host == FinderCopyPath::host) {
    if (handler) handler->handleCopyPathRequest(url);
  } else {
    // Not one of the extension's three requests: nothing is made, opened
    // or copied for it. Its query may hold paths, so it stays out of the log.
    log().error("refused a Finder request with an unknown host: {}", {platform::priv(host.value_or("(none)"))});
    return;
  }
  if (!handler) log().notice("Finder request {} ignored: no tool features", {platform::pub(*host)});
}

bool AppDelegate::applicationShouldHandleReopen(bool /*hasVisibleWindows*/) { return true; }

void AppDelegate::applicationWillTerminate() {
  if (retryTimer_) retryTimer_->invalidate();
  if (search_) search_->shutdown();
  // A memo edit still waiting for its save is written now, before the
  // process ends.
  if (memosViewModel_) memosViewModel_->flush();
  if (clipboardWatcher_) clipboardWatcher_->stop();
  if (clipboardStore_) clipboardStore_->flush();
  if (engine_) engine_->stop();
}

}  // namespace pommelbox
