#pragma once
// The application's own resources (the stand-in for the main bundle's
// resource folder).

#include <optional>
#include <string>

namespace platform::bundle {

// $POMMELBOX_RESOURCES when set and not empty (running from a build tree);
// else "Resources" beside the executable's folder, as in an installed app
// ("<app>/MacOS/Pommelbox" with "<app>/Resources"), when that folder
// exists; else none.
std::optional<std::string> resourcePath();

// The running program's executable, as the system resolved it; none when it
// cannot be read.
std::optional<std::string> executablePath();

}  // namespace platform::bundle
