#pragma once
// The texts the user copied recently, newest first, in
// "clipboard-history.json". A repeated copy of the newest text refreshes it;
// the list is bounded by age, count and total size, never dropping pinned
// entries. Bursts of changes become one write, 0.5 s after the first, on the
// store's serial write queue. A write that fails keeps its list pending for
// the next change or flush; while the file cannot be read, nothing replaces
// it, and its entries join the list once it can.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/Uuid.h"
#include "PommelboxCore/Storage/StoreFile.h"

namespace platform {
class DispatchQueue;
}

namespace pommelbox {

struct ClipboardEntry {
  platform::Uuid id;
  std::string text;
  double copiedAt = 0;  // seconds since 1970
  std::optional<std::string> sourceApp;
  bool pinned = false;
  bool operator==(const ClipboardEntry&) const = default;
};

class ClipboardHistoryStore : public std::enable_shared_from_this<ClipboardHistoryStore> {
 public:
  static constexpr const char* fileName = "clipboard-history.json";
  static constexpr long long defaultMaxTotalBytes = 20971520;
  static constexpr double saveDelay = 0.5;

  // `writeQueue` must be serial; without one every save is written at once
  // on the calling thread.
  static std::shared_ptr<ClipboardHistoryStore> create(std::string fileURL, double retention, long long maxCount,
                                                       long long maxTotalBytes,
                                                       std::shared_ptr<platform::DispatchQueue> writeQueue,
                                                       std::function<double()> now);
  ClipboardHistoryStore(const ClipboardHistoryStore&) = delete;
  ClipboardHistoryStore& operator=(const ClipboardHistoryStore&) = delete;

  const std::vector<ClipboardEntry>& entries() const { return entries_; }
  double retention() const { return retention_; }
  long long maxCount() const { return maxCount_; }
  long long maxTotalBytes() const { return maxTotalBytes_; }
  std::function<void()> onChange;

  ClipboardEntry add(const std::string& text, const std::optional<std::string>& sourceApp);
  void togglePin(const platform::Uuid& id);
  void remove(const platform::Uuid& id);  // the design's delete(id:)
  void clearAll(bool keepPinned);
  void setLimits(double retention, long long maxCount);
  void prune();
  // Writes a pending snapshot, or one an earlier write failed to store, now;
  // must not be called from the write queue. True when the file holds it.
  bool flush();
  bool hasUnsavedChanges() const;

 private:
  // The file and the list still to write, apart from the store: a write on
  // the queue holds these, never the store, which shares the queue and must
  // not be let go of last there.
  struct Writer;

  ClipboardHistoryStore(std::string fileURL, double retention, long long maxCount, long long maxTotalBytes,
                        std::shared_ptr<platform::DispatchQueue> writeQueue, std::function<double()> now);
  void prune(bool notify);
  void save();
  void notify();
  void loadAgain();
  bool write(const std::vector<ClipboardEntry>& entries);

  std::vector<ClipboardEntry> entries_;
  double retention_;
  long long maxCount_;
  const long long maxTotalBytes_;
  std::shared_ptr<Writer> writer_;
  StoreFile& file_;
  std::function<double()> now_;
  std::shared_ptr<platform::DispatchQueue> writeQueue_;
};

}  // namespace pommelbox
