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

// The user's folder for what lives only as long as the session (sockets,
// the session's input sources, records of running programs):
// "$XDG_RUNTIME_DIR/pommelbox" when the variable names an absolute path,
// else "/tmp/pommelbox-<uid>". Whoever uses it makes sure it is private
// (files::ensurePrivateDirectory).
std::string runtime();

// The system's English word list: $POMMELBOX_WORD_LIST when set (test runs
// of whole programs bring their own), else "/usr/share/dict/words".
std::string wordList();

}  // namespace platform::paths
