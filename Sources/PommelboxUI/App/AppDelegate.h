#pragma once
// The application delegate: the app's composition root. Its launch handler
// builds the feature modules in the launch's order, each one from what the
// app shares (FeatureServices.h: the services, the launch options, the
// registries every feature uses) and the modules before it, with the model
// between them; each module hands the AppModel its share of the menu, and
// the settings window its panes. The modules stay in one list in build
// order, and the app's phases are loops over it (AppFeature.h): the start at
// the end of the launch, the permission retry every 2 s, and the quit. While
// the app runs the delegate also forwards the system's events, input-source
// changes and the application in front to the model, and hands the Finder
// extension's URLs to their handler.
//
// As the composition root it alone, besides main and the modules' create()
// it calls, sees the program's platform services; it must not outlive them.
//
// Main thread only. Every callback it installs holds its target weakly.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/AppKit/Application.h"
#include "PommelboxUI/App/AppFeature.h"
#include "PommelboxUI/App/LaunchOptions.h"

namespace platform {
class PlatformServices;
class Timer;
namespace views {
class FontPreload;
}
}  // namespace platform

namespace pommelbox {

class AppWindowsFeature;
class FeatureServices;
class FinderRequestHandling;
class FrontmostAppObserver;
class LiveInputSourceDirectory;
class SystemEventObserver;
class SystemSettingsOpening;

class AppDelegate final : public platform::ApplicationDelegate, public std::enable_shared_from_this<AppDelegate> {
 public:
  static constexpr double permissionRetryInterval = 2;

  using Launch = LaunchOptions;

  // Builds the three observers, unstarted and without callbacks; nothing
  // else until the launch.
  AppDelegate(platform::PlatformServices& services, Launch launch);
  ~AppDelegate() override;
  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;

  // The rule file: `configOverride` verbatim when it is set and not empty,
  // else the rule store's default location.
  static std::string configPath(const std::optional<std::string>& configOverride);

  // ApplicationDelegate.
  void applicationDidFinishLaunching() override;
  void applicationOpenURLs(const std::vector<std::string>& urls) override;
  bool applicationShouldHandleReopen(bool hasVisibleWindows) override;
  void applicationWillTerminate() override;

  // What the launch built, in build order; empty before it, and after an
  // early exit.
  const AppFeatureList& features() const { return features_; }

 private:
  // True when another copy of the app runs: it was asked to come forward,
  // and this copy terminates (with status 1 when the other did not answer).
  bool activateExistingInstance();
  std::shared_ptr<AppModel> buildModel(std::shared_ptr<SystemSettingsOpening> permissions);
  void observeTheSystem(const std::shared_ptr<AppModel>& model);

  platform::PlatformServices& services_;
  Launch launch_;
  std::shared_ptr<SystemEventObserver> systemObserver_;
  std::shared_ptr<LiveInputSourceDirectory> directory_;
  std::shared_ptr<FrontmostAppObserver> frontmostObserver_;
  AppFeatureList features_;
  std::shared_ptr<AppWindowsFeature> windows_;
  std::shared_ptr<FinderRequestHandling> finderRequests_;
  std::shared_ptr<platform::Timer> retryTimer_;
  std::unique_ptr<platform::views::FontPreload> fontPreload_;
};

}  // namespace pommelbox
