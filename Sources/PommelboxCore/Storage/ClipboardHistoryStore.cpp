/*
 * Keeps recent copies newest first in memory and writes them as the "entries" list of a compact
 * private JSON file. Each change edits entries_, then calls save and notify. save either writes at
 * once or hands a copy to the Writer, whose lock guards the pending list and the scheduled flag,
 * and queues one delayed writePending for each burst. Queued work captures the Writer, not the
 * store. flush runs the pending write on the queue and waits for it.
 */
#include "PommelboxCore/Storage/ClipboardHistoryStore.h"

#include <mutex>
#include <optional>

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/JsonValue.h"
#include "Platform/Foundation/Unicode.h"
#include "PommelboxCore/Storage/StoreCoding.h"

namespace pommelbox {

void to_json(platform::json::Value& j, const ClipboardEntry& e) {
  // sourceApp is written only when present; entryFromJSON reads it back as optional.
  j = {{"id", e.id.string()}, {"text", e.text}, {"copiedAt", json_dates::encode(e.copiedAt)}, {"pinned", e.pinned}};
  if (e.sourceApp) j["sourceApp"] = *e.sourceApp;
}

namespace {

ClipboardEntry entryFromJSON(const platform::json::ObjectReader& r) {
  return ClipboardEntry{store_coding::uuid(r, "id"), r.text("text"), json_dates::read(r, "copiedAt"),
                        r.optionalText("sourceApp"), r.boolean("pinned")};
}

}  // namespace

struct ClipboardHistoryStore::Writer {
  explicit Writer(std::string fileURL) : file(PrivateJSONFile(std::move(fileURL)), "clipboard history") {}

  bool write(const std::vector<ClipboardEntry>& entries) {
    return file.save([&] { return store_coding::listDocument("entries", entries); }, /*excludeFromBackup=*/true,
                     /*pretty=*/false);
  }

  void writePending() {
    std::optional<std::vector<ClipboardEntry>> snapshot;
    {
      std::lock_guard guard(lock);
      // Swapping takes the pending list out and leaves latest empty, so a later writePending with
      // nothing new does nothing. Clearing scheduled lets the next save queue a fresh write.
      snapshot.swap(latest);
      scheduled = false;
    }
    if (!snapshot || write(*snapshot)) return;
    // Kept for the next change or flush, unless a newer list is waiting already.
    std::lock_guard guard(lock);
    // A failed list goes back only if no save stored a newer one in the meantime, so an older list
    // never replaces a newer pending one.
    if (!latest) latest = std::move(snapshot);
  }

