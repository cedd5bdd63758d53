/*
 * Lists the bundle identifiers of the applications the workspace reports as running, in the order
 * the workspace gives them.
 */
#include "PommelboxUI/Diagnostics/LiveRunningApps.h"

#include "Platform/AppKit/Workspace.h"

namespace pommelbox {

LiveRunningApps::LiveRunningApps(std::shared_ptr<platform::Workspace> workspace) : workspace_(std::move(workspace)) {}

std::vector<std::string> LiveRunningApps::runningBundleIDs() const {
  std::vector<std::string> ids;
  // Applications without a bundle identifier are left out.
  for (const auto& app : workspace_->runningApplications())
    if (app.bundleIdentifier) ids.push_back(*app.bundleIdentifier);
  return ids;
}

}  // namespace pommelbox
