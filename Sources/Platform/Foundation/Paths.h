#pragma once
// The product's folders under the user's home. HOME decides, so tests run in
// a temporary home by setting it.

#include <optional>
#include <string>

namespace platform::paths {

std::string home();                // $HOME, else the passwd entry
std::string applicationSupport();  // ~/Library/Application Support
std::string preferences();         // ~/Library/Preferences
std::string inputMethods();        // ~/Library/Input Methods
std::string downloads();           // ~/Downloads
std::string temporary();           // $TMPDIR or /tmp
std::string trash();               // ~/.local/share/Trash

// The home folder the user database records for this process's user, as it
// stands there (which may be empty or relative), whatever HOME says; none
// when the user has no entry.
std::optional<std::string> userDatabaseHome();

// The system's English word list: $POMMELBOX_WORD_LIST when set (test runs
// of whole programs bring their own), else "/usr/share/dict/words".
std::string wordList();

}  // namespace platform::paths
