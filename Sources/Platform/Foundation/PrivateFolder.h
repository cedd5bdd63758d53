#pragma once
// A folder only this user can enter: where this user's processes meet
// (sockets of distributed notifications, locks of running programs).

#include <optional>
#include <string>

namespace platform {

// Why a folder cannot serve as a private one: `refused` when it exists but
// is not a directory, belongs to another user or is open to others; else it
// could not be made or inspected.
struct PrivateFolderProblem {
  bool refused = false;
  std::string reason;
};

// Makes sure `path` is a directory of this user's that nobody else can enter,
// creating it (mode 0700) when missing. None when it is fit for use.
std::optional<PrivateFolderProblem> preparePrivateFolder(const std::string& path);

}  // namespace platform
