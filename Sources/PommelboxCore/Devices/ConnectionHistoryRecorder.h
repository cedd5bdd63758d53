#pragma once
// Keeps the connection history: starts the connection sources, turns their
// presence signals into events and keeps them in "connection-history.json".
// An event that could not be written stays pending and goes with the next
// write (the next event, a clear or a flush); while the file cannot be read,
// nothing replaces it, and its events come before the new ones once it can.
//
// The tracker lives only in memory and starts empty at each launch, so the
// devices attached at launch leave no line; clearing the history keeps it,
// so a device attached before a clear still logs its disconnection.
//
// Main thread only: the sources report there, and every save is written
// there, synchronously, at each event.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/Passkey.h"
#include "Platform/Foundation/Published.h"
#include "PommelboxCore/Devices/ConnectionHistory.h"
#include "PommelboxCore/Storage/StoreFile.h"

namespace pommelbox {

// A presence report of one device from a connection source.
struct ConnectionSignal {
  std::string key;
  std::string name;
  ConnectedDevice::Bus bus = ConnectedDevice::Bus::usb;
  bool present = false;  // added (true) or removed (false)
  bool initial = false;  // part of the scan a source makes when it starts
  bool operator==(const ConnectionSignal&) const = default;
};

using ConnectionReport = std::function<void(const ConnectionSignal&)>;

// A watcher of devices coming and going; reports arrive on the main thread.
class ConnectionEventSource {
 public:
  virtual ~ConnectionEventSource() = default;
  // Starts watching and keeps `report` for the source's life; a second call
  // does nothing. There is no stop.
  virtual void start(ConnectionReport report) = 0;
};

class ConnectionHistoryRecorder final : public platform::ObservableObject,
                                        public std::enable_shared_from_this<ConnectionHistoryRecorder> {
 public:
  inline static constexpr const char* fileName = "connection-history.json";

  using Sources = std::vector<std::shared_ptr<ConnectionEventSource>>;

  struct Dependencies {
    Sources sources;
    // Without a file nothing is read or written.
    std::optional<PrivateJSONFile> file;
    std::function<double()> clock;
  };

  // Starts with an empty tracker and loads the event list; an unusable file
  // gives an empty history (an undecodable one is set aside by the file).
  // Starts no source.
  static std::shared_ptr<ConnectionHistoryRecorder> create(Dependencies dependencies);
  // Keeps nothing: no sources, no file, the current date.
  // For code that must touch nothing of the user's, such as a test.
  static std::shared_ptr<ConnectionHistoryRecorder> ephemeral();

  ConnectionHistoryRecorder(platform::Passkey<ConnectionHistoryRecorder>, Dependencies dependencies);
  ConnectionHistoryRecorder(const ConnectionHistoryRecorder&) = delete;
  ConnectionHistoryRecorder& operator=(const ConnectionHistoryRecorder&) = delete;

  // Oldest first; at most ConnectionHistory::maxEntries once an event has
  // been recorded.
  const std::vector<ConnectionEvent>& events() const { return events_.get(); }
  platform::Published<std::vector<ConnectionEvent>>& eventsPublisher() { return events_; }

  // Starts every source once, in order, each reporting to receive() through
  // a weak reference. Needs the recorder to be held by a shared_ptr.
  void start();

  // The event the signal produced, if any; it is appended and the file saved.
  std::optional<ConnectionEvent> receive(const ConnectionSignal& signal);

  // Empties the history and saves the empty list; the tracker is kept.
  void clear();

  // Writes events that an earlier save could not; true when the file holds
  // them (or there is no file).
  bool flush();
  bool hasUnsavedChanges() const { return file_ && file_->hasUnsavedChanges(); }

 private:
  bool save();

  Sources sources_;
  std::unique_ptr<StoreFile> file_;
  std::function<double()> clock_;
  ConnectionTracker tracker_;
  platform::Published<std::vector<ConnectionEvent>> events_{this};
  bool started_ = false;
};

}  // namespace pommelbox
