/*
 * Builds and reads the copy-path request URL: url writes one "path" item per path through
 * FinderRequestURL, and request reads the items back, checks each, and joins the paths with line
 * feeds.
 */
#include "PommelboxCore/Pro/FinderCopyPath.h"

#include "PommelboxCore/Pro/FinderRequestURL.h"

namespace pommelbox::FinderCopyPath {

std::optional<std::string> url(const std::vector<std::string>& paths) {
  std::vector<platform::QueryItem> items;
  items.reserve(paths.size());
  for (const std::string& path : paths) items.push_back({"path", path});
  return FinderRequestURL::build(host, items);
}

std::optional<std::string> request(std::string_view url) {
  const auto items = FinderRequestURL::queryItems(url, host);
  // A missing query, an empty one, or more than maxPaths items is refused before any item is
  // looked at.
  if (!items || items->empty() || items->size() > maxPaths) return std::nullopt;
  std::string joined;
  for (const platform::QueryItem& item : *items) {
    if (item.name != "path" || !item.value || !FinderRequestURL::isPlainAbsolutePath(*item.value)) {
      return std::nullopt;
    }
    // The separator goes before every path but the first, so none trails.
    if (!joined.empty()) joined += '\n';
    joined += *item.value;
  }
  return joined;
}

}  // namespace pommelbox::FinderCopyPath
