#pragma once
// The control face of the simulated SecurityScopedBookmarks: how tests play
// the system around it. Included by tests and by the stand-in itself, never
// by product code.

#include "Platform/Privacy/SecurityScopedBookmarks.h"

namespace platform {

class SecurityScopedBookmarks::Control {
 public:
  // The control face of `bookmarks`.
  static Control& of(SecurityScopedBookmarks& bookmarks) { return *bookmarks.control_; }
  explicit Control(SecurityScopedBookmarks& bookmarks) : bookmarks_(bookmarks) {}

  // Every bookmark of the folder made so far resolves as stale; one made
  // afterwards does not.
  void makeStale(const std::string& path) { ++bookmarks_.generations_[path]; }
  // Bookmarks of the folder no longer resolve, or resolve again.
  void setUnresolvable(const std::string& path, bool unresolvable) {
    toggle(bookmarks_.unresolvable_, path, unresolvable);
  }
  // No bookmark of the folder can be made, or they can again.
  void setCreationRefused(const std::string& path, bool refused) { toggle(bookmarks_.refusedCreation_, path, refused); }
  // Access to the folder is denied, or granted again.
  void setAccessRefused(const std::string& path, bool refused) { toggle(bookmarks_.refusedAccess_, path, refused); }

  // The folders accessed, one entry per start that succeeded, in order.
  const std::vector<std::string>& accessed() const { return bookmarks_.accessed_; }
  // The folders now accessed (started more often than stopped).
  std::vector<std::string> accessing() const {
    std::vector<std::string> out;
    for (const auto& [path, count] : bookmarks_.accessing_) {
      if (count > 0) out.push_back(path);
    }
    return out;
  }

 private:
  static void toggle(std::set<std::string>& set, const std::string& path, bool on) {
    if (on) {
      set.insert(path);
    } else {
      set.erase(path);
    }
  }
  SecurityScopedBookmarks& bookmarks_;
};

// The control face of `bookmarks`, for tests.
inline SecurityScopedBookmarks::Control& controlOf(SecurityScopedBookmarks& bookmarks) {
  return SecurityScopedBookmarks::Control::of(bookmarks);
}

}  // namespace platform
