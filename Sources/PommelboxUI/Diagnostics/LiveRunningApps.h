/*
 * Adapts a shared workspace to the running-apps provider interface, asking it afresh on each call
 * to runningBundleIDs().
 */
#pragma once
// The workspace's running applications by bundle identifier.

#include <memory>

#include "PommelboxCore/Diagnostics/RunningAppsProviding.h"

namespace platform {
class Workspace;
}

namespace pommelbox {

class LiveRunningApps final : public RunningAppsProviding {
 public:
  explicit LiveRunningApps(std::shared_ptr<platform::Workspace> workspace);
  std::vector<std::string> runningBundleIDs() const override;

 private:
  // Must not be null, because every call dereferences it.
  std::shared_ptr<platform::Workspace> workspace_;
};

}  // namespace pommelbox
