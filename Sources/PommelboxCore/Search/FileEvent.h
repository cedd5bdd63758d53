#pragma once
// The file-system event vocabulary shared by the event source and the live
// index overlay.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pommelbox {

struct FileEventFlags {
  std::int64_t rawValue = 0;

  static constexpr std::int64_t created = 0x1;
  static constexpr std::int64_t removed = 0x2;
  static constexpr std::int64_t renamed = 0x4;
  static constexpr std::int64_t modified = 0x8;
  static constexpr std::int64_t isDirectory = 0x10;
  static constexpr std::int64_t mustScanSubDirs = 0x20;
  static constexpr std::int64_t historyDone = 0x40;
  static constexpr std::int64_t rootChanged = 0x80;
  static constexpr std::int64_t dropped = 0x100;
  static constexpr std::int64_t isFile = 0x200;

  constexpr FileEventFlags() = default;
  constexpr FileEventFlags(std::int64_t raw) : rawValue(raw) {}  // NOLINT: a union of flags reads naturally
  constexpr bool contains(std::int64_t flag) const { return (rawValue & flag) == flag; }
  constexpr bool containsAny(std::int64_t flags) const { return (rawValue & flags) != 0; }
  bool operator==(const FileEventFlags&) const = default;
};

struct FileEvent {
  std::string path;
  FileEventFlags flags;
  std::uint64_t id = 0;
  bool operator==(const FileEvent&) const = default;
};

// Throws nothing: a stream that cannot start answers false.
class FileEventSource {
 public:
  using Handler = std::function<void(std::vector<FileEvent>)>;
  virtual ~FileEventSource() = default;

  // The newest event id of the stream at the moment of the call.
  virtual std::uint64_t currentEventID() = 0;
  // Stops a running stream, then delivers batches for everything under
  // `root` to `handler` on the source's own queue; with `since`, events
  // after that id come first. False when the stream could not start.
  [[nodiscard]] virtual bool start(const std::string& root, std::optional<std::uint64_t> since, Handler handler) = 0;
  virtual void stop() = 0;
};

}  // namespace pommelbox
