/*
 * Checks the battery history helpers. They turn an instant into a zero-padded year-month-day key
 * in a given calendar, and turn a key back into that day's local midnight. They fold a health
 * reading into a list keyed by day that stays sorted, has one entry per day and is capped at
 * maxEntries. They also encode and decode the versioned JSON file, where every decoding failure is
 * expected to surface as platform::json::DecodeError.
 */
#include <gtest/gtest.h>

#include "Platform/Foundation/JsonValue.h"
#include "PommelboxCore/Battery/BatteryHistory.h"
#include "Support/DamagedJSON.h"

namespace battery_history_tests {

using namespace pommelbox;
using platform::Calendar;
using Entry = BatteryHistoryEntry;

namespace {

constexpr double kMarch5Noon = 1709640000.0;  // 2024-03-05T12:00:00Z
constexpr double kDay = 86400;

// The arguments come in the order design, max, cycles, but BatteryHealth's initializer takes
// cycles first, so the order is swapped inside.
BatteryHealth health(std::optional<std::int64_t> design, std::optional<std::int64_t> max,
                     std::optional<std::int64_t> cycles) {
  return BatteryHealth{cycles, design, max, BatteryHealth::Condition::normal, std::nullopt};
}

}  // namespace

TEST(BatteryHistory, DayKeys) {
  EXPECT_EQ(BatteryHistory::dayKey(kMarch5Noon, Calendar::gregorian("UTC")), "2024-03-05");
  // The same instant on either side of midnight in two zones.
  EXPECT_EQ(BatteryHistory::dayKey(kMarch5Noon + 13 * 3600, Calendar::gregorian("UTC")), "2024-03-06");
  // kMarch5Noon plus 11 h is 23:00 UTC on the 5th. In Seoul (+9) that is 08:00 on the 6th; in
  // Denver (−7) it is 16:00 on the 5th.
  EXPECT_EQ(BatteryHistory::dayKey(kMarch5Noon + 11 * 3600, Calendar::gregorian("Asia/Seoul")), "2024-03-06");
  EXPECT_EQ(BatteryHistory::dayKey(kMarch5Noon + 11 * 3600, Calendar::gregorian("America/Denver")), "2024-03-05");
  // The Buddhist era year runs 543 ahead of the Gregorian one, so 2024 is keyed as 2567.
  EXPECT_EQ(BatteryHistory::dayKey(kMarch5Noon, *Calendar::make("buddhist", "UTC")), "2567-03-05");
  const Calendar utc = Calendar::gregorian("UTC");
  // Years below 1000 are zero-padded to four digits.
  EXPECT_EQ(BatteryHistory::dayKey(*utc.date(9, 12, 31) + 3600, utc), "0009-12-31");
  // A date no calendar can place counts every component as 0.
  EXPECT_EQ(BatteryHistory::dayKey(std::numeric_limits<double>::quiet_NaN(), utc), "0000-00-00");
}

TEST(BatteryHistory, DatesFromDayKeys) {
  const Calendar seoul = Calendar::gregorian("Asia/Seoul");
  // 1709596800 is kMarch5Noon minus 12 h, which is midnight UTC. Taking off nine more hours gives
  // Seoul's midnight, the value every accepted key must map to.
  const double midnight = 1709596800.0 - 9 * 3600;  // 2024-03-05T00:00+09:00
  struct Case {
    const char* key;
    std::optional<double> date;
  };
  // Keys are split on non-digit characters and need exactly three numbers. Letters, doubled or
  // trailing dashes and a leading plus are tolerated. A space, a fourth number, only two numbers,
  // or a component too large to place gives nullopt.
  const Case cases[] = {
      {"2024-03-05", midnight},
      {"2024-03", std::nullopt},
      {"2024-x-03-05", midnight},
      {"2024--03-05", midnight},
      {"", std::nullopt},
      {"-2024-03-05-", midnight},
      {"2024-03-05-01", std::nullopt},
      {"+2024-03-05", midnight},
      {"2024-3-5", midnight},
      {"2024- 03-05", std::nullopt},
      {"99999999999-01-01", std::nullopt},
      {"20666666--366660--304", std::nullopt},
      {"2147483647-2147483647-2147483647", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(BatteryHistory::date(c.key, seoul), c.date) << c.key;
}

TEST(BatteryHistory, RecordReplacesTheDaySortsAndCaps) {
  const Calendar utc = Calendar::gregorian("UTC");
  // The existing 03-05 entry is replaced by the new reading: 4500 of 5000 is 90 percent, with 120
  // cycles. Entries on other days are kept as they were.
  std::vector<Entry> list{{"2024-03-04", 95, 4750, 100}, {"2024-03-05", 91, 4550, 119}, {"2024-03-06", 90, 4500, 121}};
  auto out = BatteryHistory::record(health(5000, 4500, 120), kMarch5Noon, list, utc);
  EXPECT_EQ(out, (std::vector<Entry>{
                     {"2024-03-04", 95, 4750, 100}, {"2024-03-05", 90, 4500, 120}, {"2024-03-06", 90, 4500, 121}}));

  // A cycle count without a design capacity is recorded without a percentage.
  out = BatteryHistory::record(health(std::nullopt, 4400, 7), kMarch5Noon, {}, utc);
  EXPECT_EQ(out, (std::vector<Entry>{{"2024-03-05", std::nullopt, 4400, 7}}));
  // Neither a percentage nor a cycle count: nothing changes.
  out = BatteryHistory::record(health(std::nullopt, 4400, std::nullopt), kMarch5Noon, list, utc);
  EXPECT_EQ(out, list);

  // Both duplicates of the recorded day go.
  std::vector<Entry> dupes{{"2024-03-05", 1, 1, 1}, {"2024-03-01", 2, 2, 2}, {"2024-03-05", 3, 3, 3}};
  out = BatteryHistory::record(health(5000, 5000, 1), kMarch5Noon, dupes, utc);
  // 5000 of 5000 is 100 percent. The output is sorted by day and holds a single 03-05 entry.
  EXPECT_EQ(out, (std::vector<Entry>{{"2024-03-01", 2, 2, 2}, {"2024-03-05", 100, 5000, 1}}));
}

TEST(BatteryHistory, CapOfElevenHundredDays) {
  const Calendar utc = Calendar::gregorian("UTC");
  std::vector<Entry> full;
  const double first = kMarch5Noon;
  // Fills exactly maxEntries consecutive days, which the asserts below take to be 1100.
  for (std::size_t i = 0; i < BatteryHistory::maxEntries; ++i)
    full.push_back({BatteryHistory::dayKey(first + static_cast<double>(i) * kDay, utc), 90, 4500, 1});
  // Day 1100 is new, so the list would grow to 1101 and the oldest entry, full[0], is dropped.
  // 4000 of 5000 makes the new last entry 80 percent.
  auto later = BatteryHistory::record(health(5000, 4000, 2), first + 1100 * kDay, full, utc);
  ASSERT_EQ(later.size(), 1100u);
  EXPECT_EQ(later.front().day, full[1].day);
  EXPECT_EQ(later.back().healthPercent, 80);
  // A day earlier than all of them is added and dropped again at once.
  EXPECT_EQ(BatteryHistory::record(health(5000, 4000, 2), first - kDay, full, utc), full);
}

TEST(BatteryHistory, FileDocument) {
  const std::vector<Entry> entries{{"2024-03-04", 95, 4750, 100}, {"2024-03-05", std::nullopt, std::nullopt, 7}};
  const nlohmann::json doc = BatteryHistory::encodeFile(entries);
  // Keys are written in alphabetical order, and absent optional fields are left out rather than
  // written as null.
  EXPECT_EQ(doc.dump(), R"({"entries":[{"cycleCount":100,"day":"2024-03-04","healthPercent":95,"maxCapacity":4750},)"
                        R"({"cycleCount":7,"day":"2024-03-05"}],"version":1})");
  EXPECT_EQ(BatteryHistory::decodeFile(doc), entries);

  struct Case {
    const char* json;
    bool readable;
  };
  // Any integer version that fits in signed 64 bits is accepted, even an unknown one. A missing,
  // string, fractional or too-large version fails. Entries must be an array of objects with a
  // string day. The optional fields may be null, and cycleCount must be an in-range integer.
  const Case cases[] = {
      {R"({"version": 7, "entries": []})", true},
      {R"({"version": 1, "entries": [{"day": "x", "healthPercent": null, "maxCapacity": null}]})", true},
      {R"({"entries": []})", false},
      {R"({"version": "1", "entries": []})", false},
      {R"({"version": 1.5, "entries": []})", false},
      {R"({"version": 18446744073709551615, "entries": []})", false},  // past signed 64 bits
      {R"({"version": -9223372036854775808, "entries": []})", true},
      {R"({"version": 1})", false},
      {R"({"version": 1, "entries": {}})", false},
      {R"({"version": 1, "entries": [{"healthPercent": 90}]})", false},
      {R"({"version": 1, "entries": [{"day": 5}]})", false},
      {R"({"version": 1, "entries": [{"day": "x", "cycleCount": "5"}]})", false},
      {R"({"version": 1, "entries": [{"day": "x", "cycleCount": 5.5}]})", false},
      {R"({"version": 1, "entries": [{"day": "x", "cycleCount": 18446744073709551615}]})", false},
      {R"({"version": 1, "entries": [3]})", false},
      {R"([])", false},
  };
  for (const Case& c : cases) {
    bool readable = true;
    try {
      (void)BatteryHistory::decodeFile(nlohmann::json::parse(c.json));
    } catch (const platform::json::DecodeError&) {
      readable = false;
    }
    EXPECT_EQ(readable, c.readable) << c.json;
  }
}

// Damaged files must fail with a JSON error (which the private file turns
// into "set aside"), never with anything else and never crash.
TEST(BatteryHistory, DamagedDocumentsFailCleanly) {
  const std::string good = BatteryHistory::encodeFile({{"2024-03-04", 95, 4750, 100}, {"2024-03-05", 1, 2, 3}}).dump();
  // The seed count and the character set are passed straight to the helper; the test only requires
  // a positive count back.
  const int decoded = testing_support::decodeDamagedJSON(
      good, 21, "{}[]\",:0-9.aenlrstu", [](const nlohmann::json& doc) { (void)BatteryHistory::decodeFile(doc); });
  EXPECT_GT(decoded, 0);
}

}  // namespace battery_history_tests
