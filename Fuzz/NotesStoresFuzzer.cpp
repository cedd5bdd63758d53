// The clipboard history, the favourites and the memos are private JSON files
// that other writers, older versions and damaged disks can leave in any
// state: each store must load any file or set it aside, and what it loaded
// must survive its own write and a reload unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/Foundation/Uuid.h"
#include "PommelboxCore/Storage/ClipboardFavoritesStore.h"
#include "PommelboxCore/Storage/ClipboardHistoryStore.h"
#include "PommelboxCore/Storage/MemoStore.h"

namespace fs = std::filesystem;
using namespace pommelbox;

namespace {

constexpr double kNow = 1'700'000'000;

const fs::path& folder() {
  static const fs::path path = [] {
    std::string pattern = (fs::temp_directory_path() / "notes-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return fs::path(pattern);
  }();
  return path;
}

std::string place(const char* name, const std::uint8_t* data, std::size_t size) {
  for (const auto& entry : fs::directory_iterator(folder())) fs::remove_all(entry.path());
  const std::string path = (folder() / name).string();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}

void history(const std::uint8_t* data, std::size_t size) {
  const std::string path = place(ClipboardHistoryStore::fileName, data, size);
  const auto clock = [] { return kNow; };
  const auto store =
      ClipboardHistoryStore::create(path, 1e12, 1'000'000, ClipboardHistoryStore::defaultMaxTotalBytes, nullptr, clock);
  if (store->entries().empty()) return;
  // Two flips leave the entries as loaded and make the store write them.
  store->togglePin(store->entries().front().id);
  store->togglePin(store->entries().front().id);
  store->flush();
  const auto reread =
      ClipboardHistoryStore::create(path, 1e12, 1'000'000, ClipboardHistoryStore::defaultMaxTotalBytes, nullptr, clock);
  if (reread->entries() != store->entries()) std::abort();
}

void favorites(const std::uint8_t* data, std::size_t size) {
  const std::string path = place(ClipboardFavoritesStore::fileName, data, size);
  const auto clock = [] { return kNow; };
  ClipboardFavoritesStore store(path, clock);
  const auto loaded = store.favorites();
  // Adding and removing a text of our own writes the loaded favourites back.
  const auto added = store.add("\x01 fuzz probe \x02", std::string("probe"));
  if (!added) return;
  store.remove(added->id);
  if (store.favorites() != loaded) std::abort();
  ClipboardFavoritesStore reread(path, clock);
  if (reread.favorites() != loaded) std::abort();
}

void memos(const std::uint8_t* data, std::size_t size) {
  const std::string path = place(MemoStore::fileName, data, size);
  const auto clock = [] { return kNow; };
  MemoStore store(path, clock);
  if (store.memos().empty()) return;
  for (const Memo& memo : store.memos()) (void)memo.title();
  const auto id = store.memos().front().id;
  store.togglePin(id);
  store.togglePin(id);
  MemoStore reread(path, clock);
  if (reread.memos() != store.memos()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  history(data, size);
  favorites(data, size);
  memos(data, size);
  return 0;
}
