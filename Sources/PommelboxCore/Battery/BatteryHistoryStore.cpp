#include "PommelboxCore/Battery/BatteryHistoryStore.h"

#include <nlohmann/json.hpp>

namespace pommelbox {

namespace {

// The file's document, so that PrivateJSONFile can decode it as one value.
struct BatteryHistoryDocument {
  std::vector<BatteryHistoryEntry> entries;
};

[[maybe_unused]] void to_json(nlohmann::json& j, const BatteryHistoryDocument& d) {
  j = BatteryHistory::encodeFile(d.entries);
}
[[maybe_unused]] void from_json(const nlohmann::json& j, BatteryHistoryDocument& d) {
  d.entries = BatteryHistory::decodeFile(j);
}

}  // namespace

BatteryHistoryStore::BatteryHistoryStore(PrivateJSONFile file, platform::Calendar calendar)
    : file_(std::move(file)), calendar_(std::move(calendar)) {
  if (auto document = file_.load<BatteryHistoryDocument>()) entries_ = std::move(document->entries);
}

bool BatteryHistoryStore::record(const BatteryHealth& health, double at) {
  std::vector<BatteryHistoryEntry> next = BatteryHistory::record(health, at, entries_, calendar_);
  if (next == entries_) return false;
  entries_ = std::move(next);
  return file_.save(BatteryHistoryDocument{entries_}, /*excludeFromBackup=*/false, /*pretty=*/true);
}

}  // namespace pommelbox
