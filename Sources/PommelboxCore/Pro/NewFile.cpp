/*
 * Builds and parses the Finder extension's new-file request URLs and creates the item they ask
 * for. request turns a URL into a checked NewFileRequest, using FinderRequestURL for the scheme,
 * host and path and the FinderFileSystem for the folder. create loops up to attempts times. Each
 * time it asks uniqueURL for the first free name and tries the creation, and it moves on only when
 * the failure is EEXIST.
 */
#include "PommelboxCore/Pro/NewFile.h"

#include <cerrno>

#include "Platform/Foundation/Files.h"

namespace pommelbox {

// Every kind other than text maps to "folder".
std::string_view toRaw(NewFileKind kind) { return kind == NewFileKind::text ? "txt" : "folder"; }

template <>
std::optional<NewFileKind> fromRaw<NewFileKind>(std::string_view raw) {
  // Looks the text up among the raw values of allNewFileKinds.
  return fromRawAmong(allNewFileKinds, raw);
}

std::optional<std::string_view> fileExtension(NewFileKind kind) {
  if (kind == NewFileKind::text) return "txt";
  return std::nullopt;
}

namespace NewFile {

std::string url(std::string_view dir, NewFileKind kind) {
  // A host and query items always form a URL.
  return FinderRequestURL::build(host, {{"dir", std::string(dir)}, {"kind", std::string(toRaw(kind))}})
      .value_or(std::string());
}

std::optional<NewFileRequest> request(std::string_view url, const FinderFileSystem& fileSystem) {
  const auto items = FinderRequestURL::queryItems(url, host);
  if (!items) return std::nullopt;
  const std::optional<std::string> dir = FinderRequestURL::firstValue(*items, "dir");
  if (!dir || !FinderRequestURL::isPlainAbsolutePath(*dir)) return std::nullopt;
  const std::optional<std::string> kindText = FinderRequestURL::firstValue(*items, "kind");
  if (!kindText) return std::nullopt;
  const std::optional<NewFileKind> kind = fromRaw<NewFileKind>(*kindText);
  // The file system is asked about the folder only after every text check has passed.
  if (!kind || !fileSystem.isDirectory(*dir)) return std::nullopt;
  return NewFileRequest{*dir, *kind};
}

std::string uniqueURL(std::string_view dir, std::string_view baseName, std::optional<std::string_view> ext,
                      const FinderFileSystem& fileSystem) {
  const auto candidate = [&](const std::string& name) {
    return platform::files::join(dir, ext ? name + "." + std::string(*ext) : name);
  };
  // The first candidate has no counter: with base name untitled and extension txt the names go
  // untitled.txt, untitled 2.txt, untitled 3.txt.
  std::string path = candidate(std::string(baseName));
  // An exclusive creation fails on any entry, a dangling link too, so the
  // test must not follow links either.
  for (unsigned long long counter = 2; fileSystem.hasEntry(path); ++counter) {
    path = candidate(std::string(baseName) + " " + std::to_string(counter));
  }
  return path;
}

std::optional<std::string> create(std::string_view dir, NewFileKind kind, std::string_view baseName,
                                  const FinderFileSystem& fileSystem) {
  // The explicit length 2 puts the NUL into the set; a plain literal would end before it.
  const bool plainName = !baseName.empty() && baseName != "." && baseName != ".." &&
                         baseName.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
  // Rejecting a "/" keeps the new item directly inside dir.
  if (!plainName || !fileSystem.isDirectory(std::string(dir))) return std::nullopt;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    // The free name is looked up again on each attempt, so a name another process took since the
    // last try is skipped.
    const std::string path = uniqueURL(dir, baseName, fileExtension(kind), fileSystem);
    const platform::Result<> made =
        kind == NewFileKind::folder ? fileSystem.makeDirectory(path, 0755) : fileSystem.makeEmptyFile(path, 0644);
    if (made) return path;
    // Any error other than an existing entry, such as a denied permission, ends the tries at once.
    if (made.error().code != EEXIST) return std::nullopt;
  }
  // Every attempt met an existing entry.
  return std::nullopt;
}

}  // namespace NewFile

}  // namespace pommelbox
