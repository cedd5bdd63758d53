#pragma once
// Time sources. Product code receives a clock as a std::function so tests can
// drive time by hand; these are the live readings.

#include <chrono>
#include <functional>

namespace platform {

// Seconds since boot on a monotonic clock (the system's uptime time base).
double systemUptime();

// Wall-clock time as seconds since 1970-01-01T00:00:00Z.
double wallClockNow();

using UptimeClock = std::function<double()>;
using WallClock = std::function<double()>;

// A clock for tests: starts at `start`, moves only when told.
class ManualClock {
 public:
  explicit ManualClock(double start = 1000.0) : now_(start) {}
  double now() const { return now_; }
  void set(double t) { now_ = t; }
  void advance(double seconds) { now_ += seconds; }
  // A std::function view of this clock; the clock must outlive it.
  std::function<double()> function() {
    return [this] { return now_; };
  }

 private:
  double now_;
};

}  // namespace platform
