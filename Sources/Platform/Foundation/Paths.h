#pragma once
// The process's own answers: the user's home and the folders under it as
// the environment names them. Only the platform services' defaults
// (PlatformServices.cpp) and what answers for the process by design ask
// here; every service is handed its folders by the services, so a test's
// or a preview's machine keeps to folders of its own whatever the process's
// environment says. The folders under a home given are laid out here too,
// once, for the services to place in the home they were given.

#include <optional>
#include <string>

#include "Platform/Foundation/Result.h"

namespace platform::paths {

std::string home();                // $HOME, else the passwd entry
std::string applicationSupport();  // ~/Library/Application Support
std::string preferences();         // ~/Library/Preferences
std::string inputMethods();        // ~/Library/Input Methods
std::string downloads();           // ~/Downloads
std::string trash();               // ~/.local/share/Trash
// The same folders in `home`.
std::string applicationSupport(const std::string& home);
std::string preferences(const std::string& home);
std::string inputMethods(const std::string& home);
std::string downloads(const std::string& home);
std::string trash(const std::string& home);
// $XDG_CONFIG_HOME when it names an absolute path; none otherwise (a
// relative one is invalid there and ignored, as the base-directory rules
// ask), and the config home is then .config in the home folder.
std::optional<std::string> configHome();

// The system's temporary folder, where a program keeps its temporary files
// when TMPDIR names none it can use.
inline constexpr const char* systemTemporary = "/tmp";
// The temporary folder the environment names: $TMPDIR (trailing slashes
// dropped) when it is an absolute path naming a folder this user can write
// into and enter; systemTemporary when TMPDIR is unset or empty. A TMPDIR
// that names no such folder is a failure saying so, with the system's
// reason ("TMPDIR \"/x\" is not a folder this user can write to (No such
// file or directory)"), for the caller to report and go to systemTemporary.
// The folder is looked at afresh on every call.
Result<std::string> temporary();

// The home folder the user database records for this process's user, as it
// stands there (which may be empty or relative), whatever HOME says; none
// when the user has no entry.
std::optional<std::string> userDatabaseHome();

// The system's English word list: $POMMELBOX_WORD_LIST when set (test runs
// of whole programs bring their own), else "/usr/share/dict/words".
std::string wordList();

}  // namespace platform::paths
