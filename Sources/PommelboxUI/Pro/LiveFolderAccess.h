#pragma once
// Folder access through the user's grants. Outside the sandbox every body
// simply runs. Inside it, the work runs within the scope of a stored grant
// that covers the folder (a security-scoped bookmark of a folder the user
// chose, kept under "newfile.folderBookmarks" in the order granted); with
// none, the user is asked to choose the folder in an open panel, and a
// choice that covers it is kept as a new grant.
//
//   - The first covering grant in stored order wins, even when a later one
//     lies nearer the folder.
//   - A stale grant is made anew and replaces the old one in its place; when
//     that fails the old one is still used.
//   - A grant that no longer resolves is passed over and stays stored.
//   - A value of another kind under the key counts as no grants, and is
//     replaced by the list at the next grant.
//   - A chosen folder that does not cover the one asked for grants nothing.
//
// Main thread only; the panel runs modally.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PommelboxUI/Pro/FolderAccessing.h"

#include "Platform/Foundation/Passkey.h"

namespace platform {
class DefaultsDomain;
class OpenPanel;
class SecurityScopedBookmarks;
}  // namespace platform

namespace pommelbox {

class LiveFolderAccess final : public FolderAccessing {
 public:
  static constexpr const char* bookmarksKey = "newfile.folderBookmarks";

  struct Dependencies {
    std::shared_ptr<platform::DefaultsDomain> defaults;
    // Grants are needed at all: the app runs in the sandbox.
    bool sandboxed = false;
    std::shared_ptr<platform::SecurityScopedBookmarks> bookmarks;
    std::shared_ptr<platform::OpenPanel> openPanel;
    // Brings the app to the front, so that the panel is seen.
    std::function<void()> activateApp;
    // Where the panel starts: the account's home as the machine's account
    // database records it (PlatformServices::accountHome()); none: the
    // folder asked for.
    std::optional<std::string> accountHome;
  };

  // Throws std::invalid_argument when a dependency is missing.
  static std::shared_ptr<LiveFolderAccess> create(Dependencies dependencies);
  LiveFolderAccess(platform::Passkey<LiveFolderAccess>, Dependencies dependencies);

  [[nodiscard]] bool perform(const std::string& folder, const std::function<void()>& body) override;

 private:
  using Grants = std::vector<std::vector<std::uint8_t>>;
  Grants grants() const;
  void store(const Grants& grants) const;
  std::optional<std::string> grantedRoot(const std::string& folder) const;
  std::optional<std::string> askUser(const std::string& folder) const;

  Dependencies deps_;
};

}  // namespace pommelbox
