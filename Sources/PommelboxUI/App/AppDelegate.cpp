#include "PommelboxUI/App/AppDelegate.h"

#include <utility>

#include "Platform/AppKit/Workspace.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Services/PlatformServices.h"
#include "Platform/Views/FontPreload.h"
#include "PommelboxCore/Config/LegacyMigration.h"
#include "PommelboxCore/Config/RuleStore.h"
#include "PommelboxCore/Diagnostics/DiagnosticsRecorder.h"
#include "PommelboxCore/Engine/WeakCallback.h"
#include "PommelboxCore/SystemEventObserver.h"
#include "PommelboxUI/App/AppWindowsFeature.h"
#include "PommelboxUI/App/EditMenu.h"
#include "PommelboxUI/App/FeatureList.h"
#include "PommelboxUI/App/FeatureServices.h"
#include "PommelboxUI/App/FrontmostAppObserver.h"
#include "PommelboxUI/App/LiveInputSourceDirectory.h"
#include "PommelboxUI/App/LiveRunningApps.h"
#include "PommelboxUI/App/SMAppLoginItem.h"
#include "PommelboxUI/App/ToolFeatures.h"
#include "PommelboxUI/Diagnostics/LiveReportDelivery.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Pro/FinderRequestHandling.h"
#include "PommelboxUI/Settings/AppPreferences.h"
#include "PommelboxUI/Settings/SettingsWindowController.h"
#include "PommelboxUI/StatusMenu/StatusItemController.h"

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

void AppDelegate::applicationDidFinishLaunching() {
  // The main menu; a second copy only brings the first one forward; the
  // earlier product's settings.
  services_.application().setMainMenu(EditMenu::make());
  if (activateExistingInstance()) return;
  if (launch_.preloadFonts) {
    // Korean text is set in a face of its own, as long to load again.
    fontPreload_ = std::make_unique<platform::views::FontPreload>(
        launchFonts(), L10n::language() == L10nLanguage::ko ? "Ag 한글" : "Ag");
  }
  LegacyMigration::runAtLaunch(*services_.standardDefaults());

  // The modules in the launch's order, each over what the app shares and
  // the modules before it.
  FeatureServices services(services_, launch_, directory_, [weak = weak_from_this()] {
    if (const auto delegate = weak.lock(); delegate && delegate->windows_) delegate->windows_->settingsWindow()->show();
  });
  // The model between them (FeatureList.h), over its services and what
  // every module before it gives it; then the system's events, the
  // application in front and the selected source go to it. The windows,
  // over every module's panes, and the status item come last.
  addFeatures(services, {.added =
                             [this](const std::shared_ptr<AppFeature>& feature) {
                               features_.push_back(launch_.decorate ? launch_.decorate(feature) : feature);
                             },
                         .buildModel =
                             [this, &services] {
                               const std::shared_ptr<AppModel> model = buildModel(services.permissions());
                               observeTheSystem(model);
                               return model;
                             }});
  // The tool features also carry out the Finder extension's requests.
  finderRequests_ = services.feature<ToolFeatures>().finderRequests();
  windows_ = services.shared<AppWindowsFeature>();

  // Everything starts in its step (AppFeature.h): what runs before the
  // rules, the model, what needs them, the windows last.
  startFeatures(features_);

  // The permission retry.
  retryTimer_ = services_.mainRunLoop().addTimer(permissionRetryInterval, true, [weak = weak_from_this()] {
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
