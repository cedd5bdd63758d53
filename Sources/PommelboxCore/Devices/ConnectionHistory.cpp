/*
 * Codes connection events to and from JSON, counts live presence reports per device key to produce
 * connect and disconnect events, and keeps the bounded event list with its grouping by day.
 * ConnectionTracker holds the only state here, a map of counts. append and byDay work on an
 * oldest-first vector without keeping anything, and encodeFile and decodeFile wrap that vector in
 * the store's list document.
 */
#include "PommelboxCore/Devices/ConnectionHistory.h"

#include "Platform/Foundation/JsonValue.h"
#include "PommelboxCore/Storage/PrivateJSONFile.h"
#include "PommelboxCore/Storage/StoreCoding.h"

namespace pommelbox {

using json = platform::json::Value;

void to_json(json& j, const ConnectionEvent& event) {
  j = json{{"date", json_dates::encode(event.date)},
           {"connected", event.connected},
           {"name", event.name},
           {"bus", std::string(toRaw(event.bus))}};
}

ConnectionEvent connectionEventFromJSON(const platform::json::ObjectReader& r) {
  return ConnectionEvent{json_dates::read(r, "date"), r.boolean("connected"), r.text("name"),
                         r.parsed("bus", fromRaw<ConnectedDevice::Bus>, "a bus (usb, thunderbolt or bluetooth)")};
}

std::optional<ConnectionEvent> ConnectionTracker::update(const std::string& key, const std::string& name,
                                                         ConnectedDevice::Bus bus, bool present, bool initial,
                                                         double at) {
  auto it = counts_.find(key);
  // A key not in the map counts as 0.
  const std::int64_t old = it == counts_.end() ? 0 : it->second;
  if (present) {
    counts_[key] = old + 1;
    // Only the step from 0 to 1 outside an initial scan makes a connect event; e.g. two reports of
    // one key give counts 1 then 2 and a single event.
    if (old == 0 && !initial) return ConnectionEvent{at, true, name, bus};
    return std::nullopt;
  }
  // A removal with more than one report left only decrements; e.g. count 2 becomes 1 with no
  // event.
  if (old - 1 >= 1) {
    it->second = old - 1;
    return std::nullopt;
  }
  // The key is erased rather than left at 0, so holds() is false once no report remains; removing
  // an unknown key changes nothing and produces no event.
  if (it != counts_.end()) counts_.erase(it);
  if (old >= 1 && !initial) return ConnectionEvent{at, false, name, bus};
  return std::nullopt;
}

std::int64_t ConnectionTracker::count(const std::string& key) const {
  auto it = counts_.find(key);
  return it == counts_.end() ? 0 : it->second;
}

std::vector<ConnectionEvent> ConnectionHistory::append(const ConnectionEvent& event,
                                                       std::vector<ConnectionEvent> history) {
  history.push_back(event);
  // Drops the oldest from the front; e.g. with 2000 entries, appending makes 2001 and the first
  // one is erased.
  if (history.size() > maxEntries) history.erase(history.begin(), history.end() - maxEntries);
  return history;
}

std::vector<ConnectionHistory::Day> ConnectionHistory::byDay(const std::vector<ConnectionEvent>& history,
                                                             std::size_t limit, const platform::Calendar& calendar) {
  std::vector<Day> days;
  const std::size_t take = std::min(limit, history.size());
  for (std::size_t i = 0; i < take; ++i) {
    // Walks from the end, so events and days both come out newest first.
    const ConnectionEvent& event = history[history.size() - 1 - i];
    // A date the calendar cannot place keeps its own instant as its day.
    const double day = calendar.startOfDay(event.date).value_or(event.date);
    // Only the last group is compared, so a day that recurs after a different day starts a new
    // group.
    if (!days.empty() && days.back().day == day) {
      days.back().events.push_back(event);
    } else {
      days.push_back({day, {event}});
    }
  }
  return days;
}

json ConnectionHistory::encodeFile(const std::vector<ConnectionEvent>& events) {
  return store_coding::listDocument("events", events);
}

std::vector<ConnectionEvent> ConnectionHistory::decodeFile(const json& document) {
  return store_coding::listFromDocument(document, "events", connectionEventFromJSON);
}

}  // namespace pommelbox
