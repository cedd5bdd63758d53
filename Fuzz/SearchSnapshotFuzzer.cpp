// The search snapshot is a file on disk that a crash, a full disk or another
// version can leave damaged: any bytes must load or fail with the reader's
// own error, never with a crash, a hang or an allocation the file's size
// does not justify, and what loads must agree with its own header.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "PommelboxCore/Search/SearchSnapshot.h"

namespace fs = std::filesystem;
using namespace pommelbox;

namespace {

std::string path;
std::string copy;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (fs::temp_directory_path() / "snapshot-fuzz-XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  path = pattern + "/index.snapshot";
  copy = pattern + "/copy.snapshot";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  SnapshotHeader header;
  try {
    header = search_snapshot::readHeader(path);
  } catch (const SnapshotError&) {
    header.version = -1;
  }
  try {
    const auto [index, read] = search_snapshot::read(path);
    if (header.version == -1 || !(read == header)) std::abort();
    if (!index || index->count() != read.entryCount) std::abort();
    // Every entry's path is rebuilt from parent links: a loop or a link out
    // of range that slipped past the reader would show here.
    const auto entries = index->allEntries();
    try {
      search_snapshot::write(*index, read, copy);
      const auto [again, reread] = search_snapshot::read(copy);
      if (!(reread == read) || !(again->allEntries() == entries)) std::abort();
    } catch (const SnapshotError&) {
      std::abort();  // what loaded must save and load again
    }
  } catch (const SnapshotError&) {}
  return 0;
}
