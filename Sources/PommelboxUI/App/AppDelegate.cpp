#include "PommelboxUI/App/AppDelegate.h"

#include <utility>

#include "Platform/AppKit/Workspace.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/DistributedNotificationCenter.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Url.h"
#include "Platform/InputSources/InputSourceRegistry.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/ActiveTap.h"
#include "PommelboxCore/Config/LegacyMigration.h"
#include "PommelboxCore/Config/RuleStore.h"
#include "PommelboxCore/Diagnostics/DiagnosticsRecorder.h"
#include "PommelboxCore/Engine/EngineCoordinator.h"
#include "PommelboxCore/FocusedElementReader.h"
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
#include "PommelboxCore/PommelIMEBridge.h"
#include "PommelboxCore/PommelIMEInstaller.h"
#include "PommelboxCore/Pro/FinderCopyPath.h"
#include "PommelboxCore/Pro/FinderTerminal.h"
#include "PommelboxCore/Pro/HIDUtilRunner.h"
#include "PommelboxCore/Pro/MouseButtonTap.h"
#include "PommelboxCore/Pro/NewFile.h"
#include "PommelboxCore/Search/LiveFileEventSource.h"
#include "PommelboxCore/SecureInput.h"
#include "PommelboxCore/SystemEventObserver.h"
#include "PommelboxCore/Typo/EnabledSourceListing.h"
#include "PommelboxCore/Typo/EnglishModel.h"
#include "PommelboxCore/Typo/InputSourceWatcher.h"
#include "PommelboxCore/Typo/LanguageCatalog.h"
#include "PommelboxCore/Typo/LiveTypingFieldProbe.h"
#include "PommelboxCore/Typo/LiveTypoReplacer.h"
#include "PommelboxCore/Typo/ScreenTextReading.h"
#include "PommelboxCore/Typo/TypoCorrectionTap.h"
#include "PommelboxCore/Typo/TypoCorrector.h"
#include "PommelboxCore/Update/UpdateChecking.h"
#include "PommelboxCore/WindowsKeys/FinderCutCoordinator.h"
#include "PommelboxCore/WindowsKeys/FocusProbes.h"
#include "PommelboxCore/WindowsKeys/ForceQuitOpener.h"
#include "PommelboxCore/WindowsKeys/LivePasteboard.h"
#include "PommelboxCore/WindowsKeys/WindowCloser.h"
#include "PommelboxCore/WindowsKeys/WindowsKeysTap.h"
#include "PommelboxUI/App/AppModel.h"
#include "PommelboxUI/App/EditMenu.h"
#include "PommelboxUI/App/FinderRequestHandling.h"
#include "PommelboxUI/App/FrontmostAppObserver.h"
#include "PommelboxUI/App/LiveInputSourceDirectory.h"
#include "PommelboxUI/App/LiveRunningApps.h"
#include "PommelboxUI/App/SMAppLoginItem.h"
#include "PommelboxUI/App/WorkspaceSettingsOpener.h"
#include "PommelboxUI/Audio/CoreAudioDeviceService.h"
#include "PommelboxUI/Cat/CatSettings.h"
#include "PommelboxUI/Devices/ConnectionSources.h"
#include "PommelboxUI/Diagnostics/LiveReportDelivery.h"
#include "PommelboxUI/Notes/ClipboardViewModel.h"
#include "PommelboxUI/Notes/ClipboardWatcher.h"
#include "PommelboxUI/Notes/LiveClipboardSource.h"
#include "PommelboxUI/Notes/MemosViewModel.h"
#include "PommelboxUI/Notes/NotesSettings.h"
#include "PommelboxUI/Onboarding/OnboardingWindowController.h"
#include "PommelboxUI/Pro/ExternalKeyboardRemapper.h"
#include "PommelboxUI/Pro/FunctionKeyMode.h"
#include "PommelboxUI/Pro/FunctionKeysSetting.h"
#include "PommelboxUI/Pro/MouseButtonsSetting.h"
#include "PommelboxUI/Pro/ProController.h"
#include "PommelboxUI/Search/LiveFullDiskAccess.h"
#include "PommelboxUI/Search/SearchService.h"
#include "PommelboxUI/Search/SearchSettings.h"
#include "PommelboxUI/Settings/SettingsWindowController.h"
#include "PommelboxUI/Settings/UserDefaultsPreferences.h"
#include "PommelboxUI/StatusMenu/StatusItemController.h"
#include "PommelboxUI/StatusMenu/StatusLine.h"
#include "PommelboxUI/Switching/CutNoticeController.h"
#include "PommelboxUI/Switching/InputMethodController.h"
#include "PommelboxUI/Switching/TypoCorrectionController.h"
#include "PommelboxUI/Switching/WindowsKeysController.h"
#include "PommelboxUI/Update/UpdateController.h"
#include "PommelboxUI/Update/WhatsNew.h"
#include "PommelboxUI/Update/WhatsNewWindow.h"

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
      systemObserver_(
          std::make_shared<SystemEventObserver>(services.workspace(), services.inputSources(), services.mainQueue())),
      directory_(std::make_shared<LiveInputSourceDirectory>(services.inputSources(), services.mainQueue())),
      frontmostObserver_(std::make_shared<FrontmostAppObserver>(services.workspace(), services.mainQueue())) {}

