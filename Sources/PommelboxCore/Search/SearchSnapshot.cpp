#include "PommelboxCore/Search/SearchSnapshot.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <system_error>

#include "Platform/Backup/BackupExclusion.h"
#include "Platform/Compression/Compression.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/JsonValue.h"
#include "Platform/MappedFile/MappedFile.h"
#include "Platform/Volumes/VolumeIdentity.h"
#include "PommelboxCore/Search/SearchRegion.h"
#include "PommelboxCore/Storage/PrivateJSONFile.h"

namespace pommelbox {

const char* SnapshotError::what() const noexcept {
  switch (kind_) {
    case Kind::unsupportedVersion: return "unsupported snapshot version";
    case Kind::badMagic: return "not a search snapshot";
    case Kind::truncated: return "search snapshot is truncated";
    case Kind::corrupt: return "search snapshot is corrupt";
  }
  return "search snapshot error";
}

namespace search_snapshot {
namespace {

constexpr char kMagic[8] = {'P', 'B', 'S', 'N', 'A', 'P', '0', '1'};
// Headers of this version were followed by the blocks at once, with no
// checksum to verify them by.
constexpr std::int64_t kVersionWithoutChecksums = 1;
// No array of a store can exceed 2^32 bytes (32-bit offsets, 2^30 entries of
// 4 bytes), so no block may claim more.
constexpr std::uint64_t kMaxRawSize = std::uint64_t{1} << 32;
// A file name is at most 255 UTF-16 units (765 bytes of UTF-8) where the
// product runs and 255 bytes here, and folding makes a name at most three
// times longer; no entry of a real index needs more names bytes than this.
constexpr std::uint64_t kMaxNameBytes = 1024;
constexpr std::uint64_t kMaxFoldedNameBytes = 3 * kMaxNameBytes;
// Room made for a block before its frame has delivered anything: all of it
// when its stated size is within what real arrays compress to (so it
// decodes in one pass), else this much, grown only as the bytes arrive.
constexpr std::uint64_t kFirstRoom = 256 * 1024;
constexpr std::uint64_t kTrustedRatio = 32;

void putLE(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

template <class T>
void appendBlock(std::vector<std::uint8_t>& out, const std::vector<T>& array) {
  static_assert(sizeof(T) == 1 || sizeof(T) == 4);
  const std::uint64_t raw = array.size() * sizeof(T);
  if (raw == 0) {
    putLE(out, 0, 8);
    putLE(out, 0, 8);
    return;
  }
  std::optional<std::vector<std::uint8_t>> compressed;
  if constexpr (sizeof(T) == 4 && std::endian::native != std::endian::little) {
    std::vector<std::uint8_t> le;
    le.reserve(raw);
    for (T v : array) putLE(le, v, 4);
    compressed = platform::compression::compress(le.data(), le.size());
  } else {
    compressed = platform::compression::compress(array.data(), raw);
  }
  if (!compressed) throw SnapshotError::corrupt();
  putLE(out, raw, 8);
  putLE(out, compressed->size(), 8);
  out.insert(out.end(), compressed->begin(), compressed->end());
}

// One compressed array as the file holds it, checked but not yet decoded.
struct Block {
  std::uint64_t raw = 0;
  const std::uint8_t* frame = nullptr;
  std::size_t compressed = 0;
};

// A region's seven arrays in file order.
struct RegionBlocks {
  Block names, starts, parents, dirFlags, origIDs, origStarts, origBytes;
};

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t position = 0;

  std::uint64_t readLE(int bytes) {
    if (size - position < static_cast<std::size_t>(bytes)) throw SnapshotError::truncated();
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= std::uint64_t{data[position + static_cast<std::size_t>(i)]} << (8 * i);
    position += static_cast<std::size_t>(bytes);
    return value;
  }
  std::uint32_t readU32() { return static_cast<std::uint32_t>(readLE(4)); }
  std::uint64_t readU64() { return readLE(8); }

  // The next block's sizes, checked against each other and the file, and
  // its frame checked whole (the size it states, where it ends); nothing is
  // decoded yet.
  Block scanBlock(std::size_t elementSize) {
    const std::uint64_t raw = readU64();
    const std::uint64_t compressed = readU64();
    if (raw >= (std::uint64_t{1} << 63) || compressed >= (std::uint64_t{1} << 63)) throw SnapshotError::corrupt();
    if (compressed > size - position) throw SnapshotError::corrupt();
    if (raw % elementSize != 0) throw SnapshotError::corrupt();
    // An empty array is written as 0/0; compressed bytes without content
    // would leave the reader misaligned with the next block.
    if (raw == 0 && compressed != 0) throw SnapshotError::corrupt();
    if (raw == 0) return {};
    if (raw > kMaxRawSize || raw > compressed * platform::compression::kWorstRatio) throw SnapshotError::corrupt();
    const std::uint8_t* frame = data + position;
    if (!platform::compression::isCompleteFrame(frame, static_cast<std::size_t>(compressed), raw)) {
      throw SnapshotError::corrupt();
    }
    position += static_cast<std::size_t>(compressed);
    return {raw, frame, static_cast<std::size_t>(compressed)};
  }

  RegionBlocks scanRegion() {
    RegionBlocks r;
    r.names = scanBlock(1);
    r.starts = scanBlock(4);
    r.parents = scanBlock(4);
    r.dirFlags = scanBlock(1);
    r.origIDs = scanBlock(4);
    r.origStarts = scanBlock(4);
    r.origBytes = scanBlock(1);
    return r;
  }
};

// The sizes the blocks state must fit the entries the header counts before
// any room is made for them: the per-entry arrays hold exactly that many
// elements and the names at most that many of the longest name, so a file
// cannot claim more than an index of its header's size could hold.
void checkSizes(const std::array<RegionBlocks, 3>& regions, const SnapshotHeader& header) {
  std::uint64_t entries = 0;
  for (const RegionBlocks& r : regions) {
    const std::uint64_t m = r.starts.raw / 4;
    if (r.names.raw == 0) throw SnapshotError::corrupt();
    if (r.parents.raw != r.starts.raw || r.dirFlags.raw != m) throw SnapshotError::corrupt();
    if (r.origStarts.raw != r.origIDs.raw || r.origIDs.raw > r.starts.raw) throw SnapshotError::corrupt();
    if (r.names.raw > 1 + m * (kMaxFoldedNameBytes + 1)) throw SnapshotError::corrupt();
    if (r.origBytes.raw > r.origIDs.raw / 4 * kMaxNameBytes) throw SnapshotError::corrupt();
    entries += m;
  }
  if (header.entryCount < 0 || entries != static_cast<std::uint64_t>(header.entryCount)) {
    throw SnapshotError::corrupt();
  }
}

// Decodes a block into an array that grows only as its frame delivers
// bytes, so a frame that claims more than it holds costs no more than it
// holds. `accept` sees each run of new elements as it arrives and may
// refuse it before any more room is made.
template <class T, class Accept>
std::vector<T> inflate(const Block& block, Accept&& accept) {
  static_assert(sizeof(T) == 1 || sizeof(T) == 4);
  std::vector<T> array;
  if (block.raw == 0) return array;
  const auto count = static_cast<std::size_t>(block.raw / sizeof(T));
  platform::compression::FrameDecoder frame(block.frame, block.compressed);
  const std::uint64_t firstRoom = std::max<std::uint64_t>(kFirstRoom, block.compressed * kTrustedRatio);
  std::size_t room = std::min(count, static_cast<std::size_t>(firstRoom / sizeof(T)));
  std::size_t arrived = 0;  // bytes
  std::size_t checked = 0;  // elements
  for (;;) {
    array.resize(room);
    auto* bytes = reinterpret_cast<std::uint8_t*>(array.data());
    const std::optional<std::size_t> n = frame.decode(bytes + arrived, room * sizeof(T) - arrived);
    if (!n) throw SnapshotError::corrupt();
    arrived += *n;
    const std::size_t whole = arrived / sizeof(T);
    if constexpr (sizeof(T) == 4 && std::endian::native != std::endian::little) {
      for (std::size_t i = checked; i < whole; ++i) array[i] = __builtin_bswap32(array[i]);
    }
    if (!accept(array.data() + checked, array.data() + whole)) throw SnapshotError::corrupt();
    checked = whole;
    if (frame.finished()) break;
    if (room == count) {
      // Full to the stated size: the frame's last bytes may be unread yet,
      // but they must bring no more content.
      if (!frame.finish()) throw SnapshotError::corrupt();
      break;
    }
    room = std::min(count, room * 2);
  }
  if (arrived != block.raw) throw SnapshotError::corrupt();
  return array;
}

template <class T>
std::vector<T> inflate(const Block& block) {
  return inflate<T>(block, [](const T*, const T*) { return true; });
}

// Starts rise strictly from 1 and stay inside the names. Checked as they
// arrive, so that a block of zeros that compresses to nothing is refused
// at its first piece, and the other arrays, bounded by the count of starts,
// are bounded by real bytes of the file.
class RisingStarts {
 public:
  explicit RisingStarts(std::uint64_t namesSize) : namesSize_(namesSize) {}
  bool operator()(const std::uint32_t* begin, const std::uint32_t* end) {
    for (const std::uint32_t* p = begin; p != end; ++p) {
      if (*p <= previous_ || *p >= namesSize_) return false;
      previous_ = *p;
    }
    return true;
  }

