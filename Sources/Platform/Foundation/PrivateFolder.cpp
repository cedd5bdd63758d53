#include "Platform/Foundation/PrivateFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>

namespace platform {

namespace {

using Check = tl::expected<void, PrivateFolderProblem>;

// As the kernel allows, so that a loop of links ends.
constexpr int kMaximumLinks = 40;

std::string modeText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

tl::unexpected<PrivateFolderProblem> refuse(const std::string& folder, const std::string& why) {
  return tl::unexpected(PrivateFolderProblem{true, folder, folder + " " + why});
}

tl::unexpected<PrivateFolderProblem> fail(const char* what, const std::string& folder, int code) {
  return tl::unexpected(
      PrivateFolderProblem{false, folder, std::string("cannot ") + what + " " + folder + ": " + std::strerror(code)});
}

std::string anotherUser(uid_t uid) { return "belongs to another user (uid " + std::to_string(uid) + ")"; }

std::deque<std::string> componentsOf(const std::string& path) {
  std::deque<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string childOf(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string parentOf(const std::string& folder) {
  const std::size_t slash = folder.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
}

// A folder on the way to the private one: nobody but this user and root may
// change what it holds, except where the sticky bit keeps each user to their
// own entries.
Check checkAbove(const std::string& folder, const struct stat& st) {
  if (!S_ISDIR(st.st_mode)) return refuse(folder, "is not a directory");
  const bool othersWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  if (st.st_uid == 0) {
    if (othersWrite && (st.st_mode & S_ISVTX) == 0) {
      return refuse(folder, "is writable by other users and not sticky (mode " + modeText(st.st_mode) + ")");
    }
    return {};
  }
  if (st.st_uid != geteuid()) return refuse(folder, anotherUser(st.st_uid));
  if (othersWrite) return refuse(folder, "is writable by other users (mode " + modeText(st.st_mode) + ")");
  return {};
}

// The private folder, or one made on the way to it.
Check checkPrivate(const std::string& folder, const struct stat& st) {
  if (S_ISLNK(st.st_mode)) return refuse(folder, "is a symbolic link, not a directory");
  if (!S_ISDIR(st.st_mode)) return refuse(folder, "is not a directory");
  if (st.st_uid != geteuid()) return refuse(folder, anotherUser(st.st_uid));
  if ((st.st_mode & 077) != 0) {
    return refuse(folder, "is open to other users (mode " + modeText(st.st_mode) + ", wanted 0700)");
  }
  return {};
}

Check inspectPrivate(const std::string& folder) {
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) return fail("inspect", folder, errno);
  return checkPrivate(folder, st);
}

// Makes `folder`, whose parent is trusted, exactly 0700. One that appeared
// meanwhile is taken only as a private folder of this user's.
Check make(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0) {
    if (errno != EEXIST) return fail("create", folder, errno);
    return inspectPrivate(folder);
  }
  // The umask may have taken bits from the owner; never through a link.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return fail("open", folder, errno);
  struct stat st {};
  const bool done = ::fchmod(fd, 0700) == 0 && ::fstat(fd, &st) == 0;
  const int code = errno;
  ::close(fd);
  if (!done) return fail("set the mode of", folder, code);
  return checkPrivate(folder, st);
}

// The walk to `path`, making what is missing on the way when `create`,
// else answering that it is missing.
tl::expected<void, PrivateFolderProblem> walkTo(const std::string& path, bool create) {
  if (path.empty()) return tl::unexpected(PrivateFolderProblem{false, path, "no folder named"});
  std::string absolute = path;
  if (path.front() != '/') {
    char here[PATH_MAX];
    if (::getcwd(here, sizeof here) == nullptr) return fail("find the working directory for", path, errno);
    absolute = childOf(here, path);
  }
  std::deque<std::string> rest = componentsOf(absolute);
  std::string at = "/";
  struct stat st {};
  if (::lstat("/", &st) != 0) return fail("inspect", at, errno);
  if (rest.empty()) return checkPrivate(at, st);
  if (Check above = checkAbove(at, st); !above) return above;

  int links = 0;
  bool checked = false;  // `at` passed as the private folder itself
  while (!rest.empty()) {
    const std::string name = std::move(rest.front());
    rest.pop_front();
    const bool last = rest.empty();
    checked = false;
    if (name == ".") continue;
    // Every folder in `at` is a real one by now: its parent is the one above.
    if (name == "..") {
      at = parentOf(at);
      continue;
    }
    const std::string next = childOf(at, name);
    if (::lstat(next.c_str(), &st) != 0) {
      if (errno != ENOENT || !create) return fail("inspect", next, errno);
      if (Check made = make(next); !made) return made;
      at = next;
      checked = last;
      continue;
    }
    if (S_ISLNK(st.st_mode) && !last) {
      if (st.st_uid != 0) {
        return refuse(next, "is a symbolic link not owned by root (uid " + std::to_string(st.st_uid) + ")");
      }
      if (++links > kMaximumLinks) return refuse(next, "leads through too many symbolic links");
      char target[PATH_MAX];
      const ssize_t length = ::readlink(next.c_str(), target, sizeof target - 1);
      if (length <= 0) return fail("read the link", next, length < 0 ? errno : ENOENT);
      const std::string led(target, static_cast<std::size_t>(length));
      std::deque<std::string> parts = componentsOf(led);
      rest.insert(rest.begin(), parts.begin(), parts.end());
      if (led.front() == '/') at = "/";
      continue;
    }
    if (Check trusted = last ? checkPrivate(next, st) : checkAbove(next, st); !trusted) return trusted;
    at = next;
    checked = last;
  }
  // A path that ended in "." or "..": the folder it names.
  if (!checked) return inspectPrivate(at);
  return {};
}

}  // namespace

tl::expected<void, PrivateFolderProblem> preparePrivateFolder(const std::string& path) { return walkTo(path, true); }

tl::expected<void, PrivateFolderProblem> checkPrivateFolder(const std::string& path) { return walkTo(path, false); }

std::string runtimeFolderRefusal(std::string_view program, const std::string& folder,
                                 const PrivateFolderProblem& problem) {
  std::string line(program);
  if (problem.refused) {
    line += ": will not use the runtime folder " + folder + ": " + problem.reason + "; remove " + problem.folder +
            " or set XDG_RUNTIME_DIR to a folder only you can enter";
  } else {
    line += ": cannot use the runtime folder " + folder + ": " + problem.reason +
            "; set XDG_RUNTIME_DIR to a folder only you can enter";
  }
  return line;
}

}  // namespace platform
