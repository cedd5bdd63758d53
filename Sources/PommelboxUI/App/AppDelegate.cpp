#include "PommelboxUI/App/AppDelegate.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "Platform/AppKit/Workspace.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/LocaleFormat.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Services/PlatformServices.h"
#include "Platform/Views/FontPreload.h"
#include "PommelboxCore/Config/LegacyMigration.h"
#include "PommelboxCore/Config/RuleStore.h"
#include "PommelboxCore/Diagnostics/DiagnosticsRecorder.h"
#include "PommelboxCore/Engine/WeakCallback.h"
#include "PommelboxCore/FocusedElementReader.h"
#include "PommelboxCore/PommelIMEBridge.h"
#include "PommelboxCore/SystemEventObserver.h"
#include "PommelboxCore/ToolRunner.h"
#include "PommelboxUI/App/AppWindowsFeature.h"
#include "PommelboxUI/App/AudioFeature.h"
#include "PommelboxUI/App/BatteryFeature.h"
#include "PommelboxUI/App/CatFeature.h"
#include "PommelboxUI/App/ConnectionHistoryFeature.h"
#include "PommelboxUI/App/DeviceProfilesFeature.h"
#include "PommelboxUI/App/DrawerFeature.h"
#include "PommelboxUI/App/EditMenu.h"
#include "PommelboxUI/App/EngineFeature.h"
#include "PommelboxUI/App/FrontmostAppObserver.h"
#include "PommelboxUI/App/FunctionKeysFeature.h"
#include "PommelboxUI/App/InputMethodFeature.h"
#include "PommelboxUI/App/LiveInputSourceDirectory.h"
#include "PommelboxUI/App/LiveRunningApps.h"
#include "PommelboxUI/App/MouseButtonsFeature.h"
#include "PommelboxUI/App/NotesFeature.h"
#include "PommelboxUI/App/SMAppLoginItem.h"
#include "PommelboxUI/App/SearchFeature.h"
#include "PommelboxUI/App/ToolFeatures.h"
#include "PommelboxUI/App/TypoCorrectionFeature.h"
#include "PommelboxUI/App/UpdatesFeature.h"
#include "PommelboxUI/App/WindowsKeysFeature.h"
#include "PommelboxUI/App/WorkspaceSettingsOpener.h"
#include "PommelboxUI/Cat/CatSpriteLibrary.h"
#include "PommelboxUI/Diagnostics/LiveReportDelivery.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Pro/FinderRequestHandling.h"
#include "PommelboxUI/Settings/AppPreferences.h"
#include "PommelboxUI/Settings/SettingsWindowController.h"
#include "PommelboxUI/Shared/CutNoticeController.h"
#include "PommelboxUI/Shared/HotKeyReservations.h"
#include "PommelboxUI/StatusMenu/StatusItemController.h"
#include "PommelboxUI/WindowsKeys/WindowsKeysController.h"

namespace pommelbox {

namespace {

const platform::Logger& appDelegateLog() {
  static const platform::Logger logger{"net.pommelfield.pommelbox", "app"};
  return logger;
}

// What the first menu and the first window set text in, the menu first.
std::vector<platform::views::Font> launchFonts() {
  using platform::views::Font;
  using platform::views::TextStyle;
  std::vector<Font> fonts = StatusItemController::fonts();
  for (const TextStyle style : {TextStyle::body, TextStyle::headline, TextStyle::callout, TextStyle::caption,
                                TextStyle::title2, TextStyle::title3}) {
    fonts.emplace_back(style);
  }
  return fonts;
}

}  // namespace

AppDelegate::AppDelegate(platform::PlatformServices& services, Launch launch)
    : services_(services),
      launch_(std::move(launch)),
      systemObserver_(
          std::make_shared<SystemEventObserver>(services.workspace(), services.inputSources(), services.mainQueue())),
      directory_(std::make_shared<LiveInputSourceDirectory>(services.inputSources(), services.mainQueue())),
      frontmostObserver_(FrontmostAppObserver::create(services.workspace(), services.mainQueue())) {}

AppDelegate::~AppDelegate() {
  if (retryTimer_) retryTimer_->invalidate();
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
    if (other.activate()) {
      appDelegateLog().notice("another copy of the app is running; it was brought forward");
      services_.application().terminate();
    } else {
      appDelegateLog().error("another copy of the app is running (process {}) but did not answer; this copy quits",
                             {platform::pub(other.processIdentifier)});
      services_.application().terminate(1);
    }
    return true;
  }
  return false;
}

