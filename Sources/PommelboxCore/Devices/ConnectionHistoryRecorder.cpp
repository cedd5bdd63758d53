#include "PommelboxCore/Devices/ConnectionHistoryRecorder.h"

#include <nlohmann/json.hpp>

namespace pommelbox {

namespace {

struct ConnectionHistoryDocument {
  std::vector<ConnectionEvent> events;
};

[[maybe_unused]] void to_json(nlohmann::json& j, const ConnectionHistoryDocument& d) {
  j = ConnectionHistory::encodeFile(d.events);
}
[[maybe_unused]] void from_json(const nlohmann::json& j, ConnectionHistoryDocument& d) {
  d.events = ConnectionHistory::decodeFile(j);
}

}  // namespace

ConnectionHistoryRecorder::ConnectionHistoryRecorder(PrivateJSONFile file, std::function<double()> clock)
    : file_(std::move(file)), clock_(std::move(clock)) {
  if (auto document = file_.load<ConnectionHistoryDocument>()) events_ = std::move(document->events);
}

std::optional<ConnectionEvent> ConnectionHistoryRecorder::handle(const ConnectionSignal& signal) {
  auto event = tracker_.update(signal.key, signal.name, signal.bus, signal.present, signal.initial, clock_());
  if (!event) return std::nullopt;
  events_ = ConnectionHistory::append(*event, std::move(events_));
  // A failed write keeps the event in memory; the next one writes it too.
  file_.save(ConnectionHistoryDocument{events_}, /*excludeFromBackup=*/false, /*pretty=*/true);
  return event;
}

}  // namespace pommelbox