  StoreFile file;
  std::mutex lock;
  std::optional<std::vector<ClipboardEntry>> latest;  // the list still to write
  bool scheduled = false;
};

std::shared_ptr<ClipboardHistoryStore> ClipboardHistoryStore::create(
    std::string fileURL, double retention, long long maxCount, long long maxTotalBytes,
    std::shared_ptr<platform::DispatchQueue> writeQueue, std::function<double()> now) {
  // The constructor is private, so create is the only way to build a store.
  std::shared_ptr<ClipboardHistoryStore> store(new ClipboardHistoryStore(
      std::move(fileURL), retention, maxCount, maxTotalBytes, std::move(writeQueue), std::move(now)));
  // Pruning may schedule a save, which needs the store's weak self.
  store->prune(false);
  return store;
}

// writer_ is declared before file_, so it already exists when file_ is bound to its StoreFile;
// swapping those two members would read an empty pointer.
ClipboardHistoryStore::ClipboardHistoryStore(std::string fileURL, double retention, long long maxCount,
                                             long long maxTotalBytes,
                                             std::shared_ptr<platform::DispatchQueue> writeQueue,
                                             std::function<double()> now)
    : retention_(retention),
      maxCount_(maxCount),
      maxTotalBytes_(maxTotalBytes),
      writer_(std::make_shared<Writer>(std::move(fileURL))),
      file_(writer_->file),
      now_(std::move(now)),
      writeQueue_(std::move(writeQueue)) {
  file_.load([this](const platform::json::Value& d) {
    entries_ = store_coding::listFromDocument(d, "entries", entryFromJSON);
  });
}

ClipboardEntry ClipboardHistoryStore::add(const std::string& text, const std::optional<std::string>& sourceApp) {
  // Only the newest entry is checked. Copying the same text again refreshes its time, and its
  // source app if one is given, instead of adding a duplicate. This path does no pruning.
  if (!entries_.empty() && platform::unicode::canonicallyEqual(entries_.front().text, text)) {
    ClipboardEntry& newest = entries_.front();
    newest.copiedAt = now_();
    if (sourceApp) newest.sourceApp = sourceApp;
    // The entry is copied before save, because save may reload the file and replace entries_,
    // which would leave the reference pointing at freed storage.
    const ClipboardEntry refreshed = newest;
    save();
    notify();
    return refreshed;
  }
  const ClipboardEntry entry{platform::Uuid::random(), text, now_(), sourceApp, false};
  // New entries go to the front; prune may then drop older unpinned entries that exceed the
  // limits.
  entries_.insert(entries_.begin(), entry);
  prune(false);
  save();
  notify();
  return entry;
}

void ClipboardHistoryStore::togglePin(const platform::Uuid& id) {
  for (ClipboardEntry& e : entries_) {
    if (e.id == id) {
      e.pinned = !e.pinned;
      save();
      notify();
      return;
    }
  }
}

void ClipboardHistoryStore::remove(const platform::Uuid& id) {
  const auto removed = std::erase_if(entries_, [&](const ClipboardEntry& e) { return e.id == id; });
  if (removed == 0) return;
  save();
  notify();
}

void ClipboardHistoryStore::clearAll(bool keepPinned) {
  std::vector<ClipboardEntry> kept;
  if (keepPinned) {
    for (const ClipboardEntry& e : entries_) {
      if (e.pinned) kept.push_back(e);
    }
  }
  // Returns without writing when nothing would be removed, for example an empty list, or
  // keepPinned with every entry pinned.
  if (kept.size() == entries_.size()) return;
  entries_ = std::move(kept);
  save();
  notify();
}

void ClipboardHistoryStore::setLimits(double retention, long long maxCount) {
  retention_ = retention;
  maxCount_ = maxCount;
  prune(true);
}

void ClipboardHistoryStore::prune() { prune(true); }

// notifyClient is false where the caller notifies itself (add) or where no client is told (create,
// loadAgain).
void ClipboardHistoryStore::prune(bool notifyClient) {
  const double cutoff = now_() - retention_;
  std::vector<ClipboardEntry> kept;
  kept.reserve(entries_.size());
  long long count = 0, bytes = 0;
  // Walks newest first. Pinned entries are always kept and never count toward the limits. An
  // unpinned entry is dropped if it is older than now minus retention, once maxCount are kept, or
  // if its bytes would push the total past maxTotalBytes. The first kept unpinned entry is exempt
  // from the byte limit: with a limit of 10 and texts of 12, 4 and 7 bytes, the 12 is kept and the
  // others are dropped.
  for (ClipboardEntry& e : entries_) {
    if (e.pinned) {
      kept.push_back(std::move(e));
      continue;
    }
    if (e.copiedAt < cutoff) continue;
    if (count >= maxCount_) continue;
    const auto size = static_cast<long long>(e.text.size());
    if (count > 0 && bytes + size > maxTotalBytes_) continue;
    ++count;
    bytes += size;
    kept.push_back(std::move(e));
  }
  // Pruning only ever removes entries, so a smaller size means something was dropped; with nothing
  // dropped there is no write.
  const bool dropped = kept.size() < entries_.size();
  entries_ = std::move(kept);
  if (!dropped) return;
  save();
  if (notifyClient) notify();
}

void ClipboardHistoryStore::notify() {
  if (onChange) onChange();
}

void ClipboardHistoryStore::loadAgain() {
  // What was copied while the file could not be read is newer than anything
  // in it.
  const bool read = file_.load([this](const platform::json::Value& d) {
    // The list held in memory comes first and the file's entries follow; prune then trims the
    // combined list.
    std::vector<ClipboardEntry> merged = entries_;
    for (ClipboardEntry& e : store_coding::listFromDocument(d, "entries", entryFromJSON)) {
      merged.push_back(std::move(e));
    }
    entries_ = std::move(merged);
  });
  if (read) prune(false);
}

bool ClipboardHistoryStore::write(const std::vector<ClipboardEntry>& entries) { return writer_->write(entries); }

bool ClipboardHistoryStore::hasUnsavedChanges() const { return file_.hasUnsavedChanges(); }

void ClipboardHistoryStore::save() {
  // A list built while the file could not be read is merged with the file before anything is
  // written.
  if (!file_.isLoaded()) loadAgain();
  if (!writeQueue_) {
    write(entries_);
    return;
  }
  bool schedule = false;
  {
    std::lock_guard guard(writer_->lock);
    // Each save replaces the pending copy, so a burst writes only its last list. Only the save
    // that finds scheduled false queues a write: three adds within saveDelay give one write of the
    // third list.
    writer_->latest = entries_;
    schedule = !writer_->scheduled;
    writer_->scheduled = true;
  }
  if (!schedule) return;
  // A released store drops its pending write.
  writeQueue_->asyncAfter(saveDelay, [weak = std::weak_ptr<Writer>(writer_)] {
    if (const std::shared_ptr<Writer> writer = weak.lock()) writer->writePending();
  });
}

bool ClipboardHistoryStore::flush() {
  // A list held back while the file could not be read joins what it holds.
  if (!file_.isLoaded() && file_.hasUnsavedChanges()) save();
  if (writeQueue_) {
    // The store owns the queue, whose worker lives as long as it does.
    if (!writeQueue_->sync([writer = writer_] { writer->writePending(); })) return false;
  } else if (file_.hasUnsavedChanges()) {
    write(entries_);
  }
  // True only when the file has no unsaved changes left after the write.
  return !file_.hasUnsavedChanges();
}

}  // namespace pommelbox
