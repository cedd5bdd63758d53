/*
 * Detects Full Disk Access by trying to open, in order, the system privacy database and the user's
 * Safari bookmarks. It also opens the matching System Settings page through a workspace.
 */
#include "PommelboxUI/Search/LiveFullDiskAccess.h"

#include <cerrno>

#include "Platform/AppKit/Workspace.h"
#include "Platform/Privacy/FullDiskAccess.h"

namespace pommelbox {

namespace {

constexpr const char* fullDiskAccessURL = "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles";

}  // namespace

LiveFullDiskAccess::LiveFullDiskAccess(std::shared_ptr<platform::FullDiskAccess> system, std::string home)
    : system_(std::move(system)), home_(std::move(home)) {}

std::vector<std::string> LiveFullDiskAccess::probePaths(const std::string& home) {
  return {platform::FullDiskAccess::systemDatabasePath, home + "/Library/Safari/Bookmarks.plist"};
}

bool LiveFullDiskAccess::isGranted() {
  for (const std::string& path : probePaths(home_)) {
    const platform::Result<> opened = system_->openForReading(path);
    // Opening succeeds for one probe and that is enough; the probe is not read.
    if (opened) return true;
    // Any refusal other than a missing file is the system saying no.
    if (opened.error().code != ENOENT) return false;
  }
  // Reached only when every probe was missing; for example, when both paths give ENOENT, nothing
  // shows the permission.
  return false;
}

void openFullDiskAccessSettings(platform::Workspace& workspace) { workspace.open(fullDiskAccessURL); }

}  // namespace pommelbox
