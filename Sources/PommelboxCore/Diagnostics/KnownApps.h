#pragma once
// Input-related tools that are known to remap keys or grab shortcuts, and
// which of them are running.

#include <string>
#include <vector>

namespace pommelbox {

struct KnownApp {
  std::string name;
  std::vector<std::string> bundlePrefixes;  // compared without regard to case

  bool operator==(const KnownApp&) const = default;
};

namespace KnownApps {
const std::vector<KnownApp>& all();
}  // namespace KnownApps

namespace ProcessScanner {
// The known apps one of whose prefixes begins a running bundle identifier,
// each once, in the table's order.
std::vector<KnownApp> detect(const std::vector<std::string>& runningBundleIDs, const std::vector<KnownApp>& known);
}  // namespace ProcessScanner

}  // namespace pommelbox
