#pragma once
// Keeps the connection history: turns the presence signals of the
// connection sources into events and keeps them in "connection-history.json".
// An event that could not be written stays pending and goes with the next
// write (the next event or a flush); while the file cannot be read, nothing
// replaces it, and its events come before the new ones once it can.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "PommelboxCore/Devices/ConnectionHistory.h"
#include "PommelboxCore/Notes/StoreFile.h"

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

class ConnectionHistoryRecorder {
 public:
  inline static constexpr const char* fileName = "connection-history.json";

  // Starts with an empty tracker and loads the event list; an unusable file
  // gives an empty history (an undecodable one is set aside by the file).
  ConnectionHistoryRecorder(PrivateJSONFile file, std::function<double()> clock);
  ConnectionHistoryRecorder(const ConnectionHistoryRecorder&) = delete;
  ConnectionHistoryRecorder& operator=(const ConnectionHistoryRecorder&) = delete;

  const std::vector<ConnectionEvent>& events() const { return events_; }  // oldest first

  // The event the signal produced, if any; it is appended and the file saved.
  std::optional<ConnectionEvent> handle(const ConnectionSignal& signal);

  // Writes events that an earlier save could not; true when the file holds
  // them.
  bool flush();
  bool hasUnsavedChanges() const { return file_.hasUnsavedChanges(); }

 private:
  bool save();

  StoreFile file_;
  std::function<double()> clock_;
  ConnectionTracker tracker_;
  std::vector<ConnectionEvent> events_;
};

}  // namespace pommelbox
