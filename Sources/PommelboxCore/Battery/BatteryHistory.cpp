/*
 * Turns battery health snapshots into a list with one entry per calendar day, and handles its JSON
 * form and the text day keys that index it. record is the core rule: it keys the health by day,
 * replaces any entry for that day, then sorts and trims the list. encodeFile and decodeFile wrap
 * the list in the store's versioned document. dayKey and date convert between timestamps and the
 * zero-padded key strings.
 */
#include "PommelboxCore/Battery/BatteryHistory.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>

#include "Platform/Foundation/JsonValue.h"
#include "PommelboxCore/Storage/StoreCoding.h"

namespace pommelbox {

namespace {

using json = platform::json::Value;

void putOptional(json& j, const char* key, const std::optional<std::int64_t>& value) {
  // Absent values are left out of the object instead of being written as null.
  if (value) j[key] = *value;
}

// A decimal integer as text, with an optional sign; nothing else.
std::optional<std::int64_t> integerPiece(std::string_view piece) {
  // One leading '+' is stripped because from_chars does not accept it; "+-5" is rejected so that
  // only one sign is allowed.
  if (piece.starts_with('+')) {
    piece.remove_prefix(1);
    if (piece.starts_with('-')) return std::nullopt;
  }
  if (piece.empty()) return std::nullopt;
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  // Trailing characters fail the whole piece, so "12a" gives none rather than 12.
  if (ec != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
  return value;
}

}  // namespace

void to_json(json& j, const BatteryHistoryEntry& entry) {
  j = json::object();
  j["day"] = entry.day;
  putOptional(j, "healthPercent", entry.healthPercent);
  putOptional(j, "maxCapacity", entry.maxCapacity);
  putOptional(j, "cycleCount", entry.cycleCount);
}

BatteryHistoryEntry batteryHistoryEntryFromJSON(const platform::json::ObjectReader& r) {
  return BatteryHistoryEntry{r.text("day"), r.optionalInteger("healthPercent"), r.optionalInteger("maxCapacity"),
                             r.optionalInteger("cycleCount")};
}

std::string BatteryHistory::dayKey(double date, const platform::Calendar& calendar) {
  // A date the calendar cannot split falls back to default-constructed components instead of
  // failing.
  const auto c = calendar.components(date).value_or(platform::Calendar::Components{});
  char buffer[48];
  // Zero-padding turns month 3 and day 7 into "03" and "07"; the 48-byte buffer holds any three
  // int values with their dashes.
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", c.year, c.month, c.day);
  return buffer;
}

std::optional<double> BatteryHistory::date(std::string_view dayKey, const platform::Calendar& calendar) {
  std::vector<std::int64_t> numbers;
  std::size_t start = 0;
  // The <= also visits the piece after the last dash; "1--2-3" yields an empty piece that is
  // dropped, which still leaves three numbers.
  while (start <= dayKey.size()) {
    std::size_t end = dayKey.find('-', start);
    if (end == dayKey.npos) end = dayKey.size();
    if (auto n = integerPiece(dayKey.substr(start, end - start))) numbers.push_back(*n);
    start = end + 1;
  }
  if (numbers.size() != 3) return std::nullopt;
  for (std::int64_t n : numbers) {
    // Values that do not fit in int are rejected before the narrowing cast.
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return std::nullopt;
  }
  return calendar.date(static_cast<int>(numbers[0]), static_cast<int>(numbers[1]), static_cast<int>(numbers[2]));
}

std::vector<BatteryHistoryEntry> BatteryHistory::record(const BatteryHealth& health, double on,
                                                        std::vector<BatteryHistoryEntry> entries,
                                                        const platform::Calendar& calendar) {
  const auto percent = health.healthPercent();
  // With nothing worth storing, the entries come back unchanged and unsorted.
  if (!percent && !health.cycleCount) return entries;
  std::string key = dayKey(on, calendar);
  // Every entry with the same key is removed, duplicates included, so one entry per day remains.
  std::erase_if(entries, [&](const BatteryHistoryEntry& e) { return e.day == key; });
  entries.push_back({std::move(key), percent, health.maxCapacity, health.cycleCount});
  // The keys are zero-padded, so plain string order is day order for four-digit years.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const BatteryHistoryEntry& a, const BatteryHistoryEntry& b) { return a.day < b.day; });
  // Drops the oldest entries from the front and keeps the newest maxEntries.
  if (entries.size() > maxEntries) entries.erase(entries.begin(), entries.end() - maxEntries);
  return entries;
}

json BatteryHistory::encodeFile(const std::vector<BatteryHistoryEntry>& entries) {
  return store_coding::listDocument("entries", entries);
}

std::vector<BatteryHistoryEntry> BatteryHistory::decodeFile(const json& document) {
  return store_coding::listFromDocument(document, "entries", batteryHistoryEntryFromJSON);
}

}  // namespace pommelbox
