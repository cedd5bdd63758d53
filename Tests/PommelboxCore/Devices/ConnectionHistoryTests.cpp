/*
 * Tests for the connection model: ConnectionTracker, which counts reports per key and emits
 * connect or disconnect events; the ConnectionHistory helpers that cap the history, group it by
 * calendar day, and encode or decode the file; and the JSON form of one event. Every malformed
 * input must fail with platform::json::DecodeError rather than decode into something else.
 */
#include <gtest/gtest.h>

#include "Platform/Foundation/JsonValue.h"
#include "PommelboxCore/Devices/ConnectionHistory.h"
#include "Support/DamagedJSON.h"

using namespace pommelbox;
using Bus = ConnectedDevice::Bus;
using platform::Calendar;

namespace {

// Monday 2024-03-04T00:00:00Z
constexpr double kMonday = 1709510400.0;

// Builds an event where only the date is required; the rest defaults to a connected USB keyboard.
ConnectionEvent event(double date, bool connected = true, std::string name = "Keyboard", Bus bus = Bus::usb) {
  return {date, connected, std::move(name), bus};
}

}  // namespace

// All steps share one tracker, so each row depends on the rows before it, and step i uses the date
// 100 + i.
TEST(ConnectionTracker, CountsReportsPerKey) {
  ConnectionTracker tracker;
  struct Step {
    const char* key;
    bool present;
    bool initial;
    std::optional<bool> event;  // connected flag of the event, if any
    std::int64_t countAfter;
  };
  const Step steps[] = {
      {"k", true, false, true, 1},                                    // first add: connect
      {"k", true, false, {}, 2},                                      // second report of the same device
      {"k", false, false, {}, 1},     {"k", false, false, false, 0},  // last report gone: disconnect
      {"never", false, false, {}, 0},                                 // removal of an unknown key
      {"i", true, true, {}, 1},                                       // initial scan: no connect event
      {"i", false, false, false, 0},                                  // but its removal is reported
      {"j", true, false, true, 1},    {"j", false, true, {}, 0},      // removal during an initial scan: silent
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const Step& s = steps[i];
    SCOPED_TRACE(i);
    const auto e = tracker.update(s.key, "Name", Bus::bluetooth, s.present, s.initial, 100.0 + static_cast<double>(i));
    ASSERT_EQ(e.has_value(), s.event.has_value());
    if (e) {
      // The expected date matches the step, so step 3 expects a disconnect at 103.
      EXPECT_EQ(*e, event(100.0 + static_cast<double>(i), *s.event, "Name", Bus::bluetooth));
    }
    EXPECT_EQ(tracker.count(s.key), s.countAfter);
    EXPECT_EQ(tracker.holds(s.key), s.countAfter > 0);
  }
}

TEST(ConnectionHistory, AppendKeepsTheNewestTwoThousand) {
  std::vector<ConnectionEvent> history;
  for (int i = 0; i < 1999; ++i) history.push_back(event(i));
  // Appending the 2000th event keeps everything, including the event dated 0.
  history = ConnectionHistory::append(event(1999), history);
  ASSERT_EQ(history.size(), 2000u);
  EXPECT_EQ(history.front().date, 0);
  // The 2001st event drops the oldest, so the dates now run from 1 to 2000.
  history = ConnectionHistory::append(event(2000), history);
  ASSERT_EQ(history.size(), 2000u);
  EXPECT_EQ(history.front().date, 1);
  EXPECT_EQ(history.back().date, 2000);
  // A longer history (from an older file) is cut back to the limit as well.
  std::vector<ConnectionEvent> longer(2100, event(0));
  // A list already over the cap, 2100 events here, is cut back to the newest 2000.
  EXPECT_EQ(ConnectionHistory::append(event(5), longer).size(), 2000u);
}

TEST(ConnectionHistory, ByDay) {
  const Calendar utc = Calendar::gregorian("UTC");
  const auto mon1 = event(kMonday + 3600), mon2 = event(kMonday + 7200), tue = event(kMonday + 86400 + 60);
  using Days = std::vector<ConnectionHistory::Day>;
  // The second argument limits how many events are returned, so an empty input or a limit of 0
  // gives no days.
  EXPECT_EQ(ConnectionHistory::byDay({}, 10, utc), Days{});
  EXPECT_EQ(ConnectionHistory::byDay({mon1, mon2, tue}, 0, utc), Days{});
  // Each day is keyed by its start in seconds, days come newest first, and events within a day
  // come newest first.
  EXPECT_EQ(ConnectionHistory::byDay({mon1, mon2, tue}, 10, utc),
            (Days{{kMonday + 86400, {tue}}, {kMonday, {mon2, mon1}}}));
  // With a limit of 2, only tue and mon2 are kept, and mon1 is left out.
  EXPECT_EQ(ConnectionHistory::byDay({mon1, mon2, tue}, 2, utc), (Days{{kMonday + 86400, {tue}}, {kMonday, {mon2}}}));
  // Only neighbours merge: out of date order a day can appear twice.
  EXPECT_EQ(ConnectionHistory::byDay({mon1, tue, mon2}, 10, utc),
            (Days{{kMonday, {mon2}}, {kMonday + 86400, {tue}}, {kMonday, {mon1}}}));
  // Days are the calendar's: 04:00Z and 06:00Z on Monday are one day in UTC
  // but Sunday 23:00 and Monday 01:00 in New York.
  const auto late = event(kMonday + 4 * 3600), early = event(kMonday + 6 * 3600);
  EXPECT_EQ(ConnectionHistory::byDay({late, early}, 10, utc).size(), 1u);
  // In New York, kMonday + 4 h is 23:00 on the day before, whose start is kMonday - 24 h + 5 h =
  // kMonday - 19 h. kMonday + 6 h is 01:00 local, whose day starts at kMonday + 5 h.
  EXPECT_EQ(ConnectionHistory::byDay({late, early}, 10, Calendar::gregorian("America/New_York")),
            (Days{{kMonday + 5 * 3600, {early}}, {kMonday - 19 * 3600, {late}}}));
}

