// The Finder extension's host: plays the file manager for one right-click.
// It loads the extension from the app's bundle ("PlugIns/PommelboxFinder.appex"
// beside this program's folder), shows its menu for what the command line
// points at, and chooses an item when asked (FinderSyncHost.h):
//
//   PommelboxFinder --kind 0|1 [--target FOLDER] [--choose ITEM] [PATH…]
//
// The app takes URLs from this program only, where it lies in the app's
// bundle. A request is handed to the app in the background; the program
// waits for that to finish (at most the socket's time-out) before it ends,
// as the app checks who sent it while the sender is connected. A runtime
// folder the user cannot trust (PrivateFolder.h) ends it at once with
// status 1, and one line on standard error that says why.

#include <iostream>
#include <string>
#include <vector>

#include "Platform/AppKit/Application.h"
#include "Platform/Finder/FinderSyncHost.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/DistributedNotificationCenter.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/PrivateFolder.h"
#include "Platform/Services/PlatformServices.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  // The app's socket is there: in a folder another user controls, the
  // user's request would go to whoever listens in the app's place.
  const std::string runtime = platform::DistributedNotificationCenter::defaultFolder();
  if (const auto ready = platform::preparePrivateFolder(runtime); !ready) {
    std::cerr << platform::runtimeFolderRefusal(platform::Application::finderExtensionHostName, runtime, ready.error())
              << "\n";
    return 1;
  }
  const std::string executable = platform::bundle::executablePath().value_or("");
  const std::string extension = platform::files::join(
      platform::files::parentPath(platform::files::parentPath(executable)), "PlugIns/PommelboxFinder.appex");

  platform::PlatformServices services(
      {.runtimeFolder = runtime, .applicationName = platform::Application::finderExtensionHostName});
  services.bindMainThread();
  auto factory = platform::FinderSyncHost::load(extension, services.workspace());
  if (!factory) {
    std::cerr << platform::Application::finderExtensionHostName << ": " << factory.error().message << "\n";
    return 1;
  }
  int status = 0;
  {
    platform::FinderSyncHost host(*factory);
    status = host.run(arguments, std::cout, std::cerr);
  }
  return status;
}
