#include "Platform/Foundation/Paths.h"

#include "Platform/Foundation/Files.h"

#include <pwd.h>
#include <unistd.h>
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
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* result = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr &&
      result->pw_dir != nullptr && result->pw_dir[0] != '\0') {
    return withoutTrailingSlashes(result->pw_dir);
  }
  return "/";
}

std::string applicationSupport() { return files::join(home(), "Library/Application Support"); }
std::string preferences() { return files::join(home(), "Library/Preferences"); }
std::string inputMethods() { return files::join(home(), "Library/Input Methods"); }
std::string downloads() { return files::join(home(), "Downloads"); }

std::string temporary() {
  if (std::string value = environment("TMPDIR"); !value.empty()) return withoutTrailingSlashes(std::move(value));
  return "/tmp";
}

std::string trash() { return files::join(home(), ".local/share/Trash"); }

std::string wordList() {
  if (std::string value = environment("POMMELBOX_WORD_LIST"); !value.empty()) return value;
  return "/usr/share/dict/words";
}

}  // namespace platform::paths
