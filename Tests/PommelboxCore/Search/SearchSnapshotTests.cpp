#include "PommelboxCore/Search/SearchSnapshot.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "Platform/Compression/Compression.h"
#include "Platform/Foundation/JsonValue.h"
#include "PommelboxCore/Search/ParallelWalker.h"
#include "PommelboxCore/Search/SearchRegion.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

namespace fs = std::filesystem;
using Kind = SnapshotError::Kind;
using testing_support::TempDir;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
void put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::shared_ptr<const SearchIndex> sampleIndex() {
  IndexBuilder builder({"/", "/Volumes/X"}, RegionClassifier("/Users/u", RegionClassifier::defaultNoisyNames(), {}));
  for (const char* p : {"/Users/u/Documents/Report.pdf", "/Users/u/notes.txt", "/opt/tool/bin/run",
                        "/Users/u/src/node_modules/a/index.js", "/Volumes/X/caf\xC3\xA9.txt", "/etc/hosts"}) {
    builder.add(p, false);
  }
  return builder.build();
}

SnapshotHeader sampleHeader(const SearchIndex& index) {
  SnapshotHeader h;
  h.roots = index.roots();
  h.ignore = {"/dev", "/proc"};
  h.volumeUUID = "12345678-9ABC-DEF0-1234-56789ABCDEF0";
  h.lastEventID = 18446744073709551615ull;
  h.entryCount = index.count();
  h.savedAt = 1714555800.6;
  return h;
}

std::optional<Kind> readError(const std::string& path) {
  try {
    search_snapshot::read(path);
    return std::nullopt;
  } catch (const SnapshotError& e) {
    return e.kind();
  }
}

std::string u32(std::uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
  return s;
}

// Builds a file from a header text and raw block bytes, with the header's
// checksum (over its length and its text) where the format puts it.
std::string fileWith(const std::string& headerJSON, const std::string& blocks = {}) {
  const std::string lengthAndHeader = u32(static_cast<std::uint32_t>(headerJSON.size())) + headerJSON;
  return "PBSNAP01" + lengthAndHeader +
         u32(platform::compression::crc32c(lengthAndHeader.data(), lengthAndHeader.size())) + blocks;
}

// Blocks followed by the checksum of their bytes, as a writer leaves them.
std::string sealed(const std::string& blocks) {
  return blocks + u32(platform::compression::crc32c(blocks.data(), blocks.size()));
}

// A file as version 1 wrote it: no checksum after the header.
std::string unsummedFileWith(const std::string& headerJSON, const std::string& blocks = {}) {
  return "PBSNAP01" + u32(static_cast<std::uint32_t>(headerJSON.size())) + headerJSON + blocks;
}

