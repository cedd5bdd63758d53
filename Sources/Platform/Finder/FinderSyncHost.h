#pragma once
// The file manager's side of Finder Sync (FinderSync.h), for one plug-in.
// The host loads the plug-in's bundle, makes its principal object once
// and, for each context menu the user opens, tells the controller what the
// user points at, asks that object for a menu (only where what the user
// points at lies in a folder the plug-in watches) and sends a chosen
// item's action to the item's target. On this system the user's clicks
// come from the host program's command line (`run`) or from tests
// (FinderSyncHostControl.h).
//
//   auto factory = platform::FinderSyncHost::load(bundlePath, services.workspace());
//   if (!factory) return fail(factory.error().message);
//   platform::FinderSyncHost host(*factory);
//   return host.run({argv + 1, argv + argc}, std::cout, std::cerr);
//
// A loaded library stays loaded for the life of the process: the objects it
// makes, and the work they hand to queues, run its code until the program
// ends.
//
// Threads: one, the thread that made the host.

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/Result.h"

#include "Platform/Finder/FinderSync.h"

namespace platform {

class FinderSyncHost {
 public:
  class Control;  // the face tests play the user with: FinderSyncHostControl.h

  using Factory = std::function<std::shared_ptr<FinderSync>(std::shared_ptr<FinderSyncController> controller)>;

  // The factory of the plug-in in `bundlePath`, whose objects open URLs
  // through `workspace`. The reason it cannot be had: a bundle whose
  // property list does not name this extension point, a principal class
  // or a plain executable name, or a library that does not load or lacks
  // the principal's function.
  static Result<Factory> load(const std::string& bundlePath, std::shared_ptr<Workspace> workspace);

  // Makes the principal object at once.
  explicit FinderSyncHost(const Factory& factory);
  ~FinderSyncHost();
  FinderSyncHost(const FinderSyncHost&) = delete;
  FinderSyncHost& operator=(const FinderSyncHost&) = delete;

  // Null when the factory made none; then no menu is shown.
  const std::shared_ptr<FinderSync>& principal() const { return principal_; }

  // The host program's command line, after the program's name:
  //   --kind 0|1 [--target FOLDER] [--choose ITEM] [PATH…]
  // The paths are the selection, in order (none by default, and no target
  // by default), each absolute and UTF-8. Prints the menu of that kind to
  // `out`, one line per item: its identifier (the name of its action,
  // without the colon), a tab and its title; nothing for no menu. With
  // --choose, the item of that identifier is then chosen as a click would
  // choose it. Answers the exit status: 0, or 2 after a usage line on `err`
  // for another kind, a relative or non-UTF-8 path, an option it does not
  // know or that lacks its value, or an item the menu does not offer.
  int run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

 private:
  // What the user points at, told to the plug-in's controller.
  void setSelectedItemURLs(std::vector<std::string> urls);
  void setTargetedURL(std::optional<std::string> url);

  std::shared_ptr<FinderSyncController> controller_ = std::make_shared<FinderSyncController>();
  std::shared_ptr<FinderSync> principal_;
  std::unique_ptr<Control> control_;
};

}  // namespace platform
