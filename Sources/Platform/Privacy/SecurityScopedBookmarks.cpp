/*
 * Turns a folder path into bookmark bytes holding three newline-separated parts (the magic, the
 * folder's generation when the bookmark was made, and the path) and parses them back. resolve
 * compares the stored generation with the current one, which the control face raises; the refusal
 * sets decide which calls fail. startAccessing and stopAccessing keep a count per path and a log
 * of successful starts.
 */
#include "Platform/Privacy/SecurityScopedBookmarks.h"
#include "Platform/Privacy/SecurityScopedBookmarksControl.h"

#include <charconv>
#include <string_view>

namespace platform {

namespace {

// "<magic>\n<generation>\n<path>": the folder's generation when it was made.
constexpr std::string_view kMagic = "pommelbox-bookmark";

}  // namespace

SecurityScopedBookmarks::SecurityScopedBookmarks() : control_(std::make_unique<Control>(*this)) {}
SecurityScopedBookmarks::~SecurityScopedBookmarks() = default;

std::optional<SecurityScopedBookmarks::Data> SecurityScopedBookmarks::create(const std::string& path) {
  if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) return std::nullopt;
  if (refusedCreation_.contains(path)) return std::nullopt;
  // generations_[path] adds 0 for a folder never made stale, so the first bookmark of /d holds the
  // magic, then 0, then /d.
  const std::string text = std::string(kMagic) + "\n" + std::to_string(generations_[path]) + "\n" + path;
  return Data(text.begin(), text.end());
}

std::optional<SecurityScopedBookmarks::Resolved> SecurityScopedBookmarks::resolve(const Data& data) const {
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  const std::size_t first = text.find('\n');
  if (first == std::string_view::npos || text.substr(0, first) != kMagic) return std::nullopt;
  const std::size_t second = text.find('\n', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const std::string_view number = text.substr(first + 1, second - first - 1);
  std::uint64_t generation = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), generation);
  // The generation must be a non-empty run of digits that fills its whole line and fits in 64
  // bits, so "12x" or an empty line gives none.
  if (error != std::errc() || end != number.data() + number.size() || number.empty()) return std::nullopt;
  // The path is everything after the second newline, so a path that itself holds newlines comes
  // back whole.
  std::string path(text.substr(second + 1));
  if (path.empty() || path.front() != '/' || unresolvable_.contains(path)) return std::nullopt;
  const auto current = generations_.find(path);
  // A bookmark made at generation 0, followed by one makeStale (now 1), is stale. A path with no
  // entry is never stale, and find keeps this const call from adding one.
  const bool stale = current != generations_.end() && generation < current->second;
  return Resolved{std::move(path), stale};
}

bool SecurityScopedBookmarks::startAccessing(const std::string& path) {
  if (refusedAccess_.contains(path)) return false;
  ++accessing_[path];
  accessed_.push_back(path);
  return true;
}

void SecurityScopedBookmarks::stopAccessing(const std::string& path) {
  const auto it = accessing_.find(path);
  // A stop with no matching start, or one that would go below zero, is ignored.
  if (it != accessing_.end() && it->second > 0) --it->second;
}

}  // namespace platform
