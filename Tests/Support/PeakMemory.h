#pragma once
// The most memory a running process has held at once (VmHWM, its peak
// resident set), read from /proc while it runs: for tests that bound what
// a program of ours takes for a given input.

#include <sys/types.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

namespace testing_support {

// What a program of ours may take at its peak for a file it must refuse
// unread: far above its own need (some 25 MB for the app, 12 MB for the
// input method) and far below what reading such a file whole takes
// (hundreds of megabytes).
inline constexpr std::uint64_t kRefusalPeakMemory = std::uint64_t{100} << 20;

// Under AddressSanitizer a program holds about as much before it reads
// anything (the app some 155 MB: shadow memory and the allocator's own
// books), so there the bound is on what it takes beyond its peak in a run
// with a fresh home.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kPeakMemoryOverAFreshRun = true;
#else
inline constexpr bool kPeakMemoryOverAFreshRun = false;
#endif

// Bytes; none when the process is gone or the figure cannot be read.
inline std::optional<std::uint64_t> peakMemory(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;  // "VmHWM:   5120 kB"
  }
  return std::nullopt;
}

}  // namespace testing_support
