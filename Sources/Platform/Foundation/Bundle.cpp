/*
 * Finds the running program through /proc/self/exe and, from that path, its application bundle and
 * resource folder, which an environment variable can override. Info.plist is read as JSON, and its
 * top level must be a dictionary.
 */
#include "Platform/Foundation/Bundle.h"

#include <unistd.h>

#include <cstdlib>

#include "Platform/Foundation/Files.h"

namespace platform::bundle {

std::optional<std::string> executablePath() {
  std::string executable(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", executable.data(), executable.size());
  // readlink adds no terminator, and a result that fills the whole buffer may be cut short, so it
  // gives none.
  if (length <= 0 || static_cast<std::size_t>(length) >= executable.size()) return std::nullopt;
  executable.resize(static_cast<std::size_t>(length));
  return executable;
}

std::optional<std::string> resourcePath() {
  // A non-empty value wins without being checked to exist.
  if (const char* overridden = std::getenv("POMMELBOX_RESOURCES"); overridden != nullptr && *overridden != '\0')
    return std::string(overridden);
  const auto executable = executablePath();
  if (!executable) return std::nullopt;
  // ".../X.app/Contents/MacOS/prog" gives ".../X.app/Contents/Resources".
  const std::string resources = files::join(files::parentPath(files::parentPath(*executable)), "Resources");
  if (!files::isDirectory(resources)) return std::nullopt;
  return resources;
}

std::optional<std::string> mainBundlePath() {
  const auto executable = executablePath();
  if (!executable) return std::nullopt;
  const std::string macOS = files::parentPath(*executable);
  const std::string contents = files::parentPath(macOS);
  // Only an executable in "Contents/MacOS" under a ".app" folder counts as a bundle.
  if (files::lastComponent(macOS) != "MacOS" || files::lastComponent(contents) != "Contents") return std::nullopt;
  const std::string bundle = files::parentPath(contents);
  if (files::extension(bundle) != "app") return std::nullopt;
  return bundle;
}

std::string infoPlistPath(const std::string& bundlePath) { return files::join(bundlePath, "Contents/Info.plist"); }

std::optional<PlistValue::Dictionary> infoDictionary(const std::string& bundlePath) {
  const auto bytes = files::readFile(infoPlistPath(bundlePath));
  if (!bytes) return std::nullopt;
  auto value = PlistValue::fromJSON(*bytes);
  if (!value || value->dictionary() == nullptr) return std::nullopt;
  return std::move(*value->dictionary());
}

std::optional<PlistValue::Dictionary> mainInfoDictionary() {
  const auto bundle = mainBundlePath();
  if (!bundle) return std::nullopt;
  return infoDictionary(*bundle);
}

std::optional<std::string> text(const std::optional<PlistValue::Dictionary>& info, const std::string& key) {
  if (!info) return std::nullopt;
  const auto it = info->find(key);
  // A missing dictionary, a missing key or a value that is not text all give none.
  if (it == info->end() || it->second.text() == nullptr) return std::nullopt;
  return *it->second.text();
}

}  // namespace platform::bundle
