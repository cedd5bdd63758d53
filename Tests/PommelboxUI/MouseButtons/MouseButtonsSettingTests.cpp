/*
 * Drives MouseButtonsSetting with a fake tap and an in-memory defaults domain. It checks how the
 * stored enabled flag, the tap's running state and needsAccessibility() follow each other. The
 * fake's start() succeeds only while its trusted field is set, and it counts real starts in
 * created. This lets tests deny permission, grant it later and see that refresh() retries without
 * starting a second tap.
 */
#include "PommelboxUI/MouseButtons/MouseButtonsSetting.h"

#include <gtest/gtest.h>

#include "Platform/Foundation/Defaults.h"
#include "PommelboxCore/Pro/MouseButtonTap.h"

namespace pommelbox {
namespace {

class FakeMouseTap final : public MouseButtonTapControlling {
 public:
  bool isRunning() const override { return running; }
  bool start() override {
    // A call on a tap that is already running returns true without counting another start.
    if (!running && trusted) {
      running = true;
      ++created;
    }
    return running;
  }
  void stop() override { running = false; }
  bool trusted = true;
  bool running = false;
  int created = 0;
};

class MouseButtonsTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeMouseTap> tap = std::make_shared<FakeMouseTap>();
  std::shared_ptr<platform::DefaultsDomain> defaults = platform::DefaultsDomain::ephemeral("mouse");
};

TEST_F(MouseButtonsTest, FirstLaunchIsOffAndStopped) {
  MouseButtonsSetting setting(tap, defaults);
  EXPECT_FALSE(setting.enabled());
  EXPECT_FALSE(tap->running);
  EXPECT_FALSE(setting.needsAccessibility());
}

TEST_F(MouseButtonsTest, SwitchingOnWithoutPermissionWaitsForTheRetry) {
  tap->trusted = false;
  MouseButtonsSetting setting(tap, defaults);
  setting.setEnabled(true);
  // The choice is stored even though the tap could not start.
  EXPECT_EQ(defaults->boolOnly(MouseButtonsSetting::enabledKey), true);
  EXPECT_TRUE(setting.needsAccessibility());
  EXPECT_TRUE(setting.enabled());
  setting.refresh();  // the retry, still without the permission
  EXPECT_TRUE(setting.needsAccessibility());
  tap->trusted = true;
  // The retry after permission is granted starts the tap and clears the wait.
  setting.refresh();
  EXPECT_TRUE(tap->running);
  EXPECT_FALSE(setting.needsAccessibility());
  setting.refresh();
  // The extra refresh on a running tap must not start it again.
  EXPECT_EQ(tap->created, 1);  // a running tap stays the one tap
}

TEST_F(MouseButtonsTest, SwitchingOffWhileWaitingClearsTheWait) {
  tap->trusted = false;
  MouseButtonsSetting setting(tap, defaults);
  setting.setEnabled(true);
  // Switching off while waiting clears needsAccessibility and stores false.
  setting.setEnabled(false);
  EXPECT_FALSE(setting.needsAccessibility());
  EXPECT_EQ(defaults->boolOnly(MouseButtonsSetting::enabledKey), false);
}

TEST_F(MouseButtonsTest, AStoredChoiceStartsTheTapWhenMadeAndOtherKindsReadAsOff) {
  ASSERT_TRUE(defaults->set(MouseButtonsSetting::enabledKey, platform::PlistValue(true)));
  {
    MouseButtonsSetting setting(tap, defaults);
    EXPECT_TRUE(tap->running);
    EXPECT_FALSE(setting.needsAccessibility());
  }
  // The first setting is gone, so the second one's effect on the tap shows on its own.
  tap->running = false;
  // A string under the key is not read as a bool, even one that reads as yes, so the setting is
  // off and the tap stays stopped.
  ASSERT_TRUE(defaults->set(MouseButtonsSetting::enabledKey, platform::PlistValue(std::string("YES"))));
  MouseButtonsSetting setting(tap, defaults);
  EXPECT_FALSE(setting.enabled());
  EXPECT_FALSE(tap->running);
  int changes = 0;
  auto token = setting.objectWillChange().subscribe([&] { ++changes; }, nullptr);
  setting.setEnabled(false);  // stored again, not announced
  EXPECT_EQ(defaults->boolOnly(MouseButtonsSetting::enabledKey), false);
  EXPECT_EQ(changes, 0);
}

// Each ephemeral() call gives a fresh setting that starts off. Enabling one does not carry over to
// the next.
TEST(MouseButtonsEphemeral, SwitchingOnAlwaysNeedsAccessibility) {
  auto setting = MouseButtonsSetting::ephemeral();
  EXPECT_FALSE(setting->enabled());
  setting->setEnabled(true);
  EXPECT_TRUE(setting->needsAccessibility());
  EXPECT_FALSE(MouseButtonsSetting::ephemeral()->enabled());
}

}  // namespace
}  // namespace pommelbox
