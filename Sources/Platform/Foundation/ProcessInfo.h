#pragma once
// Facts about the system the process runs on.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct OperatingSystemVersion {
  std::int64_t major = 0;
  std::int64_t minor = 0;
  std::int64_t patch = 0;
  bool operator==(const OperatingSystemVersion&) const = default;
};

// The running kernel's release as uname(2) reports it ("6.1.0-18-amd64");
// empty when it cannot be read.
std::string kernelRelease();

// The version a kernel release starts with: its first three numbers
// separated by dots, whatever follows them ("6.1.0-18-amd64" is 6.1.0,
// "5.15" is 5.15.0). A number that is missing or too large counts as 0.
OperatingSystemVersion operatingSystemVersion(std::string_view kernelRelease);

}  // namespace platform
