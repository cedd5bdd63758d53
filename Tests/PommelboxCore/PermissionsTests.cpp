#include <gtest/gtest.h>

#include "Platform/Accessibility/Accessibility.h"
#include "Platform/Events/EventSystem.h"
#include "Platform/Foundation/Clock.h"
#include "PommelboxCore/Permissions.h"

namespace pommelbox {
namespace {

using platform::Event;
using platform::EventField;
using platform::EventType;

class PermissionsTest : public ::testing::Test {
 protected:
  void run() { loop.runUntil(clock.now() + 0.001); }

  platform::ManualClock clock{200.0};
  platform::RunLoop loop{clock};
  std::shared_ptr<platform::EventSystem> system = std::make_shared<platform::EventSystem>(loop);
  std::shared_ptr<platform::Accessibility> accessibility = std::make_shared<platform::Accessibility>();
};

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