template <class Feature>
std::shared_ptr<Feature> AppDelegate::add(std::shared_ptr<Feature> feature) {
  features_.push_back(launch_.decorate ? launch_.decorate(feature) : feature);
  return feature;
}

void AppDelegate::applicationDidFinishLaunching() {
  platform::Application& app = services_.application();
  platform::RunLoop& mainRunLoop = services_.mainRunLoop();
  platform::DispatchQueue& mainQueue = services_.mainQueue();
  const auto defaults = services_.standardDefaults();
  const auto events = services_.eventSystem();
  const auto accessibility = services_.accessibility();
  const auto workspace = services_.workspace();

  // The main menu; a second copy only brings the first one forward; the
  // earlier product's settings.
  app.setMainMenu(EditMenu::make());
  if (activateExistingInstance()) return;
  if (launch_.preloadFonts) {
    // Korean text is set in a face of its own, as long to load again.
    fontPreload_ = std::make_unique<platform::views::FontPreload>(
        launchFonts(), L10n::language() == L10nLanguage::ko ? "Ag 한글" : "Ag");
  }
  LegacyMigration::runAtLaunch(*defaults);

  // The engine; only the model starts it.
  const auto engine = add(std::make_shared<EngineFeature>(EngineFeature::Context{
      events, accessibility, services_.inputSources(), defaults, &mainRunLoop, &mainQueue, services_.uptimeClock()}));

  // The tool features, and the permission checks they share with the
  // Windows keys, typo correction and the model.
  const auto permissions = std::make_shared<WorkspaceSettingsOpener>(
      WorkspaceSettingsOpener::Dependencies{events, accessibility, workspace, services_.loginItem()});
  // Every feature's global hot keys, so that none takes another's; the
  // one notice panel of the features that show a short notice.
  const auto reservations = HotKeyReservations::create();
  const auto notices = CutNoticeController::create(
      CutNoticeController::Dependencies{services_.windowServer(), services_.screens(), workspace, &mainRunLoop});
  const auto tools = add(std::make_shared<ToolFeatures>(ToolFeatures::Context{
      .defaults = defaults,
      .globalDefaults = services_.globalDefaults(),
      .events = events,
      .accessibility = accessibility,
      .workspace = workspace,
      .screens = services_.screens(),
      .windowServer = services_.windowServer(),
      .hotKeys = services_.hotKeys(),
      .reservations = reservations,
      .power = services_.power(),
      .pasteboard = services_.pasteboard(),
      .openPanel = services_.openPanel(),
      .bookmarks = services_.bookmarks(),
      .mainRunLoop = &mainRunLoop,
      .mainQueue = &mainQueue,
      .wallClock = services_.wallClock(),
      .permissions = permissions,
      .sandboxed = launch_.sandboxed,
      .monitors = services_.eventMonitors(),
  }));
  // The tool features carry out the Finder extension's requests.
  finderRequests_ = tools->finderRequests();

  // The desktop cat, drawn when the app carries no sprites.
  add(std::make_shared<CatFeature>(CatFeature::Context{
      .defaults = defaults,
      .sprites = CatSpriteLibrary::bundled(),
      .pro = tools->controller(),
      .windows = services_.windowServer(),
      .screens = services_.screens(),
      .workspace = workspace,
      .notifications = &services_.notificationCenter(),
      .events = events,
      .pointer = services_.eventMonitors(),
      .power = services_.power(),
      .mainRunLoop = &mainRunLoop,
      .mainQueue = &mainQueue,
      .uptime = services_.uptimeClock(),
      .now = services_.wallClock(),
      .openSettings =
          [weak = weak_from_this()] {
            if (const auto delegate = weak.lock(); delegate && delegate->windows_)
              delegate->windows_->settingsWindow()->show();
          },
  }));

  // The keyboard features; one reader of the focused element serves the
  // Windows keys' probes and typo correction's.
  const auto focusedElement = std::make_shared<FocusedElementReader>(workspace, accessibility);
  const auto windowsKeys =
      add(std::make_shared<WindowsKeysFeature>(WindowsKeysFeature::Context{.events = events,
                                                                           .accessibility = accessibility,
                                                                           .workspace = workspace,
                                                                           .pasteboard = services_.pasteboard(),
                                                                           .notices = notices,
                                                                           .defaults = defaults,
                                                                           .mainQueue = &mainQueue,
                                                                           .uptime = services_.uptimeClock(),
                                                                           .permissions = permissions,
                                                                           .focusedElement = focusedElement}));
  add(std::make_shared<TypoCorrectionFeature>(TypoCorrectionFeature::Context{
      events, accessibility, workspace, services_.inputSources(), services_.spellChecker(), defaults, &mainQueue,
      services_.uptimeClock(), engine->catalog(), permissions, focusedElement}));
  add(std::make_shared<InputMethodFeature>(InputMethodFeature::Context{
      workspace, &services_.distributedNotifications(), services_.defaultsSuite(std::string(PommelIMEBridge::bundleID)),
      defaults, &mainQueue, directory_, engine->catalog(), engine->engine()}));

  // File search; the clipboard and memos.
  const auto search = add(std::make_shared<SearchFeature>(
      SearchFeature::Context{defaults, services_.fullDiskAccess(), &mainRunLoop, &mainQueue}));
  const auto notes = add(std::make_shared<NotesFeature>(NotesFeature::Context{
      defaults, services_.pasteboard(), workspace, &mainRunLoop, &mainQueue, services_.wallClock()}));

  // The drawer, over the notes' models and settings and file search.
  const auto drawer = add(std::make_shared<DrawerFeature>(
      DrawerFeature::Context{.defaults = defaults,
                             .screenCapture = services_.defaultsSuite(DrawerFeature::screenCaptureDomain),
                             .home = platform::paths::home(),
                             .search = search->service(),
                             .notes = notes->settings(),
                             .clipboard = notes->clipboard(),
                             .memos = notes->memos(),
                             .pro = tools->controller(),
                             .workspace = workspace,
                             .pasteboard = services_.pasteboard(),
                             .dragPasteboard = services_.dragPasteboard(),
                             .windows = services_.windowServer(),
                             .monitors = services_.eventMonitors(),
                             .screens = services_.screens(),
                             .hotKeys = services_.hotKeys(),
                             .reservations = reservations,
                             .mainQueue = &mainQueue,
                             .uptime = services_.uptimeClock(),
                             .now = services_.wallClock(),
                             .locale = platform::localeformat::currentLocale()}));

  // Function keys: the Mac's mode is read as they are built.
  const auto functionKeys = add(std::make_shared<FunctionKeysFeature>(
      FunctionKeysFeature::Context{defaults, services_.globalDefaults(), &services_.hid(), &mainRunLoop, &mainQueue}));

  // Battery monitoring; it reads once the features that need the rules run.
  add(std::make_shared<BatteryFeature>(
      BatteryFeature::Context{.defaults = defaults,
                              .power = services_.power(),
                              .ioRegistry = &services_.ioRegistry(),
                              .hid = &services_.hid(),
                              .tools = launch_.tools ? launch_.tools : std::make_shared<LiveToolRunner>(),
                              .notices = notices,
                              .mainRunLoop = &mainRunLoop,
                              .mainQueue = &mainQueue,
                              .now = services_.wallClock()}));

  // Audio: the profiles and the output hot key, which is reserved while it
  // is on.
  add(std::make_shared<AudioFeature>(AudioFeature::Context{
      .audio = services_.audio(),
      .hotKeys = services_.hotKeys(),
      .defaults = defaults,
      .reservations = reservations,
      .notices = notices,
      .mainQueue = &mainQueue,
      .monitors = services_.eventMonitors(),
  }));

  // Connection history.
  add(std::make_shared<ConnectionHistoryFeature>(ConnectionHistoryFeature::Context{
      &services_.ioRegistry(), &services_.hid(), services_.audio(), &mainRunLoop, &mainQueue, services_.wallClock()}));

  // Device profiles.
  add(std::make_shared<DeviceProfilesFeature>(DeviceProfilesFeature::Context{.hid = &services_.hid(),
                                                                             .functionKeys = functionKeys->setting(),
                                                                             .windowsKeys = windowsKeys->controller(),
                                                                             .pro = tools->controller(),
                                                                             .notices = notices,
                                                                             .mainRunLoop = &mainRunLoop,
                                                                             .tools = launch_.tools,
                                                                             .mainQueue = &mainQueue}));

  // The mouse buttons, among the model's services.
  add(std::make_shared<MouseButtonsFeature>(MouseButtonsFeature::Context{events, accessibility, defaults, &mainQueue}));

  // The model, over its services and what every module gives it.
  const std::shared_ptr<AppModel> model = buildModel(permissions);

  // The update check.
  add(std::make_shared<UpdatesFeature>(UpdatesFeature::Context{launch_.appVersion, launch_.updateChecker,
                                                               services_.httpTransport(), defaults, workspace,
                                                               &mainRunLoop, &mainQueue, services_.wallClock()}));

  // The system's events, the application in front, the selected source.
  observeTheSystem(model);

  // The settings and onboarding windows, over the panes every module
  // registered and what the others fill in of them; the status item.
  PaneParts parts;
  for (const auto& feature : features_) feature->addPaneParts(parts);
  PaneTable panes;
  for (const auto& feature : features_) std::ranges::move(feature->panes(parts), std::back_inserter(panes));
  windows_ = add(std::make_shared<AppWindowsFeature>(AppWindowsFeature::Context{
      model, launch_.appVersion, services_.windowServer(), services_.statusBar(), workspace, defaults,
      &services_.notificationCenter(), &mainRunLoop, &mainQueue, [&app] { app.terminate(); }, services_.openPanel(),
      events, std::move(panes), std::move(parts)}));

  // Everything starts in its step (AppFeature.h): what runs before the
  // rules, the model, what needs them, the windows last.
  startFeatures(features_);

  // The permission retry.
  retryTimer_ = mainRunLoop.addTimer(permissionRetryInterval, true, [weak = weak_from_this()] {
    if (const auto delegate = weak.lock()) retryFeatures(delegate->features_);
  });
  appDelegateLog().info("launched, version {}", {platform::pub(launch_.appVersion)});
}

