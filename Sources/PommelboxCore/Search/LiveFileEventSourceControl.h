#pragma once
// The control face of the live file-event source: the stream it runs, for
// tests that play the kernel around it (FileSystemEventStreamControl.h).
// Included by tests, never by product code.

#include <mutex>

#include "PommelboxCore/Search/LiveFileEventSource.h"

namespace pommelbox {

class LiveFileEventSource::Control {
 public:
  explicit Control(LiveFileEventSource& source) : source_(source) {}

  // The running stream, none while stopped. It goes with the next stop().
  platform::FileSystemEventStream* runningStream() const {
    const std::lock_guard guard(source_.lock_);
    return source_.stream_.get();
  }

 private:
  LiveFileEventSource& source_;
};

// The control face of `source`, for tests.
inline LiveFileEventSource::Control controlOf(LiveFileEventSource& source) {
  return LiveFileEventSource::Control(source);
}

}  // namespace pommelbox
