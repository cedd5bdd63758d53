#pragma once
// The identity of the volume that holds a path, stable across runs: the
// file-system UUID of its block device when the system lists one, otherwise
// a UUID-shaped text derived from the file system's id and device number.

#include <optional>
#include <string>

namespace platform::volumes {

// 36 characters, upper-case hexadecimal in groups 8-4-4-4-12.
std::optional<std::string> uuidForPath(const std::string& path);

}  // namespace platform::volumes
