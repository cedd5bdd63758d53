/*
 * Checks that the Permissions queries read the Accessibility and input-monitoring state without
 * prompting, while the request calls prompt and then report the resulting state.
 */
#include <gtest/gtest.h>

#include "EventSessionFixture.h"
#include "PommelboxCore/Taps/Permissions.h"

namespace pommelbox {
namespace {

using PermissionsTest = testing::EventSession;

TEST_F(PermissionsTest, PermissionsAskTheSystemAndPromptOnlyOnRequest) {
  controlOf(*accessibility).revoke();
  controlOf(*system).setListenEventAccess(false);
  EXPECT_FALSE(Permissions::accessibilityGranted(*accessibility));
  EXPECT_FALSE(Permissions::inputMonitoringGranted(*system));
  EXPECT_EQ(controlOf(*accessibility).promptsShown(), 0);
  // With grant-on-prompt set, the single prompt shown by requestAccessibility grants access, so it
  // returns true.
  controlOf(*accessibility).setGrantsOnPrompt(true);
  EXPECT_TRUE(Permissions::requestAccessibility(*accessibility));
  EXPECT_EQ(controlOf(*accessibility).promptsShown(), 1);
  EXPECT_TRUE(Permissions::requestInputMonitoring(*system));
  EXPECT_TRUE(Permissions::inputMonitoringGranted(*system));
}

}  // namespace
}  // namespace pommelbox
