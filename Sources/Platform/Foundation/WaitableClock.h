#pragma once
// A monotonic clock that threads can wait on, for rules that a background
// thread checks in time ("a folder still being read after 20 seconds is given
// up"). The live clock reads the system uptime and waits for real; a manual
// one moves only when a test advances it, and its waiters wake as it passes
// their deadline, so such a rule is tested exactly and without waiting.
//
// Threads: every member is safe from any thread. `done` runs on the waiting
// thread with the clock's lock held: it must not wait on the clock itself,
// and whatever it reads must be set before wake() is called.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

namespace platform {

class WaitableClock {
 public:
  virtual ~WaitableClock() = default;

  // Seconds on a monotonic clock.
  virtual double now() const = 0;
  // Returns once the clock has reached `deadline` or `done()` holds; `done`
  // is asked first and again after every wake().
  void waitUntil(double deadline, const std::function<bool()>& done);
  // Makes every waiter ask its `done` again.
  void wake();

 protected:
  WaitableClock() = default;
  // Waits until woken or, for a clock that moves by itself, until `deadline`.
  virtual void sleep(std::unique_lock<std::mutex>& lock, double deadline) = 0;
  // Reads the clock with the lock held.
  virtual double nowLocked() const = 0;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
};

// The system's uptime, waited on for real.
class LiveWaitableClock final : public WaitableClock {
 public:
  double now() const override;

 private:
  void sleep(std::unique_lock<std::mutex>& lock, double deadline) override;
  double nowLocked() const override;
};

// A clock for tests: starts at `start`, moves only when told.
class ManualWaitableClock final : public WaitableClock {
 public:
  explicit ManualWaitableClock(double start = 1000.0) : now_(start) {}
  double now() const override;
  // Moves the clock forward and wakes the waiters whose deadline it passed.
  void advance(double seconds);
  // Threads waiting right now.
  std::size_t waiters() const;

 private:
  void sleep(std::unique_lock<std::mutex>& lock, double deadline) override;
  double nowLocked() const override { return now_; }

  double now_;
  std::size_t waiters_ = 0;
};

}  // namespace platform
