#include "Support/OtherUsers.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdint>

namespace testing_support {

bool canPlayOtherUsers() { return ::geteuid() == 0; }

uid_t unusedUserID(unsigned index) {
  // Far above the ranges systems give to accounts and containers, below the
  // "nobody" and "no change" values at the top.
  constexpr std::uint64_t base = 3'000'000'000;
  constexpr std::uint64_t perProcess = 16;
  constexpr std::uint64_t processes = 60'000'000;
  constexpr std::uint64_t range = processes * perProcess;
  std::uint64_t offset = (static_cast<std::uint64_t>(::getpid()) % processes) * perProcess + index % perProcess;
  // An account there after all: another place in the range, by the same rule.
  while (::getpwuid(static_cast<uid_t>(base + offset)) != nullptr) offset = (offset + range / 7) % range;
  return static_cast<uid_t>(base + offset);
}

}  // namespace testing_support
