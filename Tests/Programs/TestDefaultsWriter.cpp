// Sets keys of one defaults domain one after the other, as a program of the
// user's does; HOME decides where the domain's file is.
//
// Arguments: <domain> <prefix> <count>. Sets "<prefix>-0" … "<prefix>-<n>"
// (n = count - 1) to their numbers. Exit status 0 when every set() was
// done, 1 when any was refused (each one named on standard error), 2 for
// bad arguments.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Paths.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const auto domain = platform::DefaultsDomain::suite(argv[1], platform::paths::preferences());
  const std::string prefix = argv[2];
  const long count = std::strtol(argv[3], nullptr, 10);
  if (!domain || count <= 0) return 2;
  int refused = 0;
  for (std::int64_t i = 0; i < count; ++i) {
    const std::string key = prefix + "-" + std::to_string(i);
    if (domain->set(key, platform::PlistValue(i))) continue;
    std::fprintf(stderr, "refused: %s\n", key.c_str());
    ++refused;
  }
  return refused == 0 ? 0 : 1;
}
