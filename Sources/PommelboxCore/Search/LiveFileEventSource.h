#pragma once
// The app's file-event source: the platform's event stream for one root,
// with batches delivered on a serial queue of its own
// ("pommelbox.search.fsevents") and flags turned into FileEventFlags. Tests
// reach the stream through LiveFileEventSourceControl.h.

#include <memory>
#include <mutex>

#include "PommelboxCore/Search/FileEvent.h"

namespace platform {
class DispatchQueue;
class FileSystemEventStream;
}  // namespace platform

namespace pommelbox {

class LiveFileEventSource final : public FileEventSource {
 public:
  class Control;  // what tests see of it: LiveFileEventSourceControl.h

  // `latency`: how long the stream gathers events into one batch.
  explicit LiveFileEventSource(double latency = 0.3);
  ~LiveFileEventSource() override;

  std::uint64_t currentEventID() override;
  [[nodiscard]] bool start(const std::string& root, std::optional<std::uint64_t> since, Handler handler) override;
  void stop() override;

  static FileEventFlags flags(std::uint32_t platformFlags);

 private:
  double latency_;
  std::unique_ptr<platform::DispatchQueue> queue_;
  std::mutex lock_;
  std::unique_ptr<platform::FileSystemEventStream> stream_;
};

}  // namespace pommelbox
