#pragma once
// Security-scoped bookmarks: how a sandboxed app keeps the folders the user
// granted it across launches. A bookmark is data made from a folder's path;
// resolving it gives the path back (and says when the bookmark is stale and
// should be made anew); the app may write in the folder only between
// starting and stopping access to it.
//
// Linux has no sandbox, so the simulated system makes bookmarks that carry
// their path and resolve to it; the control face plays the system's refusals
// (a bookmark that cannot be made, one that no longer resolves, access
// denied) and makes the bookmarks of a folder stale. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {

class SecurityScopedBookmarks {
 public:
  class Control;  // the face tests play the system with: SecurityScopedBookmarksControl.h

  using Data = std::vector<std::uint8_t>;

  struct Resolved {
    std::string path;
    // The bookmark still resolves but should be made anew from the path.
    bool isStale = false;
    bool operator==(const Resolved&) const = default;
  };

  SecurityScopedBookmarks();
  ~SecurityScopedBookmarks();
  SecurityScopedBookmarks(const SecurityScopedBookmarks&) = delete;
  SecurityScopedBookmarks& operator=(const SecurityScopedBookmarks&) = delete;

  // A bookmark of the folder at the absolute `path`; none when the system
  // refuses to make one.
  std::optional<Data> create(const std::string& path);
  // The folder a bookmark names; none for data that is no bookmark or one
  // that no longer resolves.
  std::optional<Resolved> resolve(const Data& data) const;
  // Access to the folder of a resolved bookmark: false when the system
  // refuses it (nothing then needs stopping). Starts and stops pair up.
  bool startAccessing(const std::string& path);
  void stopAccessing(const std::string& path);

 private:
  std::map<std::string, std::uint64_t> generations_;  // bumped when a folder's bookmarks go stale
  std::set<std::string> refusedCreation_;
  std::set<std::string> unresolvable_;
  std::set<std::string> refusedAccess_;
  std::map<std::string, int> accessing_;
  std::vector<std::string> accessed_;
  std::unique_ptr<Control> control_;
};

}  // namespace platform
