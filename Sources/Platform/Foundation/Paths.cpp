#include "Platform/Foundation/Paths.h"

#include "Platform/Foundation/Files.h"

#include <pwd.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <vector>

namespace platform::paths {

namespace {

std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

}  // namespace

std::string home() {
  // Read afresh on every call: tests point HOME at a temporary folder.
  if (std::string value = environment("HOME"); !value.empty()) return withoutTrailingSlashes(std::move(value));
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
    if (error != 0 || result == nullptr) return std::nullopt;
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

std::string temporary() {
  if (std::string value = environment("TMPDIR"); !value.empty()) return withoutTrailingSlashes(std::move(value));
  return "/tmp";
}

std::optional<std::string> configHome() {
  std::string value = environment("XDG_CONFIG_HOME");
  if (value.empty() || value.front() != '/') return std::nullopt;
  return value;
}

std::string wordList() {
  if (std::string value = environment("POMMELBOX_WORD_LIST"); !value.empty()) return value;
  return "/usr/share/dict/words";
}

}  // namespace platform::paths
