#pragma once
// A running program of the product, findable by other processes: while a
// program holds its lock, "<bundle identifier>.lock" in the per-user runtime
// folder carries an advisory lock (flock) and the holder's process id. The
// lock goes with the process: when it ends, however it ends, the system
// releases it, and the file left behind is stale, which is no running
// program. A program's main takes the lock for its bundle identifier and
// keeps it for its life:
//
//   auto lock = platform::ProcessLock::acquire("net.pommelfield.pommelbox");
//   if (lock.status() == platform::ProcessLock::Status::heldElsewhere) { ... lock.otherHolder() ... }
//
// The runtime folder is the one distributed notifications use
// (DistributedNotificationCenter::defaultFolder()); it must be one the user
// can trust (PrivateFolder.h: 0700, ours, on a path nobody else can change),
// else nothing is locked or found there. Lock files are never removed:
// removing one while another process opens it would let two processes hold
// "the" lock.
//
// The descriptor is not inherited by programs this process starts.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class [[nodiscard]] ProcessLock {
 public:
  enum class Status {
    held,           // this process holds the lock
    heldElsewhere,  // another live process holds it (otherHolder())
    failed,         // an unusable name or folder, or the file could not be opened (failureReason())
  };

  static constexpr const char* fileSuffix = ".lock";

  // Takes the lock of `bundleIdentifier` in `folder` (empty: the default
  // runtime folder, made when missing). The name must be usable as one plain
  // file name.
  static ProcessLock acquire(const std::string& bundleIdentifier, const std::string& folder = {});

  // The process id of the live holder of `bundleIdentifier`'s lock in
  // `folder`; none when nobody holds it (no file, a stale one, a missing or
  // unusable folder) or the holder's id cannot be read. Looking makes
  // nothing.
  static std::optional<std::int32_t> holder(const std::string& bundleIdentifier, const std::string& folder);

  // Every live holder in `folder`, by bundle identifier; none in a missing
  // folder, which looking does not make.
  struct Holder {
    std::string bundleIdentifier;
    std::int32_t processIdentifier = 0;
    bool operator==(const Holder&) const = default;
  };
  static std::vector<Holder> holders(const std::string& folder);

  // Whether `name` can name a lock file: not empty, at most 200 bytes,
  // letters, digits, ".", "-" and "_" only, not starting with ".".
  static bool isValidName(const std::string& name);

  ProcessLock(ProcessLock&& other) noexcept;
  ProcessLock& operator=(ProcessLock&& other) noexcept;
  ProcessLock(const ProcessLock&) = delete;
  ProcessLock& operator=(const ProcessLock&) = delete;
  ~ProcessLock();

  Status status() const { return status_; }
  bool isHeld() const { return status_ == Status::held; }
  // heldElsewhere: the holder's process id, 0 when it could not be read.
  std::int32_t otherHolder() const { return otherHolder_; }
  const std::string& failureReason() const { return failure_; }
  const std::string& path() const { return path_; }

 private:
  // Gives the lock up (the file stays). A moved-from lock holds nothing.
  void release();

  ProcessLock(Status status, std::string path) : status_(status), path_(std::move(path)) {}

  Status status_;
  std::string path_;
  int fd_ = -1;
  std::int32_t otherHolder_ = 0;
  std::string failure_;
};

}  // namespace platform
