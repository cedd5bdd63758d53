#include "PommelboxCore/Devices/ConnectionHistoryRecorder.h"

#include "Platform/Foundation/JsonValue.h"

namespace pommelbox {

ConnectionHistoryRecorder::ConnectionHistoryRecorder(PrivateJSONFile file, std::function<double()> clock)
    : file_(std::move(file), "connection history"), clock_(std::move(clock)) {
  file_.load([this](const platform::json::Value& d) { events_ = ConnectionHistory::decodeFile(d); });
}

std::optional<ConnectionEvent> ConnectionHistoryRecorder::handle(const ConnectionSignal& signal) {
  auto event = tracker_.update(signal.key, signal.name, signal.bus, signal.present, signal.initial, clock_());
  if (!event) return std::nullopt;
  events_ = ConnectionHistory::append(*event, std::move(events_));
  save();
  return event;
}

bool ConnectionHistoryRecorder::save() {
  if (!file_.isLoaded()) {
    file_.load([this](const platform::json::Value& d) {
      std::vector<ConnectionEvent> merged = ConnectionHistory::decodeFile(d);
      for (const ConnectionEvent& e : events_) merged = ConnectionHistory::append(e, std::move(merged));
      events_ = std::move(merged);
    });
  }
  return file_.save([this] { return ConnectionHistory::encodeFile(events_); }, /*excludeFromBackup=*/false,
                    /*pretty=*/true);
}

bool ConnectionHistoryRecorder::flush() { return !file_.hasUnsavedChanges() || save(); }

}  // namespace pommelbox
