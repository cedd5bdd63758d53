#pragma once
// The product's folders under the user's home. HOME decides, so tests run in
// a temporary home by setting it.

#include <string>

namespace platform::paths {

std::string home();                    // $HOME, else the passwd entry
std::string applicationSupport();      // ~/Library/Application Support
std::string preferences();             // ~/Library/Preferences
std::string inputMethods();            // ~/Library/Input Methods
std::string downloads();               // ~/Downloads
std::string temporary();               // $TMPDIR or /tmp
std::string trash();                   // ~/.local/share/Trash

}  // namespace platform::paths
