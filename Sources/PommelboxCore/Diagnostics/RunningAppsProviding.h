#pragma once
// The applications running now, by bundle identifier: what the process
// scanner looks through for known input tools.

#include <string>
#include <vector>

namespace pommelbox {

class RunningAppsProviding {
 public:
  virtual ~RunningAppsProviding() = default;
  // In the workspace's order; applications without a bundle identifier are
  // left out, duplicates kept.
  virtual std::vector<std::string> runningBundleIDs() const = 0;
};

// Nothing runs: for code that must touch nothing of the
// system, such as a test.
class NoRunningApps final : public RunningAppsProviding {
 public:
  std::vector<std::string> runningBundleIDs() const override { return {}; }
};

}  // namespace pommelbox
