/*
 * Builds the running machine's diagnostics facts. The two clocks stay functions that are read at
 * each call, while the time zone, system version and architecture are fixed once, when live runs.
 */
#include "PommelboxUI/Diagnostics/DiagnosticsEnvironment.h"

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ProcessInfo.h"

namespace pommelbox {

// A null kernelRelease function is not called: the version parser gets an empty text instead.
DiagnosticsEnvironment DiagnosticsEnvironment::live(const std::function<std::string()>& kernelRelease) {
  return {
      .uptime = [] { return platform::systemUptime(); },
      .date = [] { return platform::wallClockNow(); },
      .timeZone = platform::Calendar::current().timeZone(),
      .macOSVersion = systemVersion(kernelRelease ? kernelRelease() : std::string()),
      .architecture = buildArchitecture(),
  };
}

DiagnosticsEnvironment DiagnosticsEnvironment::live() {
  return live([] { return platform::kernelRelease(); });
}

std::string DiagnosticsEnvironment::systemVersion(std::string_view kernelRelease) {
  const platform::OperatingSystemVersion v = platform::operatingSystemVersion(kernelRelease);
  return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
}

// Chosen at compile time from the compiler's target macros. Any target outside the four listed,
// such as 32-bit RISC-V, writes "unknown".
std::string DiagnosticsEnvironment::buildArchitecture() {
#if defined(__x86_64__)
  return "x86_64";
#elif defined(__aarch64__)
  return "arm64";
#elif defined(__i386__)
  return "i386";
#elif defined(__riscv) && __riscv_xlen == 64
  return "riscv64";
#else
  return "unknown";
#endif
}

}  // namespace pommelbox
