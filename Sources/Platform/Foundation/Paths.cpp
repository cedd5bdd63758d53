/*
 * Finds the user's home from HOME, then from the password database, then falls back to "/", and
 * lays the fixed folders out beneath it; the forms without an argument read the home afresh on
 * every call. temporary vets TMPDIR with stat and access before handing it back. configHome takes
 * its variable only when it is absolute, and wordList takes its variable only when it is
 * non-empty.
 */
#include "Platform/Foundation/Paths.h"

#include "Platform/Foundation/Files.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform::paths {

namespace {

// A lone "/" is kept: "/home/u//" becomes "/home/u", while "/" stays "/".
std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Unset and set-but-empty both give "", so callers treat the two alike.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

}  // namespace

std::string home() {
  // Read afresh on every call: tests point HOME at a temporary folder.
  if (std::string value = environment("HOME"); !value.empty()) return withoutTrailingSlashes(std::move(value));
  // An empty recorded home is passed over too, which leaves "/".
  if (std::optional<std::string> recorded = userDatabaseHome(); recorded && !recorded->empty()) {
    return withoutTrailingSlashes(std::move(*recorded));
  }
  return "/";
}

std::optional<std::string> userDatabaseHome() {
  // Entries with long fields need more room than the usual size suggests.
  for (std::size_t size = 16384; size <= 1024 * 1024; size *= 4) {
    std::vector<char> buffer(size);
    passwd entry{};
    passwd* result = nullptr;
    const int error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result);
    if (error == ERANGE) continue;
    // Any error other than ERANGE, or no entry for the uid (error 0 with a null result), gives
    // none.
    if (error != 0 || result == nullptr) return std::nullopt;
    // A null pw_dir becomes "", which home() then skips.
    return std::string(result->pw_dir != nullptr ? result->pw_dir : "");
  }
  return std::nullopt;
}

std::string applicationSupport() { return applicationSupport(home()); }
std::string preferences() { return preferences(home()); }
std::string inputMethods() { return inputMethods(home()); }
std::string downloads() { return downloads(home()); }
std::string trash() { return trash(home()); }

std::string applicationSupport(const std::string& home) { return files::join(home, "Library/Application Support"); }
std::string preferences(const std::string& home) { return files::join(home, "Library/Preferences"); }
std::string inputMethods(const std::string& home) { return files::join(home, "Library/Input Methods"); }
std::string downloads(const std::string& home) { return files::join(home, "Downloads"); }
std::string trash(const std::string& home) { return files::join(home, ".local/share/Trash"); }

Result<std::string> temporary() {
  const std::string given = environment("TMPDIR");
  // An unset or empty TMPDIR is not a failure.
  if (given.empty()) return std::string(systemTemporary);
  const auto refused = [&given](const std::string& why, int code) {
    return failure("TMPDIR \"" + given + "\" is not a folder this user can write to (" + why + ")", code);
  };
  // The check runs on the text as given, so "tmp/" is refused with EINVAL.
  if (given.front() != '/') return refused("not an absolute path", EINVAL);
  std::string value = withoutTrailingSlashes(given);
  struct stat status {};
  // stat follows links, so a link to a folder passes as that folder.
  if (::stat(value.c_str(), &status) != 0) {
    const int code = errno;
    return refused(std::strerror(code), code);
  }
  if (!S_ISDIR(status.st_mode)) return refused(std::strerror(ENOTDIR), ENOTDIR);
  // access(2) asks with the real user's rights, as a program that creates
  // its files there has them: root may write wherever the file system lets
  // it, whatever the folder's mode says.
  if (::access(value.c_str(), W_OK | X_OK) != 0) {
    const int code = errno;
    return refused(std::strerror(code), code);
  }
  // The value comes back without its trailing slashes: "/var/tmp//" gives "/var/tmp".
  return value;
}

std::optional<std::string> configHome() {
  std::string value = environment("XDG_CONFIG_HOME");
  // Unset, empty or relative all give none.
  if (value.empty() || value.front() != '/') return std::nullopt;
  return value;
}

std::string wordList() {
  // A variable that is set but empty falls back to the default.
  if (std::string value = environment("POMMELBOX_WORD_LIST"); !value.empty()) return value;
  return "/usr/share/dict/words";
}

}  // namespace platform::paths
