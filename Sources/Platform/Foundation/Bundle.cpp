#include "Platform/Foundation/Bundle.h"

#include <unistd.h>

#include <cstdlib>

#include "Platform/Foundation/Files.h"

namespace platform::bundle {

std::optional<std::string> executablePath() {
  std::string executable(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", executable.data(), executable.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= executable.size()) return std::nullopt;
  executable.resize(static_cast<std::size_t>(length));
  return executable;
}

std::optional<std::string> resourcePath() {
  if (const char* overridden = std::getenv("POMMELBOX_RESOURCES"); overridden != nullptr && *overridden != '\0')
    return std::string(overridden);
  const auto executable = executablePath();
  if (!executable) return std::nullopt;
  const std::string resources = files::join(files::parentPath(files::parentPath(*executable)), "Resources");
  if (!files::isDirectory(resources)) return std::nullopt;
  return resources;
}

}  // namespace platform::bundle
