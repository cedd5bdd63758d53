#include "PommelboxCore/Battery/BatteryHistory.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>

#include <nlohmann/json.hpp>

namespace pommelbox {

namespace {

using json = nlohmann::json;

void putOptional(json& j, const char* key, const std::optional<std::int64_t>& value) {
  if (value) j[key] = *value;
}

std::optional<std::int64_t> getOptional(const json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return std::nullopt;
  if (!it->is_number_integer()) throw json::type_error::create(302, std::string(key) + " is not an integer", &j);
  if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(
                                                                  std::numeric_limits<std::int64_t>::max()))
    throw json::out_of_range::create(406, std::string(key) + " is out of range", &j);
  return it->get<std::int64_t>();
}

// A decimal integer as text, with an optional sign; nothing else.
std::optional<std::int64_t> integerPiece(std::string_view piece) {
  if (piece.starts_with('+')) {
    piece.remove_prefix(1);
    if (piece.starts_with('-')) return std::nullopt;
  }
  if (piece.empty()) return std::nullopt;
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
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

void from_json(const json& j, BatteryHistoryEntry& entry) {
  entry.day = j.at("day").get<std::string>();
  entry.healthPercent = getOptional(j, "healthPercent");
  entry.maxCapacity = getOptional(j, "maxCapacity");
  entry.cycleCount = getOptional(j, "cycleCount");
}

std::string BatteryHistory::dayKey(double date, const platform::Calendar& calendar) {
  const auto c = calendar.components(date).value_or(platform::Calendar::Components{});
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", c.year, c.month, c.day);
  return buffer;
}

std::optional<double> BatteryHistory::date(std::string_view dayKey, const platform::Calendar& calendar) {
  std::vector<std::int64_t> numbers;
  std::size_t start = 0;
  while (start <= dayKey.size()) {
    std::size_t end = dayKey.find('-', start);
    if (end == dayKey.npos) end = dayKey.size();
    if (auto n = integerPiece(dayKey.substr(start, end - start))) numbers.push_back(*n);
    start = end + 1;
  }
  if (numbers.size() != 3) return std::nullopt;
  for (std::int64_t n : numbers) {
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return std::nullopt;
  }
  return calendar.date(static_cast<int>(numbers[0]), static_cast<int>(numbers[1]), static_cast<int>(numbers[2]));
}

std::vector<BatteryHistoryEntry> BatteryHistory::record(const BatteryHealth& health, double on,
                                                        std::vector<BatteryHistoryEntry> entries,
                                                        const platform::Calendar& calendar) {
  const auto percent = health.healthPercent();
  if (!percent && !health.cycleCount) return entries;
  std::string key = dayKey(on, calendar);
  std::erase_if(entries, [&](const BatteryHistoryEntry& e) { return e.day == key; });
  entries.push_back({std::move(key), percent, health.maxCapacity, health.cycleCount});
  std::stable_sort(entries.begin(), entries.end(),
                   [](const BatteryHistoryEntry& a, const BatteryHistoryEntry& b) { return a.day < b.day; });
  if (entries.size() > maxEntries) entries.erase(entries.begin(), entries.end() - maxEntries);
  return entries;
}

json BatteryHistory::encodeFile(const std::vector<BatteryHistoryEntry>& entries) {
  return json{{"version", 1}, {"entries", entries}};
}

std::vector<BatteryHistoryEntry> BatteryHistory::decodeFile(const json& document) {
  // "version" must be an integer but its value is not looked at.
  if (!document.at("version").is_number_integer())
    throw json::type_error::create(302, "version is not an integer", &document);
  const json& list = document.at("entries");
  if (!list.is_array()) throw json::type_error::create(302, "entries is not an array", &document);
  return list.get<std::vector<BatteryHistoryEntry>>();
}

}  // namespace pommelbox