 private:
  std::uint64_t namesSize_;
  std::uint32_t previous_ = 0;
};

RegionStore inflateRegion(const RegionBlocks& b) {
  RegionStore s;
  s.starts = inflate<std::uint32_t>(b.starts, RisingStarts(b.names.raw));
  s.names = inflate<std::uint8_t>(b.names);
  s.parents = inflate<std::uint32_t>(b.parents);
  s.dirFlags = inflate<std::uint8_t>(b.dirFlags);
  s.origIDs = inflate<std::uint32_t>(b.origIDs);
  s.origStarts = inflate<std::uint32_t>(b.origStarts);
  s.origBytes = inflate<std::uint8_t>(b.origBytes);
  return s;
}

SnapshotHeader decodeHeader(const std::uint8_t* bytes, std::size_t length) {
  // The reader caps nesting, so a hostile header never reaches anything
  // that recurses over it.
  const platform::Result<platform::json::Value> j =
      platform::json::parse(std::string_view(reinterpret_cast<const char*>(bytes), length));
  if (!j) throw SnapshotError::corrupt();
  try {
    const platform::json::ObjectReader r(*j);
    SnapshotHeader h;
    h.version = r.integer("version");
    h.roots = r.texts("roots");
    h.ignore = r.texts("ignore");
    h.volumeUUID = r.text("volumeUUID");
    h.lastEventID = r.unsignedInteger("lastEventID");
    h.entryCount = r.integer("entryCount");
    h.savedAt = json_dates::read(r, "savedAt");
    return h;
  } catch (const platform::json::DecodeError&) {
    throw SnapshotError::corrupt();
  }
}

SnapshotHeader readHeader(Reader& reader) {
  if (reader.size < 12) {
    if (reader.size == 0) throw SnapshotError::truncated();
    throw SnapshotError::badMagic();
  }
  if (std::memcmp(reader.data, kMagic, sizeof(kMagic)) != 0) throw SnapshotError::badMagic();
  reader.position = 8;
  const std::uint32_t length = reader.readU32();
  if (length == 0 || std::uint64_t{12} + length > reader.size) throw SnapshotError::truncated();
  SnapshotHeader header = decodeHeader(reader.data + 12, length);
  reader.position = 12 + std::size_t{length};
  if (header.version == kVersionWithoutChecksums) throw SnapshotError::unsupportedVersion(header.version);
  // The checksum covers the length as well, and is verified before the
  // version is believed: a damaged digit must not pass for another version.
  const std::uint32_t checksum = reader.readU32();
  if (checksum != platform::compression::crc32c(reader.data + 8, 4 + std::size_t{length})) {
    throw SnapshotError::corrupt();
  }
  if (header.version != kCurrentVersion) throw SnapshotError::unsupportedVersion(header.version);
  return header;
}

bool validate(const std::array<RegionStore, 3>& stores, std::size_t rootCount) {
  for (const RegionStore& s : stores) {
    const std::uint64_t n = s.names.size();
    const std::size_t m = s.starts.size();
    const std::uint64_t b = s.origBytes.size();
    if (n == 0 || n >= (std::uint64_t{1} << 32) || s.names.back() != 0) return false;
    for (std::size_t i = 0; i < m; ++i) {
      const std::uint32_t prev = i == 0 ? 0 : s.starts[i - 1];
      const std::uint32_t start = s.starts[i];
      if (start <= prev || start >= n) return false;
      if (s.names[start - 1] != 0) return false;
      if (s.dirFlags[i] > 1) return false;
      const std::uint32_t parent = s.parents[i];
      const int region = entry_id::region(parent);
      const auto position = static_cast<std::size_t>(entry_id::index(parent));
      if (region == 3) {
        if (position >= rootCount) return false;
      } else if (position >= stores[static_cast<std::size_t>(region)].starts.size()) {
        return false;
      }
    }
    const std::size_t k = s.origIDs.size();
    if (k > 0) {
      if (s.origIDs[0] >= m || s.origStarts[0] > b) return false;
      for (std::size_t j = 1; j < k; ++j) {
        if (s.origIDs[j] <= s.origIDs[j - 1] || s.origIDs[j] >= m) return false;
        if (s.origStarts[j] <= s.origStarts[j - 1] || s.origStarts[j] > b) return false;
      }
    }
  }
  // Parent links must form a forest under the roots: a cycle would make
  // rebuilding a path run for ever. Each entry is visited a bounded number
  // of times (0 new, 1 on the current chain, 2 known to reach a root).
  std::array<std::vector<std::uint8_t>, 3> state;
  for (std::size_t r = 0; r < 3; ++r) state[r].assign(stores[r].starts.size(), 0);
  std::vector<std::uint32_t> chain;
  for (std::size_t r = 0; r < 3; ++r) {
    for (std::size_t i = 0; i < stores[r].starts.size(); ++i) {
      if (state[r][i] != 0) continue;
      chain.clear();
      std::uint32_t id = static_cast<std::uint32_t>(r) << 30 | static_cast<std::uint32_t>(i);
      for (;;) {
        const auto region = static_cast<std::size_t>(entry_id::region(id));
        const auto index = static_cast<std::size_t>(entry_id::index(id));
        std::uint8_t& st = state[region][index];
        if (st == 2) break;
        if (st == 1) return false;
        st = 1;
        chain.push_back(id);
        const std::uint32_t parent = stores[region].parents[index];
        if (entry_id::isRoot(parent)) break;
        id = parent;
      }
      for (std::uint32_t c : chain) {
        state[static_cast<std::size_t>(entry_id::region(c))][static_cast<std::size_t>(entry_id::index(c))] = 2;
      }
    }
  }
  return true;
}

}  // namespace

void write(const SearchIndex& index, const SnapshotHeader& header, const std::string& path) {
  // Only the current layout is ever written, so no file is saved that the
  // next start would throw away and rebuild.
  if (header.version != kCurrentVersion) throw SnapshotError::unsupportedVersion(header.version);
  std::vector<std::uint8_t> out(std::begin(kMagic), std::end(kMagic));
  const platform::json::Value j = {
      {"version", header.version},
      {"roots", header.roots},
      {"ignore", header.ignore},
      {"volumeUUID", header.volumeUUID},
      {"lastEventID", header.lastEventID},
      {"entryCount", header.entryCount},
      {"savedAt", json_dates::encode(header.savedAt)},
  };
  // A root written as U+FFFD would name another folder when read back.
  const std::string text =
      platform::json::encode(j, platform::json::Style::compact, platform::json::IllFormedText::refuse);
  putLE(out, text.size(), 4);
  out.insert(out.end(), text.begin(), text.end());
  putLE(out, platform::compression::crc32c(out.data() + 8, 4 + text.size()), 4);
  const std::size_t blocksStart = out.size();
  // One region rebuilt at a time, so saving holds a single extra copy.
  for (int r = 0; r < 3; ++r) {
    const RegionStore s = index.region(r);
    appendBlock(out, s.names);
    appendBlock(out, s.starts);
    appendBlock(out, s.parents);
    appendBlock(out, s.dirFlags);
    appendBlock(out, s.origIDs);
    appendBlock(out, s.origStarts);
    appendBlock(out, s.origBytes);
  }
  putLE(out, platform::compression::crc32c(out.data() + blocksStart, out.size() - blocksStart), 4);
  if (const platform::Result<> made = platform::files::createPrivateDirectories(platform::files::parentPath(path));
      !made) {
    throw std::system_error(std::make_error_code(std::errc::io_error), made.error().message);
  }
  const std::string_view bytes(reinterpret_cast<const char*>(out.data()), out.size());
  if (!platform::files::writeAtomically(path, bytes, 0600)) throw SnapshotError::corrupt();
  platform::backup::setExcludedFromBackup(path, true);
}

std::pair<std::shared_ptr<const SearchIndex>, SnapshotHeader> read(const std::string& path) {
  const platform::MappedFile file(path);
  Reader reader{file.data(), file.size()};
  SnapshotHeader header = readHeader(reader);
  const std::size_t blocksStart = reader.position;
  std::array<RegionBlocks, 3> blocks;
  for (RegionBlocks& b : blocks) b = reader.scanRegion();
  // One checksum covers the blocks as they lie in the file, size fields and
  // frames whole, and is verified before anything is decoded.
  const std::size_t blocksEnd = reader.position;
  if (reader.readU32() != platform::compression::crc32c(reader.data + blocksStart, blocksEnd - blocksStart)) {
    throw SnapshotError::corrupt();
  }
  checkSizes(blocks, header);
  std::array<RegionStore, 3> stores;
  for (std::size_t r = 0; r < 3; ++r) {
    stores[r] = inflateRegion(blocks[r]);
    if (stores[r].names.front() != 0) throw SnapshotError::corrupt();
  }
  if (!validate(stores, header.roots.size())) throw SnapshotError::corrupt();
  auto index = std::make_shared<const SearchIndex>(header.roots, std::move(stores));
  return {std::move(index), std::move(header)};
}

SnapshotHeader readHeader(const std::string& path) {
  const platform::MappedFile file(path);
  Reader reader{file.data(), file.size()};
  return readHeader(reader);
}

}  // namespace search_snapshot

namespace volume_identity {
std::optional<std::string> uuid(const std::string& path) { return platform::volumes::uuidForPath(path); }
}  // namespace volume_identity

}  // namespace pommelbox
