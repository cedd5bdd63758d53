/*
 * Makes and reads the terminal request URL; request takes the first "path" item, checks it, asks
 * the given file system whether it exists, and resolves a file to its folder.
 */
#include "PommelboxCore/Pro/FinderTerminal.h"

#include "Platform/Foundation/Files.h"
#include "PommelboxCore/Pro/FinderRequestURL.h"

namespace pommelbox::FinderTerminal {

std::string url(std::string_view path) {
  // A host and a query item always form a URL.
  return FinderRequestURL::build(host, {{"path", std::string(path)}}).value_or(std::string());
}

std::optional<std::string> request(std::string_view url, const FinderFileSystem& fileSystem) {
  const auto items = FinderRequestURL::queryItems(url, host);
  if (!items) return std::nullopt;
  const std::optional<std::string> path = FinderRequestURL::firstValue(*items, "path");
  // Existence goes through the passed file system, so a test can decide it; a path that no longer
  // exists gives none.
  if (!path || !FinderRequestURL::isPlainAbsolutePath(*path) || !fileSystem.exists(*path)) return std::nullopt;
  // A folder is returned as given; anything else that exists yields its parent folder.
  if (fileSystem.isDirectory(*path)) return path;
  return platform::files::parentPath(*path);
}

}  // namespace pommelbox::FinderTerminal
