#pragma once
// Copying the paths of the items selected in Finder, asked for by the
// Finder extension with one "path" item per selected item, in selection
// order:
//
//   pommelbox://copypath?path=/Users/me/a.txt&path=/Users/me/b%20c.txt

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pommelbox::FinderCopyPath {

inline constexpr const char* host = "copypath";
inline constexpr std::size_t maxPaths = 500;

// One "path" item per path, in order, with no limit applied; none when the
// parts form no URL.
std::optional<std::string> url(const std::vector<std::string>& paths);

// The paths joined by a line feed (none after the last). None unless every
// item is a "path" with a value, there are 1 to `maxPaths` of them, and
// each is an absolute path with no control or format character; one bad
// item refuses the whole request.
std::optional<std::string> request(std::string_view url);

}  // namespace pommelbox::FinderCopyPath