AppDelegate::~AppDelegate() {
  if (retryTimer_) retryTimer_->invalidate();
  if (updateTimer_) updateTimer_->invalidate();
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
  settingsOpener_ = std::make_shared<WorkspaceSettingsOpener>(WorkspaceSettingsOpener::Dependencies{
      services_.eventSystem(), services_.accessibility(), services_.workspace(), services_.loginItem()});
  // The tool features as far as this build has them: the hot keys of the
  // window actions and of focus dimming.
  pro_ = std::make_shared<ProController>(services_.standardDefaults());
  catSettings_ = std::make_shared<CatSettings>(services_.standardDefaults());
  focusedElement_ = std::make_shared<FocusedElementReader>(services_.workspace(), services_.accessibility());
  buildWindowsKeys();
  buildTypoCorrection();
  buildInputMethod();
  buildSearch();
  buildNotes();
  buildConnectionHistory();
  buildKeyboardSettings();
  buildModel();
  buildUpdates();
  observeTheSystem();
  buildWindows();

  statusController_ = StatusItemController::create(
      {model_, services_.statusBar(), services_.workspace(), &services_.mainRunLoop(), &services_.mainQueue(), {}});
  statusController_->onOpenSettings = [weak = std::weak_ptr<SettingsWindowController>(settingsWindow_)] {
    if (const auto settings = weak.lock()) settings->show();
  };
  statusController_->onOpenBugReport = [weak = std::weak_ptr<SettingsWindowController>(settingsWindow_)] {
    if (const auto settings = weak.lock()) settings->show(SettingsPane::diagnostics);
  };
  statusController_->onQuit = [&app] { app.terminate(); };

  startFeatures();

  // Asked once per launch, and only of someone who finished the onboarding:
  // a first run asks from the onboarding window.
  if (model_->statusLine() == StatusLine::permissionMissing && model_->onboardingCompleted())
    (void)Permissions::requestInputMonitoring(*services_.eventSystem());
  retryTimer_ = services_.mainRunLoop().addTimer(permissionRetryInterval, true,
                                                 weakly(shared_from_this(), &AppDelegate::permissionRetry));
  openWindowsAtLaunch();
  buildWhatsNew();
  showWhatsNewAtLaunch();
  log().info("launched, version {}", {platform::pub(launch_.appVersion)});
}

