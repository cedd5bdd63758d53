#pragma once
// File-system operations the product needs. Paths are UTF-8 POSIX paths.
// Operations that can fail return false / std::nullopt and, where asked,
// an error text; none of them throws.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform::files {

bool exists(const std::string& path);              // follows symlinks
bool isDirectory(const std::string& path);         // follows symlinks
bool isRegularFile(const std::string& path);
// Certainly nothing at the path: a component does not exist or is no folder.
// False also for a path that cannot be looked at (a folder without search
// permission, a symbolic-link loop, an I/O error), where `exists` says false.
bool isMissing(const std::string& path);

// mkdir -p with the given mode for created folders.
bool createDirectories(const std::string& path, mode_t mode = 0755, std::string* error = nullptr);

// Whole-file read; nullopt when the file cannot be opened or read.
std::optional<std::string> readFile(const std::string& path, std::string* error = nullptr);

// Writes `data` to "<path>.tmp" (or a unique temporary name beside it when
// `tempSuffix` is empty) with exactly `mode` (whatever the umask), fsyncs it,
// renames it over `path` and syncs the folder. A crash at any point leaves
// either the old or the new content at `path`. A leftover "<path>.tmp" is
// replaced; when the final rename fails a fixed-suffix temporary file stays
// (a unique one is removed). Use the unique form where several processes
// may write the same file.
bool writeAtomically(const std::string& path, std::string_view data, mode_t mode = 0600,
                     std::string* error = nullptr, const std::string& tempSuffix = ".tmp");

// Copy a regular file with its permissions; fails when `to` exists.
bool copyFile(const std::string& from, const std::string& to, std::string* error = nullptr);
// rename(2); fails when `to` exists (checked atomically where the file
// system allows). Across file systems: copy, then remove the original.
bool moveItem(const std::string& from, const std::string& to, std::string* error = nullptr);
// rename(2) over an existing `to`.
bool replaceItem(const std::string& from, const std::string& to, std::string* error = nullptr);
// Removes a file, a link (never its target) or a folder tree; fails when
// nothing is there.
bool removeItem(const std::string& path, std::string* error = nullptr);
// Moves the item into the user's trash (~/.local/share/Trash/files with a
// matching info/<name>.trashinfo holding its percent-encoded absolute path
// and local deletion time), as "name 2.ext", "name 3.ext"… on collision.
// Returns the path in the trash.
std::optional<std::string> moveToTrash(const std::string& path, std::string* error = nullptr);

// Copies the folder tree at `from` to `to`, which must not exist yet:
// folders and regular files keep their permission bits, and symbolic links
// are copied as links, never followed (so a link cannot pull anything from
// outside the tree into the copy). `from` itself must be a real folder. A
// socket, FIFO or device in the tree fails the copy. On failure nothing of
// the copy stays.
bool copyTree(const std::string& from, const std::string& to, std::string* error = nullptr);
// Puts the folder `from` in the place of the folder `to` with one rename
// (both on one file system), then removes what `to` held before; where `to`
// does not exist this is a plain move. On failure `to` is unchanged.
bool replaceDirectory(const std::string& from, const std::string& to, std::string* error = nullptr);
// A folder only this user can enter: created (with missing parents) as
// 0700 when missing; refused when it is not a real folder (a link to one
// included), belongs to another user, or is open to group or others.
bool ensurePrivateDirectory(const std::string& path, std::string* error = nullptr);

std::optional<mode_t> permissions(const std::string& path);      // st_mode & 07777
std::optional<double> modificationTime(const std::string& path); // seconds since 1970
std::optional<std::uint64_t> fileSize(const std::string& path);

// Path helpers (pure string operations).
std::string join(std::string_view base, std::string_view component);
std::string lastComponent(std::string_view path);
std::string parentPath(std::string_view path);
std::string extension(std::string_view path);          // without the dot; "" when none
std::string removingExtension(std::string_view path);

}  // namespace platform::files
