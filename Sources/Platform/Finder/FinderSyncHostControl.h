#pragma once
// The control face of the Finder Sync host: how tests play the user of the
// file manager. Included by tests and by the stand-in itself, never by
// product code.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Platform/Finder/FinderSyncHost.h"

namespace platform {

class FinderSyncHost::Control {
 public:
  static Control& of(FinderSyncHost& host) { return *host.control_; }
  explicit Control(FinderSyncHost& host) : host_(host) {}

  // What the user points at, as the controller tells the plug-in: the
  // selected items' file URLs in order, and the folder the window shows.
  void setSelectedItemURLs(std::vector<std::string> urls);
  void setTargetedURL(std::optional<std::string> url);

  // A right-click: the principal object's menu of `kind`, asked for only
  // when the user points at something and all of it (the target and every
  // selected item) lies in or below a folder the plug-in watches; none
  // otherwise.
  std::optional<Menu> menu(FinderMenuKind kind);
  // A click on an item: its action goes to its target, when the target is
  // still there; an item without one does nothing.
  void choose(const MenuItem& item);

  // The folders the plug-in watches.
  std::set<std::string> directoryURLs() const;

 private:
  FinderSyncHost& host_;
};

// The control face of `host`, for tests.
inline FinderSyncHost::Control& controlOf(FinderSyncHost& host) { return FinderSyncHost::Control::of(host); }

}  // namespace platform
