#include "PommelboxUI/App/AppDelegate.h"

#include <utility>

#include "Platform/AppKit/Workspace.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Services/PlatformServices.h"
#include "Platform/Views/FontPreload.h"
#include "PommelboxCore/Config/LegacyMigration.h"
#include "PommelboxUI/App/AppWindowsFeature.h"
#include "PommelboxUI/App/EditMenu.h"
#include "PommelboxUI/App/FeatureList.h"
#include "PommelboxUI/Features/FeatureServices.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Pro/FinderRequestHandling.h"
#include "PommelboxUI/Pro/ProFeature.h"
#include "PommelboxUI/Settings/SettingsWindowController.h"
#include "PommelboxUI/StatusMenu/StatusItemController.h"
#include "PommelboxUI/StatusMenu/StatusMenuModel.h"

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

AppDelegate::AppDelegate(platform::PlatformServices& services, LaunchOptions launch)
    : services_(services), launch_(std::move(launch)) {}

AppDelegate::~AppDelegate() {
  if (retryTimer_) retryTimer_->invalidate();
}

bool AppDelegate::activateExistingInstance() {
  if (!launch_.bundleIdentifier) return false;
  const auto workspace = services_.workspace();
  const std::int32_t self = workspace->currentApplication().processIdentifier;
  for (const platform::RunningApplication& other : workspace->runningApplications(*launch_.bundleIdentifier)) {
    if (other.processIdentifier == self) continue;
    if (other.activate()) {
      appDelegateLog().notice("another copy of the app is running; it was brought forward");
      services_.application()->terminate();
    } else {
      appDelegateLog().error("another copy of the app is running (process {}) but did not answer; this copy quits",
                             {platform::pub(other.processIdentifier)});
      services_.application()->terminate(1);
    }
    return true;
  }
  return false;
}

void AppDelegate::applicationDidFinishLaunching() {
  // The main menu; a second copy only brings the first one forward; the
  // earlier product's settings.
  services_.application()->setMainMenu(EditMenu::make());
  if (activateExistingInstance()) return;
  if (launch_.preloadFonts) {
    // Korean text is set in a face of its own, as long to load again.
    fontPreload_ = std::make_unique<platform::views::FontPreload>(
        launchFonts(), L10n::language() == L10nLanguage::ko ? "Ag 한글" : "Ag");
  }
  LegacyMigration::runAtLaunch(*services_.standardDefaults(),
                               services_.foreignDefaults(LegacyMigration::legacyBundleID).get(),
                               services_.applicationSupportFolder());

  // The modules in the launch's order, each over what the app shares and
  // the modules before it; the windows, over every module's panes and
  // parts, and the status item come last (addFeatures makes them so).
  FeatureServices services(services_, launch_, StatusMenuModel::create(), [weak = weak_from_this()] {
    if (const auto delegate = weak.lock(); delegate && delegate->windows_) delegate->windows_->settingsWindow()->show();
  });
  addFeatures(services);
  features_ = services.features();
  // The tool features also carry out the Finder extension's requests.
  finderRequests_ = services.feature<ProFeature>().finderRequests();
  windows_ = services.shared<AppWindowsFeature>();

  // Everything starts in its step (AppFeature.h): what runs before the
  // rules, the switching model, what needs them, the windows last.
  startFeatures(features_);

  // The permission retry.
  retryTimer_ = services_.mainRunLoop().addTimer(permissionRetryInterval, true, [weak = weak_from_this()] {
    if (const auto delegate = weak.lock()) retryFeatures(delegate->features_);
  });
  appDelegateLog().info("launched, version {}", {platform::pub(launch_.appVersion)});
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
