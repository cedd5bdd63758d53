#pragma once
// New empty text files and folders, asked for by the Finder extension:
//
//   pommelbox://newfile?dir=/Users/me/Desktop&kind=txt
//
// The request is parsed and checked here and the item created under the
// first free name ("untitled.txt", "untitled 2.txt", …). Uniqueness comes
// from the exclusive creation, not from the free-name test: when another
// process takes the name in between, the next attempt picks the next name.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "PommelboxCore/Pro/FinderFileSystem.h"
#include "PommelboxCore/Pro/FinderRequestURL.h"
#include "PommelboxCore/Text/RawValue.h"

namespace pommelbox {

enum class NewFileKind : std::uint8_t {
  text,    // "txt": an empty regular file with the extension "txt"
  folder,  // "folder"
};

inline constexpr std::array<NewFileKind, 2> allNewFileKinds{NewFileKind::text, NewFileKind::folder};

std::string_view toRaw(NewFileKind kind);
template <>
std::optional<NewFileKind> fromRaw<NewFileKind>(std::string_view raw);
// "txt" for text; none for a folder.
std::optional<std::string_view> fileExtension(NewFileKind kind);

struct NewFileRequest {
  std::string dir;  // an existing folder, absolute
  NewFileKind kind = NewFileKind::text;
  bool operator==(const NewFileRequest&) const = default;
};

namespace NewFile {

inline constexpr const char* urlScheme = FinderRequestURL::scheme;
inline constexpr const char* host = "newfile";
// Tries before giving up while other processes keep taking the names.
inline constexpr int attempts = 5;

// The request URL for a folder path; the items "dir" then "kind".
std::string url(std::string_view dir, NewFileKind kind);

// The first "dir" item (an absolute path of an existing folder, links
// followed, with no control or format character) and the first "kind" item
// ("txt" or "folder", exactly); other items are ignored. None for anything
// else: another scheme or host, no query, a relative or missing folder.
std::optional<NewFileRequest> request(std::string_view url, const FinderFileSystem& fileSystem);

// The first name in `dir` that nothing has, not even a symbolic link that
// leads nowhere: "<baseName>[.<ext>]", then "<baseName> 2[.<ext>]", … with
// no upper bound.
std::string uniqueURL(std::string_view dir, std::string_view baseName, std::optional<std::string_view> ext,
                      const FinderFileSystem& fileSystem);

// Creates an empty text file (mode 0644) or a folder (mode 0755) under the
// first free name in `dir` and returns its path. None when `dir` is no
// folder, the base name is no single plain name (empty, "." or "..", or
// holding "/" or NUL), the creation fails, or the name was taken
// `attempts` times in a row.
std::optional<std::string> create(std::string_view dir, NewFileKind kind, std::string_view baseName,
                                  const FinderFileSystem& fileSystem);

}  // namespace NewFile

}  // namespace pommelbox