void AppDelegate::buildEngine() {
  catalog_ = std::make_shared<InputSourceCatalog>(services_.inputSources());
  auto switcher = std::make_shared<InputSourceSwitcher>(catalog_, services_.mainRunLoop());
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

void AppDelegate::buildWindowsKeys() {
  platform::DispatchQueue& main = services_.mainQueue();
  const auto workspace = services_.workspace();
  const auto accessibility = services_.accessibility();
  auto textProbe = std::make_shared<LiveTextEditingProbe>(focusedElement_);
  auto tap = std::make_shared<WindowsKeysTap>(services_.eventSystem(), accessibility, main);
  auto finderCut =
      std::make_shared<FinderCutCoordinator>(std::make_shared<LivePasteboard>(services_.pasteboard()), textProbe,
                                             services_.uptimeClock(), FinderCutCoordinator::onQueue(main));
  auto notices = std::make_shared<CutNoticeController>(CutNoticeController::Dependencies{
      services_.windowServer(), services_.screens(), workspace, &services_.mainRunLoop()});
  windowsKeys_ = WindowsKeysController::make({
      .tap = tap,
      .accessibilityGranted = [opener = settingsOpener_] { return opener->accessibilityGranted(); },
      .requestAccessibility = [opener = settingsOpener_] { opener->requestAccessibility(); },
      .finderCut = finderCut,
      .textProbe = textProbe,
      .fileViewProbe = std::make_shared<LiveFileViewProbe>(focusedElement_),
      .windowCloser = std::make_shared<LiveWindowCloser>(workspace, accessibility, main),
      .keySender = std::make_shared<LiveGuestKeySender>(services_.eventSystem(), accessibility),
      .forceQuitOpener = std::make_shared<LiveForceQuitOpener>(main),
      .cutNotice = notices,
      .settings = services_.standardDefaults(),
  });
}

void AppDelegate::buildTypoCorrection() {
  platform::DispatchQueue& main = services_.mainQueue();
  const auto workspace = services_.workspace();
  const auto accessibility = services_.accessibility();
  auto box = std::make_shared<EnglishModelBox>();
  auto watcher =
      InputSourceWatcher::make([catalog = catalog_] { return catalog->currentID(); }, services_.uptimeClock(), 1.0,
                               InputSourceWatcher::Changes{services_.inputSources()->notificationCenter(), main});
  auto replacer = LiveTypoReplacer::make({
      .events = services_.eventSystem(),
      .accessibility = accessibility,
      .sources = catalog_,
      .workspace = workspace,
      .defaults = services_.standardDefaults(),
      .mainQueue = &main,
      .clock = services_.uptimeClock(),
  });
  auto secureInput = std::make_shared<SystemSecureInput>(services_.eventSystem());
  auto fieldProbe = std::make_shared<LiveTypingFieldProbe>(focusedElement_);
  auto screenReader = std::make_shared<LiveScreenTextReader>(focusedElement_, accessibility);
  auto corrector = TypoCorrector::make({
      .english = [box] { return box->value; },
      .replacer = replacer,
      .secureInputEnabled = [secureInput] { return secureInput->isEnabled(); },
      .currentInputSourceID =
          [watcher] {
            const auto& id = watcher->current();
            return id ? std::optional<std::string_view>(*id) : std::nullopt;
          },
      .textFocused = [fieldProbe] { return fieldProbe->isTextEditingFocused(); },
      .screenText = [screenReader](int limit) { return screenReader->textBeforeCaret(limit); },
      .schedule = TypoCorrector::defaultSchedule(main),
      .clock = services_.uptimeClock(),
  });
  replacer->setLastKeyAt([weak = std::weak_ptr<TypoCorrector>(corrector)] {
    const auto c = weak.lock();
    return c ? c->lastKeyAt() : 0.0;
  });
  auto listing = std::make_shared<CatalogSourceListing>(catalog_);
  const auto spellChecker = services_.spellChecker();
  typoCorrection_ = TypoCorrectionController::make({
      .tap = std::make_shared<TypoCorrectionTap>(corrector, services_.eventSystem(), accessibility),
      .corrector = corrector,
      .modelBox = box,
      .accessibilityGranted = [opener = settingsOpener_] { return opener->accessibilityGranted(); },
      .inputMonitoringGranted = [opener = settingsOpener_] { return opener->inputMonitoringGranted(); },
      .requestAccessibility = [opener = settingsOpener_] { opener->requestAccessibility(); },
      .requestInputMonitoring = [opener = settingsOpener_] { opener->requestInputMonitoring(); },
      .languages = [listing, spellChecker] { return LanguageCatalog::enabledLanguages(*listing, spellChecker); },
      .loadModel = [spellChecker] { return EnglishModel::systemModel(EnglishModel::systemWordListPath, spellChecker); },
      .mainQueue = &main,
      .settings = services_.standardDefaults(),
  });
}

void AppDelegate::buildInputMethod() {
  platform::DispatchQueue& main = services_.mainQueue();
  std::optional<std::string> carried;
  if (const auto resources = platform::bundle::resourcePath()) {
    carried = platform::files::join(*resources, std::string(PommelIMEBridge::bundleFileName));
  }
  auto installer =
      std::make_shared<PommelIMEInstaller>(std::move(carried), PommelIMEInstaller::defaultInstallDirectory(),
                                           PommelIMEInstaller::Dependencies{.workspace = services_.workspace()});
  platform::DistributedNotificationCenter& center = services_.distributedNotifications();
  inputMethod_ = InputMethodController::make({
      .installer = installer,
      .enabledSources = [directory = directory_] { return directory->enabledSources(); },
      .observeState =
          [&center](InputMethodController::StateHandler handler) {
            return center.addObserver(
                std::string(PommelIMEBridge::stateName), std::nullopt,
                [handler = std::move(handler)](const platform::DistributedNotification& n) { handler(n.userInfo); });
          },
      .send =
          [&center](std::string_view name, std::optional<platform::PlistValue::Dictionary> userInfo) {
            (void)center.post(std::string(name), std::nullopt, std::move(userInfo));
          },
      // Without its domain the input method is driven all the same; its
      // state is then not seeded and commands are not kept.
      .store = services_.defaultsSuite(std::string(PommelIMEBridge::bundleID)),
      .currentSourceID = [directory = directory_] { return directory->currentID(); },
      .selectSource = InputMethodController::selectingThrough(catalog_, installer),
      .settings = services_.standardDefaults(),
      .schedule = [&main](double seconds,
                          std::function<void()> action) { main.asyncAfter(seconds, std::move(action)); },
      .openURL = [workspace = services_.workspace()](const std::string& url) { workspace->open(url); },
  });
}

void AppDelegate::buildKeyboardSettings() {
  auto remapper = std::make_shared<HIDUtilKeyboardRemapper>(HIDUtilKeyboardRemapper::Dependencies{
      .defaults = services_.standardDefaults(),
      .hid = services_.hid(),
      .mainRunLoop = services_.mainRunLoop(),
      .mainQueue = services_.mainQueue(),
      .runner = std::make_shared<LiveHIDUtilRunner>(),
  });
  functionKeys_ = std::make_shared<FunctionKeysSetting>(
      std::make_shared<LiveFunctionKeyMode>(services_.hid(), services_.globalDefaults()), std::move(remapper));
  mouseButtons_ = std::make_shared<MouseButtonsSetting>(
      std::make_shared<MouseButtonTap>(services_.eventSystem(), services_.accessibility(), services_.mainQueue()),
      services_.standardDefaults());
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
  clipboardWatcher_ =
      ClipboardWatcher::create(std::make_shared<LiveClipboardSource>(services_.pasteboard(), services_.workspace()),
                               clipboardStore_, notesSettings_, services_.mainRunLoop());
  favoritesStore_ = std::make_shared<ClipboardFavoritesStore>(
      PrivateJSONFile::defaultURL(ClipboardFavoritesStore::fileName), services_.wallClock());
  clipboardViewModel_ = ClipboardViewModel::create(
      clipboardStore_, clipboardWatcher_, notesSettings_, favoritesStore_,
      [&main](double delay, std::function<void()> work) { main.asyncAfter(delay, std::move(work)); });
  memoStore_ = std::make_shared<MemoStore>(PrivateJSONFile::defaultURL(MemoStore::fileName), services_.wallClock());
  memosViewModel_ = MemosViewModel::create(
      memoStore_, [&main](double delay, std::shared_ptr<platform::WorkItem> item) { main.asyncAfter(delay, item); });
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
    source->start(
        [weak = std::weak_ptr<ConnectionHistoryRecorder>(connectionHistory_)](const ConnectionSignal& signal) {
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
  d.settings = settingsOpener_;
  d.preferences = std::make_shared<UserDefaultsPreferences>(services_.standardDefaults());
  d.appVersion = launch_.appVersion;
  d.diagnostics = std::make_shared<DiagnosticsRecorder>();
  d.runningApps = std::make_shared<LiveRunningApps>(services_.workspace());
  d.reportDelivery = std::make_shared<LiveReportDelivery>(LiveReportDelivery::Dependencies{
      services_.savePanel(), services_.pasteboard(), services_.workspace(), services_.windowServer()});
  d.environment = DiagnosticsEnvironment::live();
  d.pro = pro_;
  // The cat's settings stay out of the model until the cat itself is built:
  // till then its menu row shows off and does nothing.
  d.audio = std::make_shared<CoreAudioDeviceService>(services_.audio(), services_.mainQueue());
  d.connectionHistory = connectionHistory_;
  d.functionKeys = functionKeys_;
  d.windowsKeys = windowsKeys_;
  d.typoCorrection = typoCorrection_;
  d.inputMethod = inputMethod_;
  d.mouseButtons = mouseButtons_;
  d.eventMonitors = services_.eventMonitors();
  d.schedule = [&main = services_.mainQueue()](double seconds, std::function<void()> action) {
    main.asyncAfter(seconds, std::move(action));
  };
  model_ = AppModel::create(std::move(d));
  // The engine asks the input method before it switches between a rule's
  // two sources; a controller that is gone lets it switch as usual.
  engine_->setIMELanguageToggle([weak = std::weak_ptr<InputMethodController>(inputMethod_)] {
    const auto ime = weak.lock();
    return ime && ime->toggleLanguage();
  });
  engine_->setIMESelect([weak = std::weak_ptr<InputMethodController>(inputMethod_)] {
    const auto ime = weak.lock();
    return ime && ime->selectIMEIfPreferred();
  });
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

void AppDelegate::buildUpdates() {
  std::shared_ptr<UpdateChecking> checker = launch_.updateChecker;
  if (!checker) checker = std::make_shared<LiveUpdateChecker>(launch_.appVersion, services_.httpTransport());
  updates_ = UpdateController::make({.currentVersion = launch_.appVersion,
                                     .checker = std::move(checker),
                                     .defaults = services_.standardDefaults(),
                                     .mainQueue = &services_.mainQueue(),
                                     .workspace = services_.workspace(),
                                     .now = services_.wallClock()});
  model_->setUpdates(updates_);
  // Whether a check is due, and what it does, is the controller's decision.
  const auto checkIfDue = [weak = std::weak_ptr<UpdateController>(updates_)] {
    if (const auto updates = weak.lock()) updates->checkIfDue();
  };
  checkIfDue();
  updateTimer_ = services_.mainRunLoop().addTimer(updateCheckInterval, true, checkIfDue);
}

void AppDelegate::buildWindows() {
  settingsWindow_ = std::make_shared<SettingsWindowController>(
      SettingsWindowController::Dependencies{model_, services_.windowServer(), &services_.notificationCenter(),
                                             &services_.mainQueue(), services_.workspace()});
  onboardingWindow_ = std::make_shared<OnboardingWindowController>(OnboardingWindowController::Dependencies{
      model_, services_.windowServer(), &services_.notificationCenter(), &services_.mainQueue()});
  model_->onRequestOnboarding = [weak = std::weak_ptr<OnboardingWindowController>(onboardingWindow_)] {
    if (const auto onboarding = weak.lock()) onboarding->show();
  };
}

void AppDelegate::openWindowsAtLaunch() {
  // A rule file that cannot be used sends the user to the rules.
  if (model_->storeProblem()) {
    settingsWindow_->show(SettingsPane::switching);
  } else if (!model_->onboardingCompleted()) {
    onboardingWindow_->show();
  }
}

void AppDelegate::buildWhatsNew() {
  whatsNew_ = std::make_shared<WhatsNewController>(launch_.appVersion, services_.standardDefaults());
  whatsNewWindow_ = std::make_shared<WhatsNewWindowController>(services_.windowServer());
  model_->whatsNewAvailable = [weak = std::weak_ptr<WhatsNewController>(whatsNew_)] {
    const auto whatsNew = weak.lock();
    return whatsNew && whatsNew->currentEntry().has_value();
  };
  model_->onShowWhatsNew = [weak = std::weak_ptr<WhatsNewController>(whatsNew_),
                            window = std::weak_ptr<WhatsNewWindowController>(whatsNewWindow_)] {
    const auto whatsNew = weak.lock();
    const auto controller = window.lock();
    if (!whatsNew || !controller) return;
    if (auto entry = whatsNew->currentEntry()) controller->show({std::move(*entry)});
  };
}

void AppDelegate::showWhatsNewAtLaunch() {
  // A rule file that could not be read sends the user to the settings
  // instead; this launch then neither shows the notes nor counts them seen.
  if (model_->storeProblem()) return;
  std::vector<WhatsNewEntry> entries = whatsNew_->entriesToShow(model_->onboardingCompleted());
  whatsNew_->markSeen();
  if (entries.empty()) return;
  services_.mainQueue().asyncAfter(
      whatsNewDelay, [window = std::weak_ptr<WhatsNewWindowController>(whatsNewWindow_), entries = std::move(entries)] {
        if (const auto controller = window.lock()) controller->show(entries);
      });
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
  searchTimer_ =
      services_.mainRunLoop().addTimer(searchSaveInterval, true, weakly(search_, &SearchService::saveSnapshotIfNeeded));
  // After the model: the Windows keys have the rules by now.
  windowsKeys_->start();
  typoCorrection_->start();
  inputMethod_->start();
}

void AppDelegate::permissionRetry() {
  if (search_ && search_->state().is<SearchState::NeedsPermission>()) search_->refresh();
  if (inputMethod_) inputMethod_->refresh(false);
  if (model_) model_->retryPermissionIfNeeded();
  if (windowsKeys_) windowsKeys_->retryIfNeeded();
  if (typoCorrection_) typoCorrection_->retryIfNeeded();
  if (model_ && model_->mouseButtons() && model_->mouseButtons()->needsAccessibility())
    model_->mouseButtons()->refresh();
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

bool AppDelegate::applicationShouldHandleReopen(bool /*hasVisibleWindows*/) {
  if (settingsWindow_) settingsWindow_->show();
  return true;
}

void AppDelegate::applicationWillTerminate() {
  if (retryTimer_) retryTimer_->invalidate();
  if (updateTimer_) updateTimer_->invalidate();
  if (search_) search_->shutdown();
  // A memo edit still waiting for its save is written now, before the
  // process ends.
  if (memosViewModel_) memosViewModel_->flush();
  // A change whose save failed is still pending in its store: it gets one
  // more try before the process ends (a failure is logged by the store).
  if (memoStore_) (void)memoStore_->flush();
  if (favoritesStore_) (void)favoritesStore_->flush();
  if (connectionHistory_) (void)connectionHistory_->flush();
  if (clipboardWatcher_) clipboardWatcher_->stop();
  if (clipboardStore_) clipboardStore_->flush();
  if (windowsKeys_) windowsKeys_->shutdown();
  if (typoCorrection_) typoCorrection_->shutdown();
  if (engine_) engine_->stop();
}

}  // namespace pommelbox
