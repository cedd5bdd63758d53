/*
 * Decides folder coverage by splitting both paths into normalised components and checking that the
 * root's components are a prefix of the target's. The normalisation is purely textual: no symbolic
 * link is resolved and no file system is asked.
 */
#include "PommelboxCore/Pro/FolderGrant.h"

#include <vector>

namespace pommelbox::FolderGrant {

namespace {

// The standardised components; an absolute path starts with "/", as a
// root of its own.
std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> out;
  const bool absolute = path.starts_with('/');
  // The "/" marker keeps an absolute root from matching a relative target and lets "/" alone cover
  // every absolute path.
  if (absolute) out.push_back("/");
  std::size_t start = 0;
  // The loop ends when no slash is left; an empty piece after a trailing slash is skipped.
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::string_view piece = path.substr(start, slash == std::string_view::npos ? slash : slash - start);
    if (piece == "..") {
      // A ".." above an absolute root is dropped, "/../a" giving ["/", "a"]; in a relative path
      // leading ".." pieces stay, "../../a" keeping both.
      if (out.size() > (absolute ? 1u : 0u) && out.back() != "..") {
        out.pop_back();
      } else if (!absolute) {
        out.push_back(piece);
      }
    } else if (!piece.empty() && piece != ".") {
      out.push_back(piece);
    }
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return out;
}

}  // namespace

bool covers(std::string_view root, std::string_view dir) {
  const std::vector<std::string_view> rootParts = components(root);
  const std::vector<std::string_view> dirParts = components(dir);
  // An empty root has no components, and "." or "a/.." normalise to none as well; a root longer
  // than the target cannot contain it.
  if (rootParts.empty() || rootParts.size() > dirParts.size()) return false;
  for (std::size_t i = 0; i < rootParts.size(); ++i) {
    if (rootParts[i] != dirParts[i]) return false;
  }
  return true;
}

}  // namespace pommelbox::FolderGrant
