#pragma once
// Opening a terminal in a folder, asked for by the Finder extension:
//
//   pommelbox://terminal?path=/Users/me/Projects

#include <optional>
#include <string>
#include <string_view>

#include "PommelboxCore/Pro/FinderFileSystem.h"

namespace pommelbox::FinderTerminal {

inline constexpr const char* host = "terminal";

std::string url(std::string_view path);

// The folder to open: the first "path" item when it names a folder, the
// folder holding it when it names a file. None when the path is missing,
// relative, holds a control or format character, or no longer exists.
std::optional<std::string> request(std::string_view url, const FinderFileSystem& fileSystem);

}  // namespace pommelbox::FinderTerminal
