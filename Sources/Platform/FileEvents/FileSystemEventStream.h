#pragma once
// A stream of file-system events for everything under one folder, delivered
// in batches. On Linux it watches every folder of the tree with inotify
// (new folders are picked up as they appear) and batches what arrives within
// the stream's latency.
//
// Linux keeps no journal of past events, so the process keeps its own: the
// events its streams saw and the stretches of ids during which each root was
// watched. It is process-wide on purpose, as the system's journal is: a
// stream restarted by any part of the process replays from it. A stream started "since" an id replays the events after
// it when a stream of this process watched its root without a gap from that id until now (one stopped just before
// counts, so a client may restart its stream); otherwise, as for an id saved by an earlier run, it starts with one
// event on the root flagged mustScanSubDirs | userDropped, which tells its client that the history was lost. Either way
// historyDone follows. Ids count on from the wall clock in microseconds, so they grow across runs.
//
// inotify needs a watch per folder, from a per-user limit. Folders the stream
// could not watch when it started go without live changes (the client has
// just walked them, and asking for a rescan would only run into the same
// limit again); a folder that appears later and cannot be watched is
// reported flagged mustScanSubDirs | userDropped.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

namespace fs_event_flags {
inline constexpr std::uint32_t mustScanSubDirs = 1u << 0;
inline constexpr std::uint32_t userDropped = 1u << 1;
inline constexpr std::uint32_t kernelDropped = 1u << 2;
inline constexpr std::uint32_t eventIdsWrapped = 1u << 3;
inline constexpr std::uint32_t historyDone = 1u << 4;
inline constexpr std::uint32_t rootChanged = 1u << 5;
inline constexpr std::uint32_t itemCreated = 1u << 8;
inline constexpr std::uint32_t itemRemoved = 1u << 9;
inline constexpr std::uint32_t itemMetadataChanged = 1u << 10;
inline constexpr std::uint32_t itemRenamed = 1u << 11;
inline constexpr std::uint32_t itemModified = 1u << 12;
inline constexpr std::uint32_t itemIsFile = 1u << 16;
inline constexpr std::uint32_t itemIsDir = 1u << 17;
}  // namespace fs_event_flags

struct FileSystemEvent {
  std::string path;
  std::uint32_t flags = 0;
  std::uint64_t id = 0;
};

class FileSystemEventStream {
 public:
  class Control;  // the face tests play the kernel with: FileSystemEventStreamControl.h

  using Handler = std::function<void(std::vector<FileSystemEvent>)>;
  // Runs a delivery; the stream's owner passes its serial queue here.
  using Executor = std::function<void(std::function<void()>)>;

  FileSystemEventStream(std::string root, std::optional<std::uint64_t> since, double latency, Executor deliver,
                        Handler handler);
  ~FileSystemEventStream();
  FileSystemEventStream(const FileSystemEventStream&) = delete;
  FileSystemEventStream& operator=(const FileSystemEventStream&) = delete;

  // False when the root cannot be watched.
  [[nodiscard]] bool start();
  // No delivery starts after stop() returns.
  void stop();

  // The newest id handed out.
  static std::uint64_t currentEventID();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace platform
