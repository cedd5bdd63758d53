#pragma once
// The application delegate: the app's composition root. Its launch handler
// is the one place that builds the app's services and feature modules and
// wires them together, in a fixed order of named steps; each module hands
// the AppModel its share of the menu, and the settings window its panes. The
// modules stay in one list in build order, and the app's phases are loops
// over it (AppFeature.h): the start at the end of the launch, the
// permission retry every 2 s, and the quit. While the app runs the delegate
// also forwards the system's events, input-source changes and the
// application in front to the model, and hands the Finder extension's URLs
// to their handler.
//
// As the one composition root it alone, besides main, sees the program's
// platform services; it must not outlive them.
//
// Main thread only. Every callback it installs holds its target weakly.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/AppKit/Application.h"
#include "PommelboxUI/App/AppFeature.h"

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
class FrontmostAppObserver;
class LiveInputSourceDirectory;
class SystemEventObserver;
class SystemSettingsOpening;
class ToolRunning;
class UpdateChecking;

class AppDelegate final : public platform::ApplicationDelegate, public std::enable_shared_from_this<AppDelegate> {
 public:
  static constexpr double permissionRetryInterval = 2;

  // What the app knows of itself and its environment when it starts.
  struct Launch {
    // "CFBundleShortVersionString" of the app's Info.plist; "dev" without.
    std::string appVersion = "dev";
    // None: no check for another running copy.
    std::optional<std::string> bundleIdentifier;
    // The rule file named by "POMMELBOX_CONFIG", as set; none or empty: the
    // default one.
    std::optional<std::string> configOverride;
    // The app runs in the sandbox ("APP_SANDBOX_CONTAINER_ID" is set, to any
    // value): the Finder requests write only into folders the user granted.
    bool sandboxed = false;
    // Where updates are looked for; none: the maker's feed, over the
    // program's HTTP transport.
    std::shared_ptr<UpdateChecking> updateChecker;
    // Runs the system's reporting tools ("pmset", "system_profiler"); none:
    // as child processes, each stopped after 20 s.
    std::shared_ptr<ToolRunning> tools;
    // Each module as built goes through this before it joins the list (a
    // test records the phases with it); empty: as built.
    std::function<std::shared_ptr<AppFeature>(std::shared_ptr<AppFeature>)> decorate;
    // The fonts of the menu and the windows are loaded on a thread of their
    // own while the launch goes on (FontPreload.h), once this copy knows
    // it runs; off: by the first text laid out.
    bool preloadFonts = false;
  };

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
  template <class Feature>
  std::shared_ptr<Feature> add(std::shared_ptr<Feature> feature);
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
