#pragma once
// One record per calendar day of the Mac battery's health, the pure rules of
// that daily history, and the store that keeps it in "battery-history.json".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Json.h"
#include "PommelboxCore/Battery/BatteryHealth.h"

namespace platform::json {
class ObjectReader;
}  // namespace platform::json

namespace pommelbox {

struct BatteryHistoryEntry {
  std::string day;  // "%04d-%02d-%02d" in the store's calendar
  std::optional<std::int64_t> healthPercent;
  std::optional<std::int64_t> maxCapacity;
  std::optional<std::int64_t> cycleCount;
  bool operator==(const BatteryHistoryEntry&) const = default;
};

// JSON form: "day" required; the three numbers left out when absent and read
// as absent when missing or null. Decoding throws platform::json::DecodeError
// on anything else.
void to_json(platform::json::Value& j, const BatteryHistoryEntry& entry);
BatteryHistoryEntry batteryHistoryEntryFromJSON(const platform::json::ObjectReader& reader);

namespace BatteryHistory {

inline constexpr std::size_t maxEntries = 1100;

// Year, month and day of `date` in the calendar, zero-padded.
std::string dayKey(double date, const platform::Calendar& calendar);
// The start of that day in the calendar's time zone; none unless the key
// holds exactly three integers (empty and non-number pieces are dropped).
std::optional<double> date(std::string_view dayKey, const platform::Calendar& calendar);
// The list with that day's entry replaced by this health, sorted by day and
// cut to the newest maxEntries. A health with neither a percentage nor a
// cycle count changes nothing.
std::vector<BatteryHistoryEntry> record(const BatteryHealth& health, double on,
                                        std::vector<BatteryHistoryEntry> entries, const platform::Calendar& calendar);

// The file's document: {"entries": [...], "version": 1}. `decodeFile`
// throws platform::json::DecodeError for a document that is not of that
// form.
platform::json::Value encodeFile(const std::vector<BatteryHistoryEntry>& entries);
std::vector<BatteryHistoryEntry> decodeFile(const platform::json::Value& document);

}  // namespace BatteryHistory

}  // namespace pommelbox
