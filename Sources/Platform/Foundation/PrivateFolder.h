#pragma once
// A folder only this user can enter, on a path nobody else can change: where
// this user's processes meet (the runtime folder, with the sockets of
// distributed notifications, the app and the input method, the locks of
// running programs and the session's input sources).
//
// Whoever can replace a folder on the way to it can put a folder of their
// own in its place, listen on the sockets the user's programs connect to,
// and read what they send (keys typed, URLs). So a folder is trusted when:
// - it, and every folder `preparePrivateFolder` creates on the way to it, is
//   a real directory (not a symbolic link) owned by this user (the effective
//   uid) with no access for group or others (mode & 077 == 0);
// - every folder above it, up to "/", is a real directory that either this
//   user owns and no one else may write in, or root owns and either no one
//   else may write in or is sticky (as /tmp is, where nobody can rename or
//   remove a folder of another user's);
// - a symbolic link on the way is followed only when root owns it: the
//   system's own links (Debian's /var/run -> /run) are part of the system,
//   which is trusted anyway, and where they lead is checked as if it were
//   written in their place. A link anyone else owns could be changed by them
//   to lead anywhere, and is refused.
// A folder that fails is refused, never repaired: its owner may have meant
// it, and changing the mode of a folder another user controls fixes nothing.
//
// Nothing here keeps a path safe from root, which can do anything anyway.

#include <string>
#include <string_view>

#include <tl/expected.hpp>

namespace platform {

// Why a folder cannot serve as a private one.
struct PrivateFolderProblem {
  // True when the folder, or one on the way to it, cannot be trusted (see
  // above); false when it could not be made or looked at (a full disk, a
  // read-only file system, a path too long).
  bool refused = false;
  // The folder at fault: the one asked for or one on the way to it (where a
  // system link led, the path it led to).
  std::string folder;
  // A sentence that names that folder and says why:
  // "/tmp/pommelbox-1000 belongs to another user (uid 1001)".
  std::string reason;

  bool operator==(const PrivateFolderProblem&) const = default;
};

// Makes sure `path` is a trusted private folder, creating it and any missing
// folder on the way to it (each exactly 0700, whatever the umask). A relative
// path is taken from the working directory.
[[nodiscard]] tl::expected<void, PrivateFolderProblem> preparePrivateFolder(const std::string& path);
// The same test of the folder as it stands, making nothing: for a reader,
// to whom a missing folder (or one missing on the way) holds nothing.
[[nodiscard]] tl::expected<void, PrivateFolderProblem> checkPrivateFolder(const std::string& path);

// The one line a program prints on standard error, before it exits with a
// non-zero status, when its runtime folder `folder` failed
// preparePrivateFolder: which folder, why, and what the user can do.
//   "Pommelbox: will not use the runtime folder /tmp/pommelbox-1000/notifications:
//    /tmp/pommelbox-1000 belongs to another user (uid 1001); remove
//    /tmp/pommelbox-1000 or set XDG_RUNTIME_DIR to a folder only you can enter"
std::string runtimeFolderRefusal(std::string_view program, const std::string& folder,
                                 const PrivateFolderProblem& problem);

}  // namespace platform
