#pragma once
// The newest items of a few everyday folders (Downloads, Desktop, the
// screenshot folder), for the drawer's files tab before anything is typed.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace pommelbox {

struct RecentFile {
  std::string url;  // absolute path of the item
  double modified;  // seconds since 1970; kDistantPast when unknown

  static constexpr double kDistantPast = -62135596800.0;  // 0001-01-01T00:00:00Z

  const std::string& id() const { return url; }
  std::string name() const;
  bool operator==(const RecentFile&) const = default;
};

struct RecentResult {
  std::vector<RecentFile> files;        // newest first
  std::vector<std::string> unreadable;  // folders that exist but could not be listed
  bool operator==(const RecentResult&) const = default;
};

struct RecentFilesProvider {
  std::vector<std::string> folders;
  std::size_t limit = 20;

  // Lists every folder once, without descending. Blocks; never fails.
  RecentResult recent() const;

  static std::vector<std::string> defaultFolders(const std::string& home,
                                                 const std::optional<std::string>& screenshotLocation);
};

}  // namespace pommelbox
