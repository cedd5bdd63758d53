#pragma once
// The search index saved to a binary file so that a later start can load it
// instead of walking the disk: the magic "PBSNAP01", a JSON header and a
// CRC-32C of it, then the seven arrays of each region store as compressed
// blocks, and one CRC-32C of all the blocks' bytes. The reader trusts
// nothing: every length, count, checksum and cross-reference is checked
// (parent links included, so a damaged file can never make path rebuilding
// loop), no block may claim more than the header's entry count allows, and
// the room made for an array grows only as its bytes really arrive.

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "PommelboxCore/Search/SearchIndex.h"

namespace pommelbox {

namespace search_snapshot {
// 2 added the checksums; a file of version 1 is refused as unsupported, and
// the index is rebuilt.
inline constexpr std::int64_t kCurrentVersion = 2;
}  // namespace search_snapshot

struct SnapshotHeader {
  std::int64_t version = search_snapshot::kCurrentVersion;
  std::vector<std::string> roots;
  std::vector<std::string> ignore;
  std::string volumeUUID;
  std::uint64_t lastEventID = 0;
  std::int64_t entryCount = 0;
  double savedAt = 0;  // seconds since 1970; whole seconds survive a round trip

  bool operator==(const SnapshotHeader&) const = default;
};

class SnapshotError : public std::exception {
 public:
  enum class Kind { unsupportedVersion, badMagic, truncated, corrupt };

  static SnapshotError unsupportedVersion(std::int64_t version) {
    return SnapshotError(Kind::unsupportedVersion, version);
  }
  static SnapshotError badMagic() { return SnapshotError(Kind::badMagic); }
  static SnapshotError truncated() { return SnapshotError(Kind::truncated); }
  static SnapshotError corrupt() { return SnapshotError(Kind::corrupt); }

  Kind kind() const { return kind_; }
  // The version found, for unsupportedVersion.
  std::int64_t version() const { return version_; }
  const char* what() const noexcept override;

  bool operator==(const SnapshotError& o) const { return kind_ == o.kind_ && version_ == o.version_; }

 private:
  explicit SnapshotError(Kind kind, std::int64_t version = 0) : kind_(kind), version_(version) {}
  Kind kind_;
  std::int64_t version_;
};

namespace search_snapshot {

// Writes atomically (temporary file, then rename), 0600, excluded from backup. Throws
// SnapshotError::corrupt when compressing, creating or renaming fails;
// folder-creation errors come as std::system_error. A header the reader
// would refuse fails before anything is written: a version other than the
// current one as SnapshotError::unsupportedVersion, a date outside the years
// 0000 to 9999 as std::out_of_range, a text that is no UTF-8 as
// std::invalid_argument.
void write(const SearchIndex& index, const SnapshotHeader& header, const std::string& path);

// Throws SnapshotError for a damaged file, std::system_error when the file
// cannot be opened.
std::pair<std::shared_ptr<const SearchIndex>, SnapshotHeader> read(const std::string& path);
SnapshotHeader readHeader(const std::string& path);

}  // namespace search_snapshot

namespace volume_identity {
// The identity text of the volume holding the path, or nothing.
std::optional<std::string> uuid(const std::string& path);
}  // namespace volume_identity

}  // namespace pommelbox
