/*
 * Checks, through the fake accessibility and system controls of the event-session fixture, that
 * the two "granted" checks only read the current state and show no prompt. Only the request calls
 * act: the accessibility request shows one prompt and succeeds once the fake grants on prompt, and
 * the input-monitoring request leaves access granted.
 */
#include <gtest/gtest.h>

#include "EventSessionFixture.h"
#include "PommelboxCore/Permissions.h"

namespace pommelbox {
namespace {

using PermissionsTest = testing::EventSession;

TEST_F(PermissionsTest, PermissionsAskTheSystemAndPromptOnlyOnRequest) {
  accessibility->control().revoke();
  system->control().setListenEventAccess(false);
  EXPECT_FALSE(Permissions::accessibilityGranted(*accessibility));
  EXPECT_FALSE(Permissions::inputMonitoringGranted(*system));
  EXPECT_EQ(accessibility->control().promptsShown(), 0);
  accessibility->control().setGrantsOnPrompt(true);
  EXPECT_TRUE(Permissions::requestAccessibility(*accessibility));
  EXPECT_EQ(accessibility->control().promptsShown(), 1);
  EXPECT_TRUE(Permissions::requestInputMonitoring(*system));
  EXPECT_TRUE(Permissions::inputMonitoringGranted(*system));
}

}  // namespace
}  // namespace pommelbox
