#pragma once
// An exclusive advisory lock (flock(2)) on a file or folder, held for the
// object's lifetime. Writers in any process that ask for the same lock take
// turns, in the order they asked: one that lets go and asks again at once
// waits behind those already waiting. It keeps out nobody who does not ask.
//
// The wait is bounded by the time the lock stays with one holder: a holder
// that is stopped or hung must not stall every writer behind it for ever,
// but a writer is not refused while the others take their turns, however
// long the line.
//
//   auto lock = platform::AdvisoryLock::acquire(folder, {.timeout = 2.0});
//   if (!lock) return refuse(lock.error().message);

#include <functional>
#include <string>

#include "Platform/Foundation/Result.h"

namespace platform {

struct AdvisoryLockWait {
  double timeout = 2.0;               // seconds the lock may stay with one other holder
  std::function<double()> clock;      // monotonic seconds; none: the uptime clock
  std::function<void(double)> pause;  // waits that many seconds; none: sleeps
};

class AdvisoryLock {
 public:
  using Wait = AdvisoryLockWait;

  // The lock; fails when `path` cannot be opened, or when another holder
  // kept it (or a waiter ahead did not take its turn) for the whole
  // time-out (the error's code is then EWOULDBLOCK).
  static Result<AdvisoryLock> acquire(const std::string& path, const Wait& wait = {});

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
