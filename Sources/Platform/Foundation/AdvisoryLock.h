#pragma once
// An exclusive advisory lock (flock(2)) on a file or folder, held for the
// object's lifetime. Writers in any process that ask for the same lock take
// turns; it keeps out nobody who does not ask.
//
// The wait for another holder is bounded: a holder that is stopped or hung
// must not stall every writer behind it for ever.
//
//   auto lock = platform::AdvisoryLock::acquire(folder, {.timeout = 2.0});
//   if (!lock) return refuse(lock.error().message);

#include <functional>
#include <string>

#include "Platform/Foundation/Result.h"

namespace platform {

struct AdvisoryLockWait {
  double timeout = 2.0;               // seconds of waiting for another holder
  std::function<double()> clock;      // monotonic seconds; none: the uptime clock
  std::function<void(double)> pause;  // waits that many seconds; none: sleeps
};

class AdvisoryLock {
 public:
  using Wait = AdvisoryLockWait;

  // The lock; fails when `path` cannot be opened, or when another holder
  // kept it for the whole time-out (the error's code is then EWOULDBLOCK).
  [[nodiscard]] static Result<AdvisoryLock> acquire(const std::string& path, const Wait& wait = {});

  AdvisoryLock(AdvisoryLock&& other) noexcept;
  AdvisoryLock& operator=(AdvisoryLock&& other) noexcept;
  AdvisoryLock(const AdvisoryLock&) = delete;
  AdvisoryLock& operator=(const AdvisoryLock&) = delete;
  ~AdvisoryLock();  // closing the descriptor releases the lock

 private:
  explicit AdvisoryLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace platform
