/*
 * Lists the most recently modified items of a few folders, and works out which folders to look in
 * by default. recent reads each folder with POSIX calls, skipping hidden entries and unfinished
 * downloads. It merges the items of all folders, sorts them newest first and keeps at most limit
 * of them. A folder that exists but cannot be fully listed is reported as unreadable instead.
 */
#include "PommelboxCore/Drawer/RecentFilesProvider.h"

#include <dirent.h>
#include <sys/stat.h>
#include <algorithm>
#include <cerrno>

#include "Platform/Foundation/Files.h"

namespace pommelbox {
namespace {

std::string lowerAscii(std::string s) {
  for (char& c : s) {
    // OR-ing in 0x20 turns A–Z into a–z; other bytes are untouched.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c | 0x20);
  }
  return s;
}

// Resolves "." and ".." segments and repeated or trailing slashes, without
// touching the disk.
std::string standardized(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  // The loop runs one step past the last slash so the final segment is taken. E.g. "/a/./b/../c/"
  // yields "/a/c".
  while (at <= path.size()) {
    const std::size_t slash = std::min(path.find('/', at), path.size());
    const std::string part = path.substr(at, slash - at);
    if (part == "..") {
      // A ".." with nothing before it is dropped, so the result never climbs above the root.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = slash + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

}  // namespace

std::string RecentFile::name() const { return platform::files::lastComponent(url); }

RecentResult RecentFilesProvider::recent() const {
  RecentResult result;
  for (const std::string& folder : folders) {
    struct stat st {};
    // A folder that does not exist is skipped without being listed as unreadable.
    if (::stat(folder.c_str(), &st) != 0) continue;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
      result.unreadable.push_back(folder);
      continue;
    }
    std::vector<RecentFile> found;
    bool failed = false;
    for (;;) {
      // errno is reset before each readdir so a null return can be told apart: the end of the
      // directory leaves it 0, while an error sets it.
      errno = 0;
      const dirent* e = ::readdir(dir);
      if (e == nullptr) {
        failed = errno != 0;
        break;
      }
      const std::string name = e->d_name;
      if (name.empty() || name[0] == '.') continue;  // hidden, and "." / ".."
      const std::string extension = lowerAscii(platform::files::extension(name));
      if (extension == "crdownload" || extension == "download") continue;
      // A screenshot location may end in "/"; the item's path must not hold "//".
      const std::string path = platform::files::join(folder, name);
      struct stat item {};
      // lstat reads the entry itself rather than a link target. When it fails, the item is still
      // listed, with kDistantPast as its time.
      const double modified = ::lstat(path.c_str(), &item) == 0 ? static_cast<double>(item.st_mtim.tv_sec) +
                                                                      static_cast<double>(item.st_mtim.tv_nsec) / 1e9
                                                                : RecentFile::kDistantPast;
      found.push_back({path, modified});
    }
    ::closedir(dir);
    // A folder whose listing failed partway contributes none of the items read so far.
    if (failed) {
      result.unreadable.push_back(folder);
      continue;
    }
    result.files.insert(result.files.end(), found.begin(), found.end());
  }
  // stable_sort keeps folder order, then directory order, among items with equal times.
  std::stable_sort(result.files.begin(), result.files.end(),
                   [](const RecentFile& a, const RecentFile& b) { return a.modified > b.modified; });
  if (result.files.size() > limit) result.files.resize(limit);
  return result;
}

std::vector<std::string> RecentFilesProvider::defaultFolders(const std::string& home,
                                                             const std::optional<std::string>& screenshotLocation) {
  const std::string downloads = platform::files::join(home, "Downloads");
  const std::string desktop = platform::files::join(home, "Desktop");
  std::vector<std::string> folders = {downloads, desktop};
  // With no screenshot location, or an empty one, only Downloads and Desktop are used.
  if (!screenshotLocation || screenshotLocation->empty()) return folders;
  const std::string& location = *screenshotLocation;
  // A leading "~" is replaced by home. The standardized comparison then catches the same folder
  // written differently, e.g. "~/Desktop/" matches home + "/Desktop".
  std::string path = location[0] == '~' ? home + location.substr(1) : location;
  const std::string s = standardized(path);
  if (s == standardized(downloads) || s == standardized(desktop)) return folders;
  // The folder is added as written after "~" expansion, not in its standardized form.
  folders.push_back(path);
  return folders;
}

}  // namespace pommelbox
