#pragma once
// Keeps the connection history: turns the presence signals of the
// connection sources into events and keeps them in "connection-history.json".

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "PommelboxCore/Devices/ConnectionHistory.h"
#include "PommelboxCore/Notes/PrivateJSONFile.h"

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

 private:
  PrivateJSONFile file_;
  std::function<double()> clock_;
  ConnectionTracker tracker_;
  std::vector<ConnectionEvent> events_;
};

}  // namespace pommelbox
