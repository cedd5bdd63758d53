#pragma once
// The per-file "do not back this up" mark. Linux has no system-wide backup
// service, so the mark is the freedesktop extended attribute
// "user.xdg.robots.backup" = "false", which backup tools that follow the
// shared-metadata conventions honour.

#include <optional>
#include <string>

namespace platform::backup {

// Sets or clears the mark on an existing file. False when the file system
// does not keep user attributes (tmpfs without xattr support, for example).
bool setExcludedFromBackup(const std::string& path, bool excluded);

// Whether the mark is set; nothing when the attribute cannot be read.
std::optional<bool> isExcludedFromBackup(const std::string& path);

}  // namespace platform::backup
