/*
 * Wraps the platform file-system event stream. start() replaces any running stream with a new one
 * whose jobs are posted to this source's serial queue; each batch's platform flags are converted
 * before the batch is handed on. The mutex guards only the stream pointer: the stream is built and
 * started outside it, and stop() takes the pointer out under the lock before stopping the stream.
 */
#include "PommelboxCore/Search/LiveFileEventSource.h"

#include "Platform/FileEvents/FileSystemEventStream.h"
#include "Platform/Foundation/DispatchQueue.h"

namespace pommelbox {

LiveFileEventSource::LiveFileEventSource(double latency)
    : latency_(latency), queue_(std::make_unique<platform::DispatchQueue>("pommelbox.search.fsevents")) {}

LiveFileEventSource::~LiveFileEventSource() {
  // The stream is stopped before the queue is released, the reverse of the order in which start()
  // sets them up.
  stop();
  queue_.reset();
}

std::uint64_t LiveFileEventSource::currentEventID() { return platform::FileSystemEventStream::currentEventID(); }

FileEventFlags LiveFileEventSource::flags(std::uint32_t p) {
  namespace f = platform::fs_event_flags;
  std::int64_t raw = 0;
  // Three platform conditions (user drop, kernel drop, wrapped ids) all map to dropped, which
  // LiveIndex::apply treats as a reason to rebuild.
  const std::pair<std::uint32_t, std::int64_t> table[] = {
      {f::itemCreated, FileEventFlags::created},
      {f::itemRemoved, FileEventFlags::removed},
      {f::itemRenamed, FileEventFlags::renamed},
      {f::itemModified, FileEventFlags::modified},
      {f::itemIsDir, FileEventFlags::isDirectory},
      {f::itemIsFile, FileEventFlags::isFile},
      {f::mustScanSubDirs, FileEventFlags::mustScanSubDirs},
      {f::historyDone, FileEventFlags::historyDone},
      {f::rootChanged, FileEventFlags::rootChanged},
      {f::userDropped, FileEventFlags::dropped},
      {f::kernelDropped, FileEventFlags::dropped},
      {f::eventIdsWrapped, FileEventFlags::dropped},
  };
  for (const auto& [platformFlag, flag] : table) {
    if (p & platformFlag) raw |= flag;
  }
  return raw;
}

bool LiveFileEventSource::start(const std::string& root, std::optional<std::uint64_t> since, Handler handler) {
  stop();
  // The stream's scheduling callback captures a weak handle to the queue, not the owning pointer.
  const platform::WeakDispatchQueue queue(*queue_);
  auto stream = std::make_unique<platform::FileSystemEventStream>(
      root, since, latency_, [queue](std::function<void()> job) { queue.async(std::move(job)); },
      [handler = std::move(handler)](std::vector<platform::FileSystemEvent> events) {
        std::vector<FileEvent> converted;
        converted.reserve(events.size());
        // Paths are moved out of the platform events, flags() converts the bit set, and ids pass
        // through unchanged.
        for (platform::FileSystemEvent& e : events) converted.push_back({std::move(e.path), flags(e.flags), e.id});
        handler(std::move(converted));
      });
  // On failure the new stream is discarded and stream_ stays empty, since the stop() call above
  // already cleared it.
  if (!stream->start()) return false;
  std::lock_guard guard(lock_);
  stream_ = std::move(stream);
  return true;
}

void LiveFileEventSource::stop() {
  std::unique_ptr<platform::FileSystemEventStream> stream;
  {
    std::lock_guard guard(lock_);
    // Only the pointer swap is guarded; the stream itself is stopped after the lock is released.
    stream = std::move(stream_);
  }
  if (stream) stream->stop();
}

}  // namespace pommelbox
