/*
 * Gives the volume that holds a path an identity that stays the same across runs. It first looks
 * under /dev/disk/by-uuid for the link whose block device has the path's device number. Failing
 * that, it builds 32 hex digits from statfs's file-system type, the device's major and minor
 * numbers and the file-system id. Both routes end in canonicalUuid, which forms any text into
 * upper-case 8-4-4-4-12 groups.
 */
#include "Platform/Volumes/VolumeIdentity.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <cctype>
#include <cstdio>

namespace platform::volumes {
namespace {

// Follows each link with stat, not lstat, so an entry matches only when its target is a block
// device whose number equals `device`; the link's name is taken as the UUID. Returns none when the
// folder can't be opened or nothing matches.
std::optional<std::string> byUuidLink(dev_t device) {
  constexpr const char* kFolder = "/dev/disk/by-uuid";
  DIR* dir = ::opendir(kFolder);
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* e = ::readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    struct stat st {};
    const std::string link = std::string(kFolder) + "/" + e->d_name;
    if (::stat(link.c_str(), &st) == 0 && S_ISBLK(st.st_mode) && st.st_rdev == device) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

std::string canonicalUuid(const std::string& raw) {
  std::string hex;
  for (char c : raw) {
    if (std::isxdigit(static_cast<unsigned char>(c)))
      hex += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  // Example: "1234-abcd" keeps the digits "1234ABCD", gets 24 zeros on the left, and ends as
  // "00000000-0000-0000-0000-00001234ABCD". A longer run keeps only its first 32 digits.
  if (hex.size() != 32) {
    // FAT and NTFS volumes carry shorter serials; pad them to the one form.
    hex = std::string(32 - std::min<std::size_t>(hex.size(), 32), '0') + hex.substr(0, 32);
  }
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20, 12);
}

}  // namespace

std::optional<std::string> uuidForPath(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  if (auto uuid = byUuidLink(st.st_dev)) return canonicalUuid(*uuid);
  struct statfs fs {};
  if (::statfs(path.c_str(), &fs) != 0) return std::nullopt;
  unsigned int fsid[2];
  static_assert(sizeof(fsid) == sizeof(fs.f_fsid));
  __builtin_memcpy(fsid, &fs.f_fsid, sizeof(fsid));
  char buffer[40];
  // The widths 8+4+4+8+8 give 32 digits, within the 40-byte buffer. Major and minor are masked to
  // 16 bits so each fills exactly its four digits.
  std::snprintf(buffer, sizeof(buffer), "%08X%04X%04X%08X%08X", static_cast<unsigned>(fs.f_type),
                major(st.st_dev) & 0xffffu, minor(st.st_dev) & 0xffffu, fsid[0], fsid[1]);
  return canonicalUuid(buffer);
}

}  // namespace platform::volumes
