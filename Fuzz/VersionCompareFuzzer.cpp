// Version texts come from the update feed, a server's answer: comparing any
// of them must be quick and a strict order (irreflexive, asymmetric,
// transitive), or the app could offer an update back and forth. The input is
// three versions separated by newlines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "PommelboxCore/Update/VersionCompare.h"

using pommelbox::VersionCompare::isNewer;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::string_view v[3];
  for (auto& piece : v) {
    const std::size_t newline = rest.find('\n');
    piece = rest.substr(0, newline);
    rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
  }
  for (const auto& a : v) {
    if (isNewer(a, a)) std::abort();
    for (const auto& b : v) {
      const bool ab = isNewer(a, b), ba = isNewer(b, a);
      if (ab && ba) std::abort();
      for (const auto& c : v) {
        if (ab && isNewer(b, c) && !isNewer(a, c)) std::abort();
        // Equivalence (neither newer) must be transitive as well.
        if (!ab && !ba && !isNewer(b, c) && !isNewer(c, b) && (isNewer(a, c) || isNewer(c, a))) std::abort();
      }
    }
  }
  return 0;
}
