#pragma once
// Full Disk Access as the system shows it: by trying to open files that only
// that permission opens. Asks anew on every call, so a permission granted
// while the app runs is seen at once.

#include <memory>
#include <string>
#include <vector>

#include "PommelboxUI/Search/FullDiskAccessChecking.h"

namespace platform {
class FullDiskAccess;
class Workspace;
}  // namespace platform

namespace pommelbox {

class LiveFullDiskAccess final : public FullDiskAccessChecking {
 public:
  // `home` is the user's home folder, where the bookmarks are.
  LiveFullDiskAccess(std::shared_ptr<platform::FullDiskAccess> system, std::string home);

  // The first probe that opens grants; one that is refused denies; a missing
  // one passes to the next. None there at all: not granted.
  bool isGranted() override;

  // The system-wide privacy database, then the Safari bookmarks in `home`.
  static std::vector<std::string> probePaths(const std::string& home);

 private:
  std::shared_ptr<platform::FullDiskAccess> system_;
  std::string home_;
};

// Opens the Full Disk Access page of System Settings.
void openFullDiskAccessSettings(platform::Workspace& workspace);

}  // namespace pommelbox
