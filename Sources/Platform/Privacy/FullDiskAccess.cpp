/*
 * Decides whether a path may be opened for reading, under a grant that the Control face switches
 * on and off. The system database path is answered from flags alone. Files under the Library's
 * Safari, Mail and Messages folders are refused with EPERM while access is not granted. Any other
 * path is tried with a real open. Every attempt is recorded under the shared lock for
 * Control::attempts.
 */
#include "Platform/Privacy/FullDiskAccess.h"
#include "Platform/Privacy/FullDiskAccessControl.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "Platform/Foundation/Files.h"

namespace platform {

namespace {

bool liesWithin(std::string_view path, std::string_view folder) {
  // The match must end at a folder boundary: "/L/Mail" matches "/L/Mail" and "/L/Mail/x", but not
  // "/L/Mailbox".
  return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

bool isProtectedUserFile(std::string_view path, const std::string& library) {
  for (const char* folder : {"/Safari", "/Mail", "/Messages"}) {
    if (liesWithin(path, library + folder)) return true;
  }
  return false;
}

}  // namespace

FullDiskAccess::FullDiskAccess(std::string homeFolder)
    : library_(files::join(homeFolder, "Library")), control_(std::make_unique<Control>(state_)) {}
FullDiskAccess::~FullDiskAccess() = default;

Result<> FullDiskAccess::openForReading(const std::string& path) const {
  const auto refused = [&path](int code) -> Result<> {
    return failure("cannot open " + path + ": " + std::strerror(code), code);
  };
  bool granted = false;
  bool databasePresent = false;
  {
    std::lock_guard guard(state_.lock);
    // Recorded before any check, so refused attempts are listed too.
    state_.attempts.push_back(path);
    granted = state_.granted;
    databasePresent = state_.databasePresent;
  }
  if (path == systemDatabasePath) {
    // A missing database answers ENOENT even without the grant; the path itself is never opened.
    if (!databasePresent) return refused(ENOENT);
    if (!granted) return refused(EPERM);
    return {};
  }
  if (!granted && isProtectedUserFile(path, library_)) return refused(EPERM);
  // Opened only to learn whether the open succeeds and closed at once. O_CLOEXEC keeps the
  // descriptor from leaking into child processes.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return refused(errno);
  ::close(fd);
  return {};
}

void FullDiskAccess::Control::grant() {
  std::lock_guard guard(state_.lock);
  state_.granted = true;
}

void FullDiskAccess::Control::revoke() {
  std::lock_guard guard(state_.lock);
  state_.granted = false;
}

void FullDiskAccess::Control::setSystemDatabasePresent(bool present) {
  std::lock_guard guard(state_.lock);
  state_.databasePresent = present;
}

std::vector<std::string> FullDiskAccess::Control::attempts() const {
  std::lock_guard guard(state_.lock);
  // Returns a copy, so the caller reads it without holding the lock.
  return state_.attempts;
}

}  // namespace platform
