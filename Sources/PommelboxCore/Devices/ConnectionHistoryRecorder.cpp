/*
 * Connects the sources, tracker, event list and file. start() wires every source to receive();
 * receive() runs each signal through the tracker at the clock's time and, when an event results,
 * appends it and saves. The event list is a published value, so each set notifies observers.
 * save() loads the file first when it is not loaded yet and puts the stored events ahead of the
 * ones in memory, so a file that could not be read earlier is not overwritten by a history that
 * never saw it.
 */
#include "PommelboxCore/Devices/ConnectionHistoryRecorder.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/JsonValue.h"

namespace pommelbox {

std::shared_ptr<ConnectionHistoryRecorder> ConnectionHistoryRecorder::create(Dependencies dependencies) {
  return std::make_shared<ConnectionHistoryRecorder>(platform::Passkey<ConnectionHistoryRecorder>{},
                                                     std::move(dependencies));
}

ConnectionHistoryRecorder::ConnectionHistoryRecorder(platform::Passkey<ConnectionHistoryRecorder>,
                                                     Dependencies dependencies)
    : sources_(std::move(dependencies.sources)), clock_(std::move(dependencies.clock)) {
  // With no file, file_ stays null and save() reports success without writing anything.
  if (!dependencies.file) return;
  file_ = std::make_unique<StoreFile>(std::move(*dependencies.file), "connection history");
  file_->load([this](const platform::json::Value& d) { events_.set(ConnectionHistory::decodeFile(d)); });
}

std::shared_ptr<ConnectionHistoryRecorder> ConnectionHistoryRecorder::ephemeral() {
  return create({Sources{}, std::nullopt, platform::wallClockNow});
}

void ConnectionHistoryRecorder::start() {
  if (started_) return;
  started_ = true;
  // The callbacks hold only a weak reference, so sources keep no recorder alive; a signal that
  // arrives after the recorder is gone is dropped.
  const std::weak_ptr<ConnectionHistoryRecorder> weak = weak_from_this();
  for (const auto& source : sources_) {
    source->start([weak](const ConnectionSignal& signal) {
      if (const auto recorder = weak.lock()) (void)recorder->receive(signal);
    });
  }
}

std::optional<ConnectionEvent> ConnectionHistoryRecorder::receive(const ConnectionSignal& signal) {
  auto event = tracker_.update(signal.key, signal.name, signal.bus, signal.present, signal.initial, clock_());
  if (!event) return std::nullopt;
  events_.set(ConnectionHistory::append(*event, events_.get()));
  save();
  return event;
}

void ConnectionHistoryRecorder::clear() {
  events_.set({});
  save();
}

bool ConnectionHistoryRecorder::save() {
  if (!file_) return true;
  if (!file_->isLoaded()) {
    file_->load([this](const platform::json::Value& d) {
      std::vector<ConnectionEvent> merged = ConnectionHistory::decodeFile(d);
      // The stored events go first and the ones in memory are appended after them, cut to
      // maxEntries by append.
      for (const ConnectionEvent& e : events_.get()) merged = ConnectionHistory::append(e, std::move(merged));
      events_.set(std::move(merged));
    });
  }
  // Kept out of backups: it is a log of this Mac's hardware, rebuilt by use.
  return file_->save([this] { return ConnectionHistory::encodeFile(events_.get()); }, /*excludeFromBackup=*/true,
                     /*pretty=*/true);
}

// When nothing is pending this succeeds without touching the file.
bool ConnectionHistoryRecorder::flush() { return !hasUnsavedChanges() || save(); }

}  // namespace pommelbox
