#pragma once
// File-system operations the product needs. Paths are UTF-8 POSIX paths.
// Operations that can fail give a Result whose error names the path and
// carries the system's error number; none of them throws.

#include <sys/types.h>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Foundation/Result.h"

namespace platform::files {

bool exists(const std::string& path);       // follows symlinks
bool isDirectory(const std::string& path);  // follows symlinks
bool isRegularFile(const std::string& path);
// Certainly nothing at the path: a component does not exist or is no folder.
// False also for a path that cannot be looked at (a folder without search
// permission, a symbolic-link loop, an I/O error), where `exists` says false.
bool isMissing(const std::string& path);

// mkdir -p: the folders it creates get 0755 less the umask, as any program's.
// Folders that exist already are left as they are.
Result<> createDirectories(const std::string& path);
// mkdir -p for folders that hold the user's own data and settings (every
// folder of the product's under ~/Library, the trash, the autostart folder):
// every folder it creates is exactly 0700, whatever the umask and whichever
// of the product's files comes first. Folders that exist already are left as
// they are.
Result<> createPrivateDirectories(const std::string& path);
// A new folder of the program's own in `parent`, as mkdtemp(3) makes it:
// named `prefix` and six characters chosen at random, made exclusively
// (never over anything already there, nor through a link) with mode 0700
// exactly, whatever the umask. `parent` must exist: neither it nor any
// folder above it is made. Returns the new folder's path. For scratch
// folders in a temporary folder that other users share.
Result<std::string> createUniqueDirectory(const std::string& parent, std::string_view prefix);

// A failure because nothing is at the path: a component does not exist or
// is no folder.
bool isMissing(const Error& error);

// Whole-file read of a regular file; fails when the path names nothing,
// anything but a regular file (a folder, FIFO, socket or device is refused
// at once, never opened for a blocking read), or the read fails. Symbolic
// links are followed.
Result<std::string> readFile(const std::string& path);
// The same for a file that may hold at most `maximumSize` bytes: a larger
// one fails with EFBIG. It is refused unread when its size says so, and one
// that grows while it is read is cut off once past the limit, so no more
// than `maximumSize` + 1 bytes are ever taken into memory.
Result<std::string> readFile(const std::string& path, std::uint64_t maximumSize);

// Replaces the content of `path` so that a crash at any point leaves either
// the old or the new content there:
// - the bytes go to a temporary file with a unique name beside the target
//   ("<name>.tmp-XXXXXX"), created exclusively (never through a link or over
//   anything already there), with exactly `mode` whatever the umask;
// - the file is flushed to disk, renamed over the target, and the folder is
//   flushed after the rename;
// - a target that is a symbolic link stays one: the file it leads to is
//   replaced, in its own folder;
// - a target that exists but is not a regular file is refused;
// - temporary files that earlier writes of this target left behind (a killed
//   writer) are removed; one that a live writer still holds is not.
// On failure the target is unchanged and no temporary file stays.
// `Flush::none` skips both flushes: a crashed writer still leaves the old or
// the new content, a lost power may leave neither. For scratch files that
// nothing needs after a restart, written where a flush would cost more than
// the work around it.
enum class Flush : std::uint8_t { toDisk, none };
Result<> writeAtomically(const std::string& path, std::string_view data, mode_t mode = 0600,
                         Flush flush = Flush::toDisk);

// Where a damaged file is set aside without ever replacing an earlier copy:
// moves (or copies) `path` to `name`, or when that is taken to the first
// free one of "<name>-2", "<name>-3"… Returns the name used.
Result<std::string> moveToFreeName(const std::string& path, const std::string& name);
Result<std::string> copyToFreeName(const std::string& path, const std::string& name);

// Copy a regular file with its permissions; fails when `to` exists.
Result<> copyFile(const std::string& from, const std::string& to);
// rename(2); fails when `to` exists (checked atomically where the file
// system allows). Across file systems: copy, then remove the original.
Result<> moveItem(const std::string& from, const std::string& to);
// rename(2) over an existing `to`.
Result<> replaceItem(const std::string& from, const std::string& to);
// Removes a file, a link (never its target) or a folder tree; fails when
// nothing is there.
Result<> removeItem(const std::string& path);
// Moves the item into the trash folder `trash` (the user's is
// ~/.local/share/Trash, as PlatformServices::trashFolder() gives it): into
// its files folder, with a matching info/<name>.trashinfo holding its
// percent-encoded absolute path and local deletion time, as "name 2.ext",
// "name 3.ext"… on collision. Returns the path in the trash.
Result<std::string> moveToTrash(const std::string& path, const std::string& trash);

// Copies the folder tree at `from` to `to`, which must not exist yet:
// folders and regular files keep their permission bits, and symbolic links
// are copied as links, never followed (so a link cannot pull anything from
// outside the tree into the copy). `from` itself must be a real folder. A
// socket, FIFO or device in the tree fails the copy. On failure nothing of
// the copy stays.
Result<> copyTree(const std::string& from, const std::string& to);
// Puts the folder `from` in the place of the folder `to` with one rename
// (both on one file system), then removes what `to` held before; where `to`
// does not exist this is a plain move. On failure `to` is unchanged.
Result<> replaceDirectory(const std::string& from, const std::string& to);

std::optional<mode_t> permissions(const std::string& path);       // st_mode & 07777
std::optional<double> modificationTime(const std::string& path);  // seconds since 1970
std::optional<std::uint64_t> fileSize(const std::string& path);

// Path helpers (pure string operations).
std::string join(std::string_view base, std::string_view component);
std::string lastComponent(std::string_view path);
std::string parentPath(std::string_view path);
std::string extension(std::string_view path);  // without the dot; "" when none
std::string removingExtension(std::string_view path);

}  // namespace platform::files