std::string u64(std::uint64_t v) {
  std::string s;
  for (int i = 0; i < 8; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
  return s;
}

const std::string kHeader =
    R"({"version":2,"roots":["/"],"ignore":[],"volumeUUID":"V","lastEventID":0,"entryCount":0,"savedAt":"2024-01-01T00:00:00Z"})";

TEST(SearchSnapshotTests, RoundTripKeepsStoresAndHeaderUpToWholeSeconds) {
  TempDir dir;
  const auto index = sampleIndex();
  const SnapshotHeader header = sampleHeader(*index);
  const std::string path = dir.path() + "/deeper/search-index.snap";
  search_snapshot::write(*index, header, path);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_FALSE(fs::exists(path + ".tmp"));
  EXPECT_EQ(slurp(path).substr(0, 8), "PBSNAP01");

  const auto [loaded, loadedHeader] = search_snapshot::read(path);
  SnapshotHeader expected = header;
  expected.savedAt = 1714555800;
  EXPECT_EQ(loadedHeader, expected);
  EXPECT_EQ(search_snapshot::readHeader(path), expected);
  EXPECT_EQ(loaded->regions(), index->regions());
  EXPECT_EQ(loaded->allEntries(), index->allEntries());

  // Bytes after the last block are not read.
  put(path, slurp(path) + "trailing");
  EXPECT_EQ(search_snapshot::read(path).first->allEntries(), index->allEntries());

  // A header the reader could not take back is refused before anything is
  // written, and the snapshot in place stays.
  const std::string before = slurp(path);
  SnapshotHeader farFuture = header;
  farFuture.savedAt = 1e15;
  EXPECT_THROW(search_snapshot::write(*index, farFuture, path), std::out_of_range);
  EXPECT_EQ(slurp(path), before);
  SnapshotHeader unreadableRoot = header;
  unreadableRoot.roots.push_back("/Volumes/caf\xE9");  // Latin-1, not UTF-8
  EXPECT_THROW(search_snapshot::write(*index, unreadableRoot, path), std::invalid_argument);
  EXPECT_EQ(slurp(path), before);
  for (const std::int64_t version : {std::int64_t{0}, std::int64_t{1}, std::int64_t{3}, std::int64_t{-2}}) {
    SnapshotHeader other = header;
    other.version = version;
    try {
      search_snapshot::write(*index, other, path);
      ADD_FAILURE() << "wrote version " << version;
    } catch (const SnapshotError& e) {
      EXPECT_EQ(e, SnapshotError::unsupportedVersion(version));
    }
    EXPECT_EQ(slurp(path), before) << version;
  }
}

TEST(SearchSnapshotTests, ArraysThatCompressWellGrowAsTheyArriveAndReadBackWhole) {
  // 200,000 files in one folder: their parents and flags are one value
  // repeated, far beyond the ratio whose room is made at once.
  TempDir dir;
  IndexBuilder builder({"/"}, RegionClassifier("/h", {}, {}));
  for (int i = 0; i < 200000; ++i) builder.add("/d/f" + std::to_string(i), false);
  const auto index = builder.build();
  search_snapshot::write(*index, sampleHeader(*index), dir.file("s.snap"));
  const auto [loaded, header] = search_snapshot::read(dir.file("s.snap"));
  EXPECT_EQ(header.entryCount, 200001);
  EXPECT_EQ(loaded->regions(), index->regions());
}

TEST(SearchSnapshotTests, EmptyOptionalArraysAreSixteenZeroBytes) {
  TempDir dir;
  IndexBuilder builder({"/"}, RegionClassifier("/h", {}, {}));
  builder.add("/plain", false);
  const auto index = builder.build();
  SnapshotHeader h = sampleHeader(*index);
  search_snapshot::write(*index, h, dir.file("s.snap"));
  const std::string bytes = slurp(dir.file("s.snap"));
  // Region 2 is empty but for its names array [0]: its last six blocks are
  // all zeros, followed only by the blocks' checksum.
  EXPECT_EQ(bytes.substr(bytes.size() - 4 - 6 * 16, 6 * 16), std::string(6 * 16, '\0'));
  EXPECT_EQ(search_snapshot::read(dir.file("s.snap")).first->allEntries(), index->allEntries());
}

TEST(SearchSnapshotTests, HeaderDamageIsReportedInOrder) {
  TempDir dir;
  const std::string path = dir.file("s.snap");
  struct Case {
    std::string bytes;
    Kind kind;
  };
  std::string badVersion = kHeader;
  badVersion.replace(badVersion.find("\"version\":2"), 11, "\"version\":3");
  std::string oldVersion = kHeader;
  oldVersion.replace(oldVersion.find("\"version\":2"), 11, "\"version\":1");
  std::string badChecksum = fileWith(kHeader);
  badChecksum.back() = static_cast<char>(badChecksum.back() ^ 1);
  // A date nested far deeper than any stack could follow, and one nested
  // just within the reader's cap.
  const auto nestedDate = [](std::size_t depth) {
    std::string header = kHeader;
    header.replace(header.find("\"2024-01-01T00:00:00Z\""), 22, std::string(depth, '[') + std::string(depth, ']'));
    return header;
  };
  const Case cases[] = {
      {"", Kind::truncated},
      {"PBSNAP01abc", Kind::badMagic},
      {"PBSNAP02" + std::string(4, '\0') + "{}", Kind::badMagic},
      {"PBSNAP01" + std::string(4, '\0'), Kind::truncated},
      {fileWith(kHeader).substr(0, 12 + kHeader.size() - 1), Kind::truncated},
      {fileWith(R"({"version":2})"), Kind::corrupt},
      {fileWith("not json"), Kind::corrupt},
      {fileWith(
           R"({"version":2,"roots":["/"],"ignore":[],"volumeUUID":"V","lastEventID":0,"entryCount":0,"savedAt":"2024-01-01T00:00:00.5Z"})"),
       Kind::corrupt},
      {fileWith(
           R"({"version":1.5,"roots":["/"],"ignore":[],"volumeUUID":"V","lastEventID":0,"entryCount":0,"savedAt":"2024-01-01T00:00:00Z"})"),
       Kind::corrupt},
      {fileWith(nestedDate(200000)), Kind::corrupt},
      {fileWith(nestedDate(500)), Kind::corrupt},
      {fileWith(badVersion, "anything"), Kind::unsupportedVersion},
      // A version-1 file has no checksum to verify; it is simply refused.
      {unsummedFileWith(oldVersion, "anything"), Kind::unsupportedVersion},
      {unsummedFileWith(kHeader), Kind::truncated},
      {unsummedFileWith(kHeader, "abcd"), Kind::corrupt},
      {unsummedFileWith(badVersion, "abcd"), Kind::corrupt},
      {badChecksum, Kind::corrupt},
      {fileWith(kHeader, u64(1)), Kind::truncated},
  };
  for (const Case& c : cases) {
    put(path, c.bytes);
    EXPECT_EQ(readError(path), c.kind) << c.bytes;
  }
  try {
    put(path, fileWith(badVersion));
    search_snapshot::read(path);
    FAIL();
  } catch (const SnapshotError& e) {
    EXPECT_EQ(e, SnapshotError::unsupportedVersion(3));
  }
  EXPECT_THROW(search_snapshot::read(dir.file("missing.snap")), std::system_error);
}

std::string block(const std::string& raw) {
  const auto compressed = platform::compression::compress(raw.data(), raw.size());
  return u64(raw.size()) + u64(compressed->size()) + std::string(compressed->begin(), compressed->end());
}

TEST(SearchSnapshotTests, BlockDamageIsCorrupt) {
  TempDir dir;
  const std::string path = dir.file("s.snap");
  const std::string names = block(std::string(1, '\0'));
  const std::string frameOf4 = block("abcd").substr(16);
  const std::pair<const char*, std::string> cases[] = {
      {"empty names", sealed(u64(0) + u64(0) + std::string(16 * 20, '\0'))},
      {"names not starting with 0", sealed(block("a") + std::string(16 * 20, '\0'))},
      {"blocks whose checksum differs", block(std::string(1, '\0')) + std::string(16 * 20, '\0') + u32(0)},
      {"R = 0 with C > 0", names + u64(0) + u64(frameOf4.size()) + frameOf4},
      {"32-bit block of 6 bytes", names + u64(6) + u64(0)},
      {"C past the end", names + u64(10) + u64(1000) + "xx"},
      {"huge R, tiny C", names + u64(std::uint64_t{1} << 40) + u64(8) + "12345678"},
      {"R beyond what C can hold", u64(std::uint64_t{1} << 20) + u64(8) + "12345678"},
      {"R at 2^63", u64(std::uint64_t{1} << 63) + u64(0)},
      {"not a frame", u64(3) + u64(3) + "abc"},
      {"frame of another size", u64(5) + block("abcd").substr(8)},
      // Within the worst ratio, but not what the frame itself states.
      {"R larger than the frame states", names + u64(4000) + block("abcd").substr(8)},
      {"cut inside compressed bytes", names + block("abcd").substr(0, 20)},
  };
  for (const auto& [what, blocks] : cases) {
    put(path, fileWith(kHeader, blocks));
    EXPECT_EQ(readError(path), Kind::corrupt) << what;
  }
  // Cut in the middle of a block's size fields.
  put(path, fileWith(kHeader, names + u64(0).substr(0, 5)));
  EXPECT_EQ(readError(path), Kind::truncated);
}

TEST(SearchSnapshotTests, ADamagedSizeFieldCostsNoAllocationOfThatSize) {
  TempDir dir;
  // 1 GiB stated for 32 KiB of bytes that are no frame at all: within the
  // codec's worst ratio, so only the frame's own header can refute it.
  const std::string blocks =
      block(std::string(1, '\0')) + u64(std::uint64_t{1} << 30) + u64(32768) + std::string(32768, '\x5a');
  put(dir.file("s.snap"), fileWith(kHeader, blocks));
  rusage before{};
  ::getrusage(RUSAGE_SELF, &before);
  EXPECT_EQ(readError(dir.file("s.snap")), Kind::corrupt);
  rusage after{};
  ::getrusage(RUSAGE_SELF, &after);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "KiB of peak memory grown";
}

// Edits one 32-bit array of region 0 of a good snapshot and rewrites it.
std::optional<Kind> withStores(const std::function<void(std::array<RegionStore, 3>&, SnapshotHeader&)>& edit) {
  TempDir dir;
  const auto index = sampleIndex();
  std::array<RegionStore, 3> stores = index->regions();
  SnapshotHeader header = sampleHeader(*index);
  edit(stores, header);
  const SearchIndex edited(index->roots(), stores);
  search_snapshot::write(edited, header, dir.file("s.snap"));
  return readError(dir.file("s.snap"));
}

TEST(SearchSnapshotTests, CountsAndCrossReferencesAreChecked) {
  using Edit = std::function<void(std::array<RegionStore, 3>&, SnapshotHeader&)>;
  const std::pair<const char*, Edit> corrupt[] = {
      {"entryCount one high", [](auto&, SnapshotHeader& h) { ++h.entryCount; }},
      {"names not starting with 0", [](auto& s, auto&) { s[1].names[0] = 'x'; }},
      {"names not ending with 0", [](auto& s, auto&) { s[1].names.back() = 'x'; }},
      {"starts not increasing", [](auto& s, auto&) { s[1].starts[1] = s[1].starts[0]; }},
      {"dirFlag 2", [](auto& s, auto&) { s[1].dirFlags[0] = 2; }},
      {"parents count differs", [](auto& s, auto&) { s[1].parents.pop_back(); }},
      {"root past the roots", [](auto& s, auto&) { s[1].parents[0] = entry_id::root(2); }},
      {"entry past its store", [](auto& s, auto&) { s[1].parents[0] = entry_id::pack(2, 1000); }},
      {"origIDs not ascending",
       [](auto& s, auto&) {
         s[0].origIDs = {1, 1};
         s[0].origStarts = {0, 1};
       }},
      {"two-entry cycle",
       [](auto& s, auto&) {
         s[1].parents[0] = entry_id::pack(1, 1);
         s[1].parents[1] = entry_id::pack(1, 0);
       }},
      {"cycle across regions",
       [](auto& s, auto&) {
         s[0].parents[0] = entry_id::pack(2, 0);
         s[2].parents[0] = entry_id::pack(0, 0);
       }},
      {"entry its own parent", [](auto& s, auto&) { s[1].parents[2] = entry_id::pack(1, 2); }},
  };
  for (const auto& [what, edit] : corrupt) EXPECT_EQ(withStores(edit), Kind::corrupt) << what;

  // A parent in another region, last entry included, is fine.
  EXPECT_EQ(withStores([](auto& s, auto&) {
              s[1].parents.back() = entry_id::pack(0, static_cast<std::uint32_t>(s[0].count() - 1));
            }),
            std::nullopt);
}

TEST(SearchSnapshotTests, EveryTruncationAndEveryFlippedBitIsRefused) {
  TempDir dir;
  const auto index = sampleIndex();
  search_snapshot::write(*index, sampleHeader(*index), dir.file("good.snap"));
  const std::string good = slurp(dir.file("good.snap"));
  const std::string path = dir.file("s.snap");
  for (std::size_t length = 0; length < good.size(); ++length) {
    put(path, good.substr(0, length));
    const auto kind = readError(path);
    ASSERT_TRUE(kind) << length;
    EXPECT_TRUE(*kind == Kind::truncated || *kind == Kind::corrupt || *kind == Kind::badMagic) << length;
  }
  // Every byte is covered: the magic by its comparison, the length by the
  // header's checksum, the header and that checksum by each other, block
  // sizes by the frames they frame, and the frames by their own checksums.
  std::mt19937 random(1234);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = good;
    const std::size_t at = static_cast<std::size_t>(random()) % bytes.size();
    bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8)));
    put(path, bytes);
    const auto kind = readError(path);
    ASSERT_TRUE(kind) << "a flip at " << at << " loaded";
    if (at < 8) {
      EXPECT_EQ(*kind, Kind::badMagic) << at;
    } else if (at < 12) {
      EXPECT_TRUE(*kind == Kind::truncated || *kind == Kind::corrupt) << at;
    } else {
      EXPECT_EQ(*kind, Kind::corrupt) << at;
    }
  }
}

