/*
 * Builds the overlay's records: each entry keeps its reported path, plus the folded path and the
 * folded last component, both computed once at construction.
 */
#include "PommelboxCore/Search/DeltaEntry.h"

namespace pommelbox {

std::string lastPathComponent(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  // Trailing slashes are trimmed first, so "/a/b/" gives "b" and "///" reduces to "/".
  if (path == "/") return "/";
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

DeltaEntry::DeltaEntry(std::string p, bool dir, std::int64_t r)
    : path(std::move(p)),
      foldedPath(name_normalizer::foldedText(path)),
      foldedName(name_normalizer::fold(lastPathComponent(path))),
      isDirectory(dir),
      region(r) {}

}  // namespace pommelbox
