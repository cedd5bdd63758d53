/*
 * Reads the running kernel's release through uname and turns the dotted numbers it starts with
 * into a three-part version.
 */
#include "Platform/Foundation/ProcessInfo.h"

#include <sys/utsname.h>

#include <charconv>

namespace platform {

std::string kernelRelease() {
  utsname names{};
  if (uname(&names) != 0) return {};
  return names.release;
}

OperatingSystemVersion operatingSystemVersion(std::string_view release) {
  std::int64_t numbers[3] = {0, 0, 0};
  const char* at = release.data();
  const char* const end = release.data() + release.size();
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (at == end || *at != '.') break;
      ++at;
    }
    const char* digitsEnd = at;
    while (digitsEnd != end && *digitsEnd >= '0' && *digitsEnd <= '9') ++digitsEnd;
    // A part with no digits ends the scan and leaves it and every later part at 0, so "5.x" gives
    // 5.0.0.
    if (digitsEnd == at) break;
    std::int64_t value = 0;
    // from_chars fails when a part has more digits than int64 holds, and that part stays 0.
    if (std::from_chars(at, digitsEnd, value).ec == std::errc()) numbers[i] = value;
    at = digitsEnd;
  }
  return {numbers[0], numbers[1], numbers[2]};
}

}  // namespace platform