// A frame of `size` copies of `byte` in 128 KiB RLE blocks (4 bytes each)
// with a 128 KiB window: real content, as small as zstd can state it. Its
// checksum is left wrong, as a forger who never decodes it would.
std::string rleFrame(std::uint64_t size, char byte) {
  std::string frame = u32(0xFD2FB528u);
  frame += static_cast<char>(0xC4);  // 8-byte content size, window descriptor, checksum
  frame += static_cast<char>(0x38);  // window 2^17
  frame += u64(size);
  for (std::uint64_t left = size; left > 0;) {
    const std::uint64_t n = std::min<std::uint64_t>(left, 128 * 1024);
    left -= n;
    const auto header = static_cast<std::uint32_t>((left == 0 ? 1 : 0) | 1 << 1 | n << 3);
    frame += u32(header).substr(0, 3);
    frame += byte;
  }
  return frame + u32(0);
}

std::string blockOf(const std::string& frame, std::uint64_t raw) { return u64(raw) + u64(frame.size()) + frame; }

// The kernel's high-water mark of this process's resident memory, reset to
// what is resident now.
std::optional<long> residentPeakKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return std::nullopt;
}
bool resetResidentPeak() { return static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5" << std::flush); }

TEST(SearchSnapshotTests, ACraftedSmallFileCostsNoMoreMemoryThanItsIndex) {
  TempDir dir;
  const std::string path = dir.file("s.snap");
  const std::string emptyRegion = block(std::string(1, '\0')) + std::string(16 * 6, '\0');

  // 3 GiB of zeros in 96 KiB stated as the names of an index of no entries:
  // more than the header's count allows, refused before any room is made.
  const std::string zeros = rleFrame(std::uint64_t{3} << 30, '\0');
  ASSERT_LT(zeros.size(), 128u * 1024);
  const std::string overNames = blockOf(zeros, std::uint64_t{3} << 30) + std::string(16 * 6, '\0');

  // A header counting a million entries and blocks that agree with it, all
  // runs of one byte: the starts must rise, so their first piece refutes
  // them, and the names' 3 GiB are never decoded.
  constexpr std::uint64_t kEntries = 1 << 20;
  std::string countedHeader = kHeader;
  countedHeader.replace(countedHeader.find("\"entryCount\":0"), 14, "\"entryCount\":" + std::to_string(kEntries));
  const std::string counted = blockOf(rleFrame(1 + kEntries * 3000, '\0'), 1 + kEntries * 3000) +
                              blockOf(rleFrame(4 * kEntries, '\0'), 4 * kEntries) +
                              blockOf(rleFrame(4 * kEntries, '\0'), 4 * kEntries) +
                              blockOf(rleFrame(kEntries, '\0'), kEntries) + std::string(16 * 3, '\0');

  const std::pair<const char*, std::string> files[] = {
      {"names beyond the count", fileWith(kHeader, sealed(overNames + emptyRegion + emptyRegion))},
      {"a count the data does not bear out", fileWith(countedHeader, sealed(counted + emptyRegion + emptyRegion))},
  };
  for (const auto& [what, bytes] : files) {
    SCOPED_TRACE(what);
    ASSERT_LT(bytes.size(), 128u * 1024);
    put(path, bytes);
    const bool measured = resetResidentPeak();
    const std::optional<long> before = residentPeakKiB();
    EXPECT_EQ(readError(path), Kind::corrupt);
    const std::optional<long> after = residentPeakKiB();
    if (measured && before && after) {
      EXPECT_LT(*after - *before, 4 * 1024) << "KiB of peak memory grown";
    }
  }
}

TEST(VolumeIdentityTests, StableUuidShapedTextForExistingPaths) {
  const auto a = volume_identity::uuid("/");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->size(), 36u);
  EXPECT_EQ(a->find_first_not_of("0123456789ABCDEF-"), std::string::npos);
  EXPECT_EQ((*a)[8], '-');
  EXPECT_EQ(volume_identity::uuid("/"), a);
  EXPECT_FALSE(volume_identity::uuid("/no/such/path/here"));
}

}  // namespace
}  // namespace pommelbox
