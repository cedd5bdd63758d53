#include "PommelboxCore/Search/SearchSnapshot.h"

#include <bit>
#include <cstring>
#include <system_error>

#include <nlohmann/json.hpp>

#include "Platform/Backup/BackupExclusion.h"
#include "Platform/Compression/Compression.h"
#include "Platform/Foundation/Files.h"
#include "Platform/MappedFile/MappedFile.h"
#include "Platform/Volumes/VolumeIdentity.h"
#include "PommelboxCore/Notes/PrivateJSONFile.h"
#include "PommelboxCore/Search/SearchRegion.h"

namespace pommelbox {

const char* SnapshotError::what() const noexcept {
  switch (kind_) {
    case Kind::unsupportedVersion:
      return "unsupported snapshot version";
    case Kind::badMagic:
      return "not a search snapshot";
    case Kind::truncated:
      return "search snapshot is truncated";
    case Kind::corrupt:
      return "search snapshot is corrupt";
  }
  return "search snapshot error";
}

namespace search_snapshot {
namespace {

constexpr char kMagic[8] = {'P', 'B', 'S', 'N', 'A', 'P', '0', '1'};
// No array of a store can exceed 2^32 bytes (32-bit offsets, 2^30 entries of
// 4 bytes), so no block may claim more.
constexpr std::uint64_t kMaxRawSize = std::uint64_t{1} << 32;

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

  template <class T>
  std::vector<T> readBlock() {
    const std::uint64_t raw = readU64();
    const std::uint64_t compressed = readU64();
    if (raw >= (std::uint64_t{1} << 63) || compressed >= (std::uint64_t{1} << 63)) throw SnapshotError::corrupt();
    if (compressed > size - position) throw SnapshotError::corrupt();
    if (sizeof(T) == 4 && raw % 4 != 0) throw SnapshotError::corrupt();
    // An empty array is written as 0/0; compressed bytes without content
    // would leave the reader misaligned with the next block.
    if (raw == 0 && compressed != 0) throw SnapshotError::corrupt();
    if (raw == 0) return {};
    // Never trust a stated size beyond what the compressed bytes could hold.
    if (raw > kMaxRawSize || raw > compressed * platform::compression::kWorstRatio) throw SnapshotError::corrupt();
    const std::uint8_t* block = data + position;
    // A damaged size field must not cost an allocation of that size: the
    // frame states its own, and the two must agree before room is made.
    if (platform::compression::declaredSize(block, static_cast<std::size_t>(compressed)) != raw) {
      throw SnapshotError::corrupt();
    }
    position += static_cast<std::size_t>(compressed);
    std::vector<T> array(static_cast<std::size_t>(raw / sizeof(T)));
    if (!platform::compression::decompress(block, static_cast<std::size_t>(compressed), array.data(),
                                           static_cast<std::size_t>(raw))) {
      throw SnapshotError::corrupt();
    }
    if constexpr (sizeof(T) == 4 && std::endian::native != std::endian::little) {
      for (T& v : array) v = __builtin_bswap32(v);
    }
    return array;
  }
};

std::int64_t integer(const nlohmann::json& j) {
  if (!j.is_number_integer()) throw SnapshotError::corrupt();
  if (j.is_number_unsigned() && j.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
    throw SnapshotError::corrupt();
  }
  return j.get<std::int64_t>();
}

std::vector<std::string> texts(const nlohmann::json& j) {
  if (!j.is_array()) throw SnapshotError::corrupt();
  std::vector<std::string> out;
  for (const auto& e : j) {
    if (!e.is_string()) throw SnapshotError::corrupt();
    out.push_back(e.get<std::string>());
  }
  return out;
}

SnapshotHeader decodeHeader(const std::uint8_t* bytes, std::size_t length) {
  try {
    const nlohmann::json j = nlohmann::json::parse(bytes, bytes + length);
    if (!j.is_object()) throw SnapshotError::corrupt();
    SnapshotHeader h;
    h.version = integer(j.at("version"));
    h.roots = texts(j.at("roots"));
    h.ignore = texts(j.at("ignore"));
    if (!j.at("volumeUUID").is_string()) throw SnapshotError::corrupt();
    h.volumeUUID = j.at("volumeUUID").get<std::string>();
    if (!j.at("lastEventID").is_number_unsigned()) throw SnapshotError::corrupt();
    h.lastEventID = j.at("lastEventID").get<std::uint64_t>();
    h.entryCount = integer(j.at("entryCount"));
    h.savedAt = json_dates::decode(j.at("savedAt"));
    return h;
  } catch (const SnapshotError&) {
    throw;
  } catch (const std::exception&) {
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
  std::vector<std::uint8_t> out(std::begin(kMagic), std::end(kMagic));
  const nlohmann::json j = {
      {"version", header.version},      {"roots", header.roots},
      {"ignore", header.ignore},        {"volumeUUID", header.volumeUUID},
      {"lastEventID", header.lastEventID}, {"entryCount", header.entryCount},
      {"savedAt", json_dates::encode(header.savedAt)},
  };
  const std::string text = j.dump();
  putLE(out, text.size(), 4);
  out.insert(out.end(), text.begin(), text.end());
  for (const RegionStore& s : index.regions()) {
    appendBlock(out, s.names);
    appendBlock(out, s.starts);
    appendBlock(out, s.parents);
    appendBlock(out, s.dirFlags);
    appendBlock(out, s.origIDs);
    appendBlock(out, s.origStarts);
    appendBlock(out, s.origBytes);
  }
  std::string error;
  if (!platform::files::createDirectories(platform::files::parentPath(path), 0755, &error)) {
    throw std::system_error(std::make_error_code(std::errc::io_error), error);
  }
  const std::string_view bytes(reinterpret_cast<const char*>(out.data()), out.size());
  if (!platform::files::writeAtomically(path, bytes, 0600)) throw SnapshotError::corrupt();
  platform::backup::setExcludedFromBackup(path, true);
}

std::pair<std::shared_ptr<const SearchIndex>, SnapshotHeader> read(const std::string& path) {
  const platform::MappedFile file(path);
  Reader reader{file.data(), file.size()};
  SnapshotHeader header = readHeader(reader);
  std::array<RegionStore, 3> stores;
  for (RegionStore& s : stores) {
    s.names = reader.readBlock<std::uint8_t>();
    s.starts = reader.readBlock<std::uint32_t>();
    s.parents = reader.readBlock<std::uint32_t>();
    s.dirFlags = reader.readBlock<std::uint8_t>();
    s.origIDs = reader.readBlock<std::uint32_t>();
    s.origStarts = reader.readBlock<std::uint32_t>();
    s.origBytes = reader.readBlock<std::uint8_t>();
    if (s.names.empty() || s.names.front() != 0) throw SnapshotError::corrupt();
    if (s.starts.size() != s.parents.size() || s.starts.size() != s.dirFlags.size()) throw SnapshotError::corrupt();
    if (s.origIDs.size() != s.origStarts.size()) throw SnapshotError::corrupt();
  }
  long long count = 0;
  for (const RegionStore& s : stores) count += s.count();
  if (count != header.entryCount) throw SnapshotError::corrupt();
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
