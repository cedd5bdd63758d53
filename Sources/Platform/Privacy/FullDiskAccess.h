#pragma once
// Full Disk Access of this process: the system's privacy protection of the
// files only that permission opens. Linux has no such gate, so the simulated
// system starts granting it; the control face revokes and grants.
//
// Protected are the system's privacy database (which the simulated system
// itself holds, so it "exists" unless the control face removes it) and the
// user's Safari, Mail and Messages folders, which are real files under the
// home folder the platform services give.
// Opening a protected file without the permission is refused with EPERM, as
// the system does; everything else opens as the file system says.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Foundation/Result.h"

namespace platform {

class FullDiskAccess {
 public:
  class Control;  // the face tests play the world with: FullDiskAccessControl.h

  static constexpr const char* systemDatabasePath = "/Library/Application Support/com.apple.TCC/TCC.db";

  // The user's protected folders are those of `homeFolder`.
  explicit FullDiskAccess(std::string homeFolder);
  ~FullDiskAccess();
  FullDiskAccess(const FullDiskAccess&) = delete;
  FullDiskAccess& operator=(const FullDiskAccess&) = delete;

  // Opens `path` read-only and closes it again at once; a failure carries
  // the errno the system gave (EPERM for a protected file). Any thread.
  Result<> openForReading(const std::string& path) const;

 private:
  struct State {
    mutable std::mutex lock;
    bool granted = true;
    bool databasePresent = true;
    std::vector<std::string> attempts;
  };
  std::string library_;
  mutable State state_;
  std::unique_ptr<Control> control_;
};

}  // namespace platform
