#pragma once
// Finder Sync: how a file-manager plug-in adds items to the file manager's
// context menus. The host (FinderSyncHost.h) plays the file manager: it
// makes the plug-in's principal object once, asks it for a menu when the
// user opens a context menu in a folder the plug-in watches, and sends a
// chosen item's action to the item's target, that same object.
//
// What the plug-in learns of the file manager comes from its controller:
// the folders it watches (`directoryURLs`, which the plug-in sets, usually
// when it is made) and, while a menu is asked for or an action runs, what
// the user pointed at: the selected items, in the file manager's order,
// and the folder the window shows (the target). All are file URLs (Url.h);
// a folder's ends in "/".
//
//   class Extension final : public platform::FinderSync {
//    public:
//     explicit Extension(platform::FinderSyncController& c) : FinderSync(c) {
//       c.setDirectoryURLs({"file:///"});
//     }
//     std::optional<platform::Menu> menu(platform::FinderMenuKind kind) override;
//     void performAction(const std::string& action, const platform::MenuItem& sender) override;
//   };
//
// A plug-in ships as a bundle ("<name>.appex") whose property list names
// the extension point ("com.apple.FinderSync") and the principal class
// under "NSExtension", and whose library ("Contents/MacOS/<executable>")
// makes the principal object through a function of C linkage named after
// that class with "Principal" appended:
//
//   extern "C" [[gnu::visibility("default")]] void ExtensionPrincipal(
//       const platform::FinderSyncContext& context, std::shared_ptr<platform::FinderSync>& principal);
//
// Threads: the host calls the plug-in on the one thread it runs on; the
// controller may be read from any thread.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/AppKit/Menu.h"

namespace platform {

class FinderSyncHost;
class Workspace;

// The menus the file manager asks for, by the system's numbers. A plug-in
// may be asked for any value, these and higher ones.
enum class FinderMenuKind : std::uint64_t {
  contextualMenuForItems = 0,      // the menu of the selected items
  contextualMenuForContainer = 1,  // the menu of a folder's background
  contextualMenuForSidebar = 2,
  toolbarItemMenu = 3,
};

class FinderSyncController {
 public:
  FinderSyncController() = default;
  FinderSyncController(const FinderSyncController&) = delete;
  FinderSyncController& operator=(const FinderSyncController&) = delete;

  // The folders whose items get the plug-in's menus, with everything below
  // them; none at first.
  std::set<std::string> directoryURLs() const;
  void setDirectoryURLs(std::set<std::string> urls);

  // What the user pointed at: the selected items, in order (maybe none),
  // and the folder the window shows (maybe none).
  std::vector<std::string> selectedItemURLs() const;
  std::optional<std::string> targetedURL() const;

 private:
  friend class FinderSyncHost;
  void setSelectedItemURLs(std::vector<std::string> urls);
  void setTargetedURL(std::optional<std::string> url);

  mutable std::mutex mutex_;
  std::set<std::string> directories_;
  std::vector<std::string> selection_;
  std::optional<std::string> target_;
};

// The principal class of a plug-in derives from this. Its items' target is
// the object itself, which performs their actions (MenuTarget).
class FinderSync : public MenuTarget {
 public:
  // The controller is shared with the host: the object may outlive it.
  explicit FinderSync(std::shared_ptr<FinderSyncController> controller) : controller_(std::move(controller)) {}

  // The menu for a kind; none: the file manager adds nothing.
  virtual std::optional<Menu> menu(FinderMenuKind kind) = 0;

  FinderSyncController& controller() const { return *controller_; }

 private:
  std::shared_ptr<FinderSyncController> controller_;
};

// What the host hands a plug-in's library to make the principal object.
struct FinderSyncContext {
  // The host's, shared with the principal object.
  std::shared_ptr<FinderSyncController> controller;
  // The shared workspace, through which the plug-in opens URLs.
  std::shared_ptr<Workspace> workspace;
  // The plug-in's bundle ("<name>.appex"), where its resources are.
  std::string bundlePath;
};

using FinderSyncPrincipalFunction = void(const FinderSyncContext& context, std::shared_ptr<FinderSync>& principal);
inline constexpr std::string_view finderSyncPrincipalSuffix = "Principal";
inline constexpr const char* finderSyncExtensionPoint = "com.apple.FinderSync";

}  // namespace platform
