#include "Platform/Foundation/PrivateFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

std::optional<PrivateFolderProblem> preparePrivateFolder(const std::string& path) {
  const auto failed = [&](const char* what) {
    return PrivateFolderProblem{false, std::string("cannot ") + what + " " + path + ": " + std::strerror(errno)};
  };
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return failed("inspect");
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return failed("create");
    if (lstat(path.c_str(), &st) != 0) return failed("inspect");
  }
  if (!S_ISDIR(st.st_mode)) return PrivateFolderProblem{true, path + " is not a directory"};
  if (st.st_uid != geteuid()) {
    return PrivateFolderProblem{true, path + " belongs to another user (uid " + std::to_string(st.st_uid) + ")"};
  }
  if ((st.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return PrivateFolderProblem{true, path + " is open to other users (mode " + mode + ", wanted 0700)"};
  }
  return std::nullopt;
}

}  // namespace platform
