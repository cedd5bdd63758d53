#include "Platform/Foundation/WaitableClock.h"

#include <algorithm>
#include <chrono>

#include "Platform/Foundation/Clock.h"

namespace platform {

void WaitableClock::waitUntil(double deadline, const std::function<bool()>& done) {
  std::unique_lock lock(mutex_);
  while (!(done && done()) && nowLocked() < deadline) sleep(lock, deadline);
}

void WaitableClock::wake() {
  // Taking the lock orders this after a waiter's look at `done`, so the
  // wake-up cannot fall between that look and its sleep.
  std::lock_guard lock(mutex_);
  changed_.notify_all();
}

double LiveWaitableClock::now() const { return systemUptime(); }

double LiveWaitableClock::nowLocked() const { return systemUptime(); }

void LiveWaitableClock::sleep(std::unique_lock<std::mutex>& lock, double deadline) {
  // Capped so that a far deadline cannot overflow the wait's arithmetic.
  const double seconds = std::min(deadline - systemUptime(), 86400.0);
  if (seconds > 0) changed_.wait_for(lock, std::chrono::duration<double>(seconds));
}

double ManualWaitableClock::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

void ManualWaitableClock::advance(double seconds) {
  std::lock_guard lock(mutex_);
  now_ += seconds;
  changed_.notify_all();
}

std::size_t ManualWaitableClock::waiters() const {
  std::lock_guard lock(mutex_);
  return waiters_;
}

void ManualWaitableClock::sleep(std::unique_lock<std::mutex>& lock, double) {
  ++waiters_;
  changed_.wait(lock);
  --waiters_;
}

}  // namespace platform
