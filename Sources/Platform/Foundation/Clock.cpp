/*
 * Reads the monotonic and real-time POSIX clocks, joining each timespec's whole seconds and
 * nanoseconds into one double; neither function keeps state.
 */
#include "Platform/Foundation/Clock.h"

#include <time.h>

namespace platform {

double systemUptime() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double wallClockNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace platform