std::shared_ptr<AppModel> AppDelegate::buildModel(std::shared_ptr<SystemSettingsOpening> permissions) {
  AppModel::Dependencies d;
  d.store = std::make_shared<RuleStore>(configPath(launch_.configOverride));
  d.directory = directory_;
  d.settings = std::move(permissions);
  d.loginItem = std::make_shared<SMAppLoginItem>(services_.loginItem());
  d.preferences = std::make_shared<AppPreferences>(services_.standardDefaults());
  d.appVersion = launch_.appVersion;
  d.diagnostics = std::make_shared<DiagnosticsRecorder>();
  d.runningApps = std::make_shared<LiveRunningApps>(services_.workspace());
  d.reportDelivery = std::make_shared<LiveReportDelivery>(LiveReportDelivery::Dependencies{
      services_.savePanel(), services_.pasteboard(), services_.workspace(), services_.windowServer()});
  d.environment = DiagnosticsEnvironment::live();
  d.eventMonitors = services_.eventMonitors();
  d.schedule = [&main = services_.mainQueue()](double seconds, std::function<void()> action) {
    main.asyncAfter(seconds, std::move(action));
  };
  for (const auto& feature : features_) feature->contribute(d);
  auto model = AppModel::create(std::move(d));
  for (const auto& feature : features_) feature->modelBuilt(model);
  return model;
}

