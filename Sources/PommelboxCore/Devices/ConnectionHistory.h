#pragma once
// When devices were connected and disconnected: the event record, the
// tracker that turns repeated presence reports into one event each way, and
// the bounded history with its grouping by day.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Json.h"
#include "PommelboxCore/Devices/ConnectedDevice.h"

namespace platform::json {
class ObjectReader;
}  // namespace platform::json

namespace pommelbox {

struct ConnectionEvent {
  double date = 0;  // seconds since 1970
  bool connected = false;
  std::string name;
  ConnectedDevice::Bus bus = ConnectedDevice::Bus::usb;
  bool operator==(const ConnectionEvent&) const = default;
};

// JSON form {"bus", "connected", "date", "name"}, the date as ISO-8601 text;
// every key required. Decoding throws platform::json::DecodeError on
// anything else.
void to_json(platform::json::Value& j, const ConnectionEvent& event);
ConnectionEvent connectionEventFromJSON(const platform::json::ObjectReader& reader);

class ConnectionTracker {
 public:
  // Counts the live reports per device key; a connect event when a key first
  // shows up, a disconnect event when its last report goes away. Reports of
  // a source's initial scan move the counts but produce no event.
  std::optional<ConnectionEvent> update(const std::string& key, const std::string& name, ConnectedDevice::Bus bus,
                                        bool present, bool initial, double at);

  // The live report count of a key (0 when absent).
  std::int64_t count(const std::string& key) const;
  bool holds(const std::string& key) const { return counts_.contains(key); }

 private:
  std::map<std::string, std::int64_t> counts_;
};

namespace ConnectionHistory {

inline constexpr std::size_t maxEntries = 2000;

struct Day {
  double day = 0;                       // start of the calendar day
  std::vector<ConnectionEvent> events;  // newest first
  bool operator==(const Day&) const = default;
};

// The history with the event appended, cut to the newest maxEntries.
std::vector<ConnectionEvent> append(const ConnectionEvent& event, std::vector<ConnectionEvent> history);
// The last `limit` events grouped by day, newest day first; only neighbouring
// events of one day are merged.
std::vector<Day> byDay(const std::vector<ConnectionEvent>& history, std::size_t limit,
                       const platform::Calendar& calendar);

// "connection-history.json": {"events": [...oldest first], "version": 1}.
// `decodeFile` throws platform::json::DecodeError for a document of any
// other form.
platform::json::Value encodeFile(const std::vector<ConnectionEvent>& events);
std::vector<ConnectionEvent> decodeFile(const platform::json::Value& document);

}  // namespace ConnectionHistory

}  // namespace pommelbox
