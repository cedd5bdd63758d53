/*
 * Starts the menu-bar app. run() first requires a private runtime folder, then builds the launch
 * options from the main bundle's Info.plist and the environment, and sets up the platform
 * services. It then points the texts at the resources, picks the update checker and hands
 * everything to an AppDelegate before running the application. launchSettings and updateChecker
 * only choose among their inputs, with no other effect, so they can be called on their own.
 */
#include "PommelboxUI/App/AppMain.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Platform/AppKit/Application.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/DistributedNotificationCenter.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PrivateFolder.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/Pro/FinderRequestURL.h"
#include "PommelboxCore/Update/UpdateChecking.h"
#include "PommelboxUI/L10n/L10n.h"

namespace pommelbox::AppMain {

LaunchOptions launchSettings(const std::optional<platform::PlistValue::Dictionary>& info,
                             const std::optional<std::string>& configVariable) {
  LaunchOptions launch;
  // A missing dictionary or key gives "dev", while a missing identifier stays empty and later
  // becomes "" for the services.
  launch.appVersion = platform::bundle::text(info, "CFBundleShortVersionString").value_or("dev");
  launch.bundleIdentifier = platform::bundle::text(info, "CFBundleIdentifier");
  launch.configOverride = configVariable;
  return launch;
}

std::shared_ptr<UpdateChecking> updateChecker(const std::optional<std::string>& feedVariable,
                                              const std::string& appVersion,
                                              std::shared_ptr<platform::network::HttpTransport> transport) {
  // Unset and empty are treated alike: a null checker leaves the choice to the delegate.
  if (!feedVariable || feedVariable->empty()) return nullptr;
  // The "off" test comes before URL validation, so that word is never logged as a bad URL.
  if (*feedVariable == kUpdateFeedOff) return std::make_shared<NoUpdateChecker>();
  if (!isAcceptableFeedURL(*feedVariable)) {
    // Told to look elsewhere, the app never falls back to the network.
    platform::Logger("net.pommelfield.pommelbox", "app")
        .error(
            "{} is neither \"{}\" nor an https URL of the maker's nor an http URL of this machine; no update "
            "checks",
            {platform::pub(kUpdateFeedVariable), platform::pub(kUpdateFeedOff)});
    return std::make_shared<NoUpdateChecker>();
  }
  return std::make_shared<LiveUpdateChecker>(appVersion, std::move(transport), *feedVariable);
}

int run() {
  // The app's lock, socket and notifications are there. In a folder another
  // user controls, that user could listen in the app's place: no folder
  // elsewhere would do instead, as the user's other programs look for the
  // app in this one.
  const std::string runtime = platform::DistributedNotificationCenter::defaultFolder();
  // Nothing has been made yet when this refuses, so returning 1 here leaves no services or
  // delegate behind.
  if (const auto ready = platform::preparePrivateFolder(runtime); !ready) {
    std::fprintf(stderr, "%s\n", platform::runtimeFolderRefusal("Pommelbox", runtime, ready.error()).c_str());
    return 1;
  }

  const char* config = std::getenv("POMMELBOX_CONFIG");
  LaunchOptions launch = launchSettings(platform::bundle::mainInfoDictionary(),
                                        config ? std::optional<std::string>(config) : std::nullopt);
  // Only the variable's presence counts, whatever its value.
  launch.sandboxed = std::getenv("APP_SANDBOX_CONTAINER_ID") != nullptr;
  launch.preloadFonts = true;
  platform::PlatformServices services({
      .bundleIdentifier = launch.bundleIdentifier.value_or(""),
      .applicationName = "Pommelbox",
      .liveWorkspace = true,
      .urlSchemes = {FinderRequestURL::scheme},
      .liveNetwork = true,
  });
  // Bound before the resources folder, transport and application are asked of the services below.
  services.bindMainThread();
  // The app's texts are those of its resources.
  L10n::useResources(services.resourcesFolder());
  const char* feed = std::getenv(kUpdateFeedVariable);
  // The transport is passed along in every case, but only a live checker keeps it.
  launch.updateChecker = updateChecker(feed ? std::optional<std::string>(feed) : std::nullopt, launch.appVersion,
                                       services.httpTransport());
  platform::Application& app = *services.application();
  auto delegate = std::make_shared<AppDelegate>(services, std::move(launch));
  app.setDelegate(delegate);
  app.setActivationPolicy(platform::ActivationPolicy::accessory);
  // The application runs until it is told to quit; its result is the process's exit status.
  return app.run();
}

}  // namespace pommelbox::AppMain