TEST(ConnectionHistory, EventJSON) {
  const ConnectionEvent e{1709546400.0, true, "Magic Mouse", Bus::bluetooth};
  const nlohmann::json j = e;
  // nlohmann::json prints object keys in sorted order, which fixes this exact text.
  EXPECT_EQ(j.dump(), R"({"bus":"bluetooth","connected":true,"date":"2024-03-04T10:00:00Z","name":"Magic Mouse"})");
  EXPECT_EQ(connectionEventFromJSON(platform::json::ObjectReader(j)), e);

  // These are, in order: missing bus, unknown bus, non-boolean connected, numeric date, text that
  // is not a date, missing name, a date outside the year range, and a root that is not an object.
  const char* unreadable[] = {
      R"({"connected": true, "date": "2024-03-04T10:00:00Z", "name": "x"})",
      R"({"bus": "firewire", "connected": true, "date": "2024-03-04T10:00:00Z", "name": "x"})",
      R"({"bus": "usb", "connected": 1, "date": "2024-03-04T10:00:00Z", "name": "x"})",
      R"({"bus": "usb", "connected": true, "date": 1709546400, "name": "x"})",
      R"({"bus": "usb", "connected": true, "date": "yesterday", "name": "x"})",
      R"({"bus": "usb", "connected": true, "date": "2024-03-04T10:00:00Z"})",
      // In UTC this is in the year 10000, which the file could not hold once rewritten.
      R"({"bus": "usb", "connected": true, "date": "9999-12-31T23:59:59-01:00", "name": "x"})",
      R"([1])",
  };
  for (const char* text : unreadable)
    EXPECT_THROW((void)connectionEventFromJSON(platform::json::ObjectReader(nlohmann::json::parse(text))),
                 platform::json::DecodeError)
        << text;

  const std::vector<ConnectionEvent> events{e, {1709550000.0, false, "Hub", Bus::usb}};
  EXPECT_EQ(ConnectionHistory::decodeFile(ConnectionHistory::encodeFile(events)), events);
  // An empty history still writes the version field.
  EXPECT_EQ(ConnectionHistory::encodeFile({}).dump(), R"({"events":[],"version":1})");
  // A file without a version is rejected even when its events are fine.
  EXPECT_THROW((void)ConnectionHistory::decodeFile(nlohmann::json::parse(R"({"events": []})")),
               platform::json::DecodeError);
  EXPECT_THROW((void)ConnectionHistory::decodeFile(nlohmann::json::parse(R"({"version": 1, "events": {}})")),
               platform::json::DecodeError);
  // A version too large for a 64-bit integer is rejected rather than wrapped around.
  EXPECT_THROW(
      (void)ConnectionHistory::decodeFile(nlohmann::json::parse(R"({"version": 18446744073709551615, "events": []})")),
      platform::json::DecodeError);
  // The error names the field from the file's root.
  try {
    (void)ConnectionHistory::decodeFile(nlohmann::json::parse(
        R"({"version": 1, "events": [{"bus": "usb", "connected": true, "date": "2024-03-04T10:00:00Z", "name": "x"},
                                      {"bus": "firewire", "connected": true, "date": "2024-03-04T10:00:00Z", "name": "y"}]})"));
    ADD_FAILURE() << "decoded";
  } catch (const platform::json::DecodeError& error) {
    // The error path includes the array index, so it points at the second event's bus.
    EXPECT_EQ(error.path(), "events[1].bus");
  }
}

TEST(ConnectionHistory, DamagedDocumentsFailCleanly) {
  const std::string good =
      ConnectionHistory::encodeFile({event(kMonday), event(kMonday + 60, false, "Hub", Bus::thunderbolt)}).dump();
  // The helper builds damaged copies of a valid file; each copy must either decode or throw
  // DecodeError, and at least one must still decode.
  const int decoded = testing_support::decodeDamagedJSON(
      good, 22, "{}[]\",:0-9.aenlrstuTZ", [](const nlohmann::json& doc) { (void)ConnectionHistory::decodeFile(doc); });
  EXPECT_GT(decoded, 0);
}
