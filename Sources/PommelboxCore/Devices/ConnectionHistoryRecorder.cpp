#include "PommelboxCore/Devices/ConnectionHistoryRecorder.h"

#include <nlohmann/json.hpp>

namespace pommelbox {

ConnectionHistoryRecorder::ConnectionHistoryRecorder(PrivateJSONFile file, std::function<double()> clock)
    : file_(std::move(file)), clock_(std::move(clock)) {
  file_.loadDocument([this](const nlohmann::json& d) { events_ = ConnectionHistory::decodeFile(d); });
}

std::optional<ConnectionEvent> ConnectionHistoryRecorder::handle(const ConnectionSignal& signal) {
  auto event = tracker_.update(signal.key, signal.name, signal.bus, signal.present, signal.initial, clock_());
  if (!event) return std::nullopt;
  events_ = ConnectionHistory::append(*event, std::move(events_));
  // A failed write keeps the event in memory; the next one writes it too.
  file_.saveDocument([this] { return ConnectionHistory::encodeFile(events_); }, /*excludeFromBackup=*/false,
                     /*pretty=*/true);
  return event;
}

}  // namespace pommelbox
