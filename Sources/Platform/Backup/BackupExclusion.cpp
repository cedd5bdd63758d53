/*
 * Marks a file for exclusion from backups with a user extended attribute: setting writes the text
 * "false", clearing removes the attribute, and reading treats its absence as not excluded.
 */
#include "Platform/Backup/BackupExclusion.h"

#include <sys/xattr.h>
#include <cerrno>

namespace platform::backup {
namespace {
constexpr const char* kAttribute = "user.xdg.robots.backup";
}

bool setExcludedFromBackup(const std::string& path, bool excluded) {
  if (excluded) {
    static constexpr char kFalse[] = "false";
    return ::setxattr(path.c_str(), kAttribute, kFalse, sizeof(kFalse) - 1, 0) == 0;
  }
  // An attribute that is already absent (ENODATA) still counts as cleared.
  return ::removexattr(path.c_str(), kAttribute) == 0 || errno == ENODATA;
}

std::optional<bool> isExcludedFromBackup(const std::string& path) {
  char value[16];
  const ssize_t n = ::getxattr(path.c_str(), kAttribute, value, sizeof(value));
  if (n < 0) {
    if (errno == ENODATA) return false;
    return std::nullopt;
  }
  return std::string(value, static_cast<std::size_t>(n)) == "false";
}

}  // namespace platform::backup
