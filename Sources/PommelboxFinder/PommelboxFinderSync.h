#pragma once
// The Finder extension: the items it adds to Finder's context menus (new
// folder, new text file, copy path, open terminal), less those the user
// switched off in the app, and the request each hands the app as a
// "pommelbox" URL without bringing the app forward. The app does the work;
// the extension only tells it what the user pointed at.
//
// The extension shares no code with the app. It reads the app's file of
// switched-off items ("Library/Application Support/Pommelbox/finder-menu"
// under the home folder the user database records, which is the app's
// unless HOME was changed) by the same rules as the app, and holds the
// items' identifiers as literals of its own.
//
// Nothing is cached but the titles: every menu reads the file afresh, so a
// switch the app writes shows at the next right-click. The extension
// reports nothing (no log, no alert): whatever it cannot read hides
// nothing, and a request that cannot be formed is not sent.
//
// Threads: the host's, synchronously; no lock and no queue.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Finder/FinderSync.h"
#include "Platform/Foundation/Passkey.h"
#include "Platform/Foundation/StringsFile.h"

namespace platform {
class Workspace;
struct QueryItem;
}  // namespace platform

namespace pommelbox {

class PommelboxFinderSync final : public platform::FinderSync,
                                  public std::enable_shared_from_this<PommelboxFinderSync> {
 public:
  struct Dependencies {
    // The home folder the user database records for this user (the host
    // gives platform::paths::userDatabaseHome); none: the user has no entry.
    std::function<std::optional<std::string>()> userHome;
    // Where the requests are opened.
    std::shared_ptr<platform::Workspace> workspace;
    // The extension's resources: "<language>.lproj/Localizable.strings".
    std::string resourceFolder;
    // The user's preferred languages, most preferred first ("ko-KR").
    std::vector<std::string> preferredLanguages;
  };

  // The items' identifiers, as the app writes them.
  static constexpr const char* newFolderItem = "newFolder";
  static constexpr const char* newTextFileItem = "newTextFile";
  static constexpr const char* copyPathItem = "copyPath";
  static constexpr const char* openTerminalItem = "openTerminal";

  // Sets the controller's folders to the whole disk, so every folder gets
  // the menus. The titles are read here, once: those of the first
  // preferred language with a table that reads, else English's; a title
  // the table lacks shows as its key.
  static std::shared_ptr<PommelboxFinderSync> make(std::shared_ptr<platform::FinderSyncController> controller,
                                                   Dependencies dependencies);
  PommelboxFinderSync(platform::Passkey<PommelboxFinderSync>,
                      std::shared_ptr<platform::FinderSyncController> controller, Dependencies dependencies);

  // Kinds 0 (the selected items) and 1 (a folder's background) give the
  // items in a fixed order, new folder in kind 0 only, less those
  // switched off; a menu that would be empty is none. Other kinds give
  // none and leave lastMenuKind() as it was.
  std::optional<platform::Menu> menu(platform::FinderMenuKind kind) override;
  // The kind of the last menu built; the container's until one is.
  platform::FinderMenuKind lastMenuKind() const { return lastMenuKind_; }

  // The identifiers listed in the app's file, read now; empty when the
  // user has no entry in the user database, an empty or relative home
  // folder, or no readable UTF-8 file.
  std::set<std::string> disabledItems() const;
  // The lines of such a file: split at every line break, tabs and space
  // separators trimmed, empty ones dropped; a byte-order mark at the start
  // is skipped, as the app skips it. Text that is not UTF-8 lists nothing.
  static std::set<std::string> listedItems(std::string_view contents);

  // The items' actions ("newFolder:", …); the sender is not looked at.
  void performAction(const std::string& action, const platform::MenuItem& sender) override;
  // A new text file or folder in targetDirectory().
  void newTextFile();
  void newFolder();
  // Every selected item's path in the item menu, else the target's.
  void copyPath();
  // The first selected item itself in the item menu, else the target.
  void openTerminal();

  // Where a new item is made: in the item menu with a selection, the
  // folder holding the first selected item (also when that is a folder);
  // otherwise the target; none without either.
  std::optional<std::string> targetDirectory() const;
  // Sends the new-file request of `kind` ("txt" or "folder") for
  // targetDirectory(); nothing without one.
  void request(std::string_view kind);

 private:
  // The selected items' paths when the last menu was the item menu and
  // there are any; else none.
  std::optional<std::vector<std::string>> selectedPaths() const;
  std::optional<std::string> targetedPath() const;
  void send(std::string_view host, const std::vector<platform::QueryItem>& items) const;

  Dependencies dependencies_;
  platform::strings_file::Table titles_;
  platform::FinderMenuKind lastMenuKind_ = platform::FinderMenuKind::contextualMenuForContainer;
};

}  // namespace pommelbox
