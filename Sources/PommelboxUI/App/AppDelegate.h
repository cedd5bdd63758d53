#pragma once
// The application delegate: the app's composition root. Its launch handler
// builds the feature modules in the launch's order (FeatureList.h), each
// one from what the app shares (FeatureServices.h: the services, the launch
// options, the registries every feature uses) and the modules before it;
// each module adds its share of the status menu, and the windows, built
// last over all of them, take every module's panes and parts. The modules
// stay in one list in build order, and the app's phases are loops over it
// (AppFeature.h): the start at the end of the launch, the permission retry
// every 2 s, and the quit. While the app runs the delegate also hands the
// Finder extension's URLs to their handler.
//
// As the composition root it alone, besides main and the modules' create()
// it calls, sees the program's platform services; it must not outlive them.
//
// Main thread only. Every callback it installs holds its target weakly.

#include <memory>
#include <vector>

#include "Platform/AppKit/Application.h"
#include "PommelboxUI/Features/AppFeature.h"
#include "PommelboxUI/Features/LaunchOptions.h"

namespace platform {
class PlatformServices;
class Timer;
namespace views {
class FontPreload;
}
}  // namespace platform

namespace pommelbox {

class AppWindowsFeature;
class FinderRequestHandling;

class AppDelegate final : public platform::ApplicationDelegate, public std::enable_shared_from_this<AppDelegate> {
 public:
  static constexpr double permissionRetryInterval = 2;

  // Builds nothing until the launch.
  AppDelegate(platform::PlatformServices& services, LaunchOptions launch);
  ~AppDelegate() override;
  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;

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

  platform::PlatformServices& services_;
  LaunchOptions launch_;
  AppFeatureList features_;
  std::shared_ptr<AppWindowsFeature> windows_;
  std::shared_ptr<FinderRequestHandling> finderRequests_;
  std::shared_ptr<platform::Timer> retryTimer_;
  std::unique_ptr<platform::views::FontPreload> fontPreload_;
};

}  // namespace pommelbox
