#pragma once
// The control face of a file-system event stream: how tests play the kernel
// around it. Included by tests and by the stream itself, never by product
// code.

#include <cstddef>
#include <memory>

#include "Platform/FileEvents/FileSystemEventStream.h"

namespace platform {

class FileSystemEventStream::Control {
 public:
  // The control face of `stream`.
  static Control of(FileSystemEventStream& stream) { return Control(stream.state_); }

  // While paused the stream reads nothing, so the kernel queue fills up and
  // overflows as it would under a burst of changes.
  void setReadingPaused(bool paused);
  // Before start(): the stream may add at most this many watches, as if the
  // user's inotify limit were reached.
  void setWatchLimit(std::size_t limit);

 private:
  explicit Control(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

// The control face of `stream`, for tests.
inline FileSystemEventStream::Control controlOf(FileSystemEventStream& stream) {
  return FileSystemEventStream::Control::of(stream);
}

}  // namespace platform
