/*
 * Holds the daily history in memory and mirrors it to its JSON file through StoreFile. record
 * writes only when the list actually changed. flush writes only when the file reports unsaved
 * changes.
 */
#include "PommelboxCore/Battery/BatteryHistoryStore.h"

#include "Platform/Foundation/JsonValue.h"

namespace pommelbox {

BatteryHistoryStore::BatteryHistoryStore(PrivateJSONFile file, platform::Calendar calendar)
    : file_(std::move(file), "battery history"), calendar_(std::move(calendar)) {
  file_.load([this](const platform::json::Value& d) { entries_ = BatteryHistory::decodeFile(d); });
}

bool BatteryHistoryStore::record(const BatteryHealth& health, double at) {
  if (!file_.isLoaded())
    file_.load([this](const platform::json::Value& d) { entries_ = BatteryHistory::decodeFile(d); });
  std::vector<BatteryHistoryEntry> next = BatteryHistory::record(health, at, entries_, calendar_);
  // The same day with the same values gives an equal list, so no write happens.
  if (next == entries_) return false;
  entries_ = std::move(next);
  return save();
}

bool BatteryHistoryStore::flush() { return !file_.hasUnsavedChanges() || save(); }

bool BatteryHistoryStore::save() {
  return file_.save([this] { return BatteryHistory::encodeFile(entries_); }, /*excludeFromBackup=*/false,
                    /*pretty=*/true);
}

}  // namespace pommelbox
