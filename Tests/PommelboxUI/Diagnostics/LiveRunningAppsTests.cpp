/*
 * Checks that LiveRunningApps lists the bundle identifiers of a simulated workspace's running
 * processes: the current application first, then each launch in order. Duplicates are kept, and
 * processes with no identifier or already quit are dropped. NoRunningApps lists none.
 */
#include "PommelboxUI/Diagnostics/LiveRunningApps.h"

#include <gtest/gtest.h>

#include "Platform/AppKit/Workspace.h"
#include "Platform/AppKit/WorkspaceControl.h"

namespace pommelbox {
namespace {

using platform::ActivationPolicy;

TEST(LiveRunningApps, ListsBundleIdentifiersInTheWorkspacesOrderSkippingThoseWithout) {
  platform::Workspace::Options options;
  options.currentApplication = {"net.pommelfield.pommelbox", "Pommelbox", 4242, ActivationPolicy::accessory};
  const auto workspace = std::make_shared<platform::Workspace>(options);
  auto& session = controlOf(*workspace);
  session.launch({"org.pqrs.Karabiner-Elements", "Karabiner-Elements"});
  // A process without a bundle identifier, so it is absent from the expected list.
  session.launch({std::nullopt, "a.out"});
  const auto first = session.launch({"com.example.editor", "Editor"});
  session.launch({"com.example.editor", "Editor"});  // a second copy
  const auto gone = session.launch({"com.example.gone", "Gone"});
  session.quit(gone.processIdentifier);

  LiveRunningApps apps(workspace);
  EXPECT_EQ(apps.runningBundleIDs(),
            (std::vector<std::string>{"net.pommelfield.pommelbox", "org.pqrs.Karabiner-Elements", "com.example.editor",
                                      "com.example.editor"}));
  session.quit(first.processIdentifier);  // asked afresh at every call
  // Four entries minus the quit copy of the editor leaves three.
  EXPECT_EQ(apps.runningBundleIDs().size(), 3u);
  EXPECT_TRUE(NoRunningApps().runningBundleIDs().empty());
}

}  // namespace
}  // namespace pommelbox