void AppDelegate::observeTheSystem(const std::shared_ptr<AppModel>& model) {
  std::weak_ptr<AppModel> weak = model;
  systemObserver_->onEvent = [weak](SystemEvent event) {
    if (auto m = weak.lock()) m->systemEvent(event);
  };
  systemObserver_->onInputSourcesChanged = weakCallback(model, &AppModel::sourcesChanged);
  systemObserver_->start();
  // The model's engine; the features that follow the application in front
  // watch it themselves.
  frontmostObserver_->onChange = [weak](const std::optional<std::string>& bundleID) {
    if (auto m = weak.lock()) m->frontmostAppChanged(bundleID);
  };
  frontmostObserver_->start();
  directory_->onSelectedChanged = weakCallback(model, &AppModel::currentSourceChanged);
  directory_->startObserving();
}

void AppDelegate::applicationOpenURLs(const std::vector<std::string>& urls) {
  for (const std::string& url : urls) dispatchFinderRequest(url, finderRequests_.get());
}

bool AppDelegate::applicationShouldHandleReopen(bool /*hasVisibleWindows*/) {
  if (windows_) windows_->reopen();
  return true;
}

void AppDelegate::applicationWillTerminate() {
  if (retryTimer_) retryTimer_->invalidate();
  quitFeatures(features_);
}

}  // namespace pommelbox
