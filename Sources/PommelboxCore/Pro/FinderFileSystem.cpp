/*
 * Implements the Finder file-system interface with direct POSIX calls and the platform file
 * helpers; both creations are exclusive and turn a failing errno into a failure that carries the
 * code.
 */
#include "PommelboxCore/Pro/FinderFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Platform/Foundation/Files.h"

namespace pommelbox {

bool LiveFinderFileSystem::exists(const std::string& path) const { return platform::files::exists(path); }

bool LiveFinderFileSystem::isDirectory(const std::string& path) const { return platform::files::isDirectory(path); }

bool LiveFinderFileSystem::hasEntry(const std::string& path) const {
  struct stat st {};
  // lstat does not follow a final symbolic link, so a dangling link still counts as an entry, just
  // as mkdir and O_EXCL report it taken.
  return ::lstat(path.c_str(), &st) == 0;
}

namespace {

platform::Result<> cannotCreate(const std::string& path, int code) {
  return platform::failure("cannot create " + path + ": " + std::strerror(code), code);
}

}  // namespace

platform::Result<> LiveFinderFileSystem::makeDirectory(const std::string& path, mode_t mode) const {
  // mkdir never replaces an existing name, so an existing folder or file fails with EEXIST.
  if (::mkdir(path.c_str(), mode) != 0) return cannotCreate(path, errno);
  return {};
}

platform::Result<> LiveFinderFileSystem::makeEmptyFile(const std::string& path, mode_t mode) const {
  // O_CREAT with O_EXCL fails when the name exists, a link included, so an existing file is never
  // reused; O_CLOEXEC keeps the descriptor out of child processes.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return cannotCreate(path, errno);
  ::close(fd);
  return {};
}

}  // namespace pommelbox
